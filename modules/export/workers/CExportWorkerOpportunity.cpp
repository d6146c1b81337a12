// The opportunity worker's method table and its column functions.
#include "modules/export/workers/CExportWorkerOpportunity.h"

#include "modules/export/workers/WorkerColumns.h"

using namespace zq::xfer;

namespace {

using Row = s_Opportunity;
// An index list number, which IndexListName resolves to the list's row ID.
inline constexpr std::int32_t StatusList = 1;

// STATUS is an element's VALUE in that list; a value without an element gives an empty column.
QString Status(const WorkerEnv& env, const Parameters&, const Row& r)
{
    return env.memo->IndexListName(*env.facade, StatusList, r.STATUS);
}

// CLIENT and RESPONSIBLE hold ACCOUNT row IDs.
QString Client(const WorkerEnv& env, const Parameters&, const Row& r)
{
    return env.memo->DisplayText(*env.facade, daoACCOUNT, r.CLIENT, env.language);
}

// Client and Responsible ask for the same table, so an account that appears in both columns, or in
// many rows, is looked up once per request.
QString Responsible(const WorkerEnv& env, const Parameters&, const Row& r)
{
    return env.memo->DisplayText(*env.facade, daoACCOUNT, r.RESPONSIBLE, env.language);
}

} // namespace

// Requests pick columns by these names in any case; the empty name ends the search.
const CExportWorkerOpportunity::Method CExportWorkerOpportunity::Methods[] = {
    {u"START", DateColumn<&Row::DATE>},
    {u"REMIND_DATE", DateColumn<&Row::REMIND_DATE>},
    {u"SUBJECT", TextColumn<&Row::SUBJECT>},
    {u"TEXT", ShortTextColumn<&Row::TEXT>},
    {u"STATUS", Status},
    {u"CLIENT", Client},
    {u"RESPONSIBLE", Responsible},
    {u"", nullptr},
};

CExportWorkerOpportunity::CExportWorkerOpportunity(const WorkerServices& services)
    : CExportWorker(services, u"OPPORTUNITY", daoOPPORTUNITY, Methods, QStringLiteral("CExportWorkerOpportunity"))
{}
