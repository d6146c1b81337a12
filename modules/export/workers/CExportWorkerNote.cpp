// The note worker's method table, its column functions and its ordering.
#include "modules/export/workers/CExportWorkerNote.h"

#include "modules/export/workers/ObjectTypeName.h"
#include "modules/export/workers/WorkerColumns.h"

using namespace zq::xfer;

namespace {

using Row = s_Note;

QString Type(const WorkerEnv& env, const Parameters&, const Row& r)
{
    return ObjectTypeName(env, r.REG_ID);
}

// A reminder set (bit 1): the first parameter; failed (bit 3): the second;
// "C" stands for a parameter that is not given.
QString RemindStatus(const WorkerEnv&, const Parameters& p, const Row& r)
{
    if (r.SET0 & (1 << 1))
        return TextParameter(p, 0, QStringLiteral("C"));
    if (r.SET0 & (1 << 3))
        return TextParameter(p, 1, QStringLiteral("C"));
    return {};
}

} // namespace

const CExportWorkerNote::Method CExportWorkerNote::Methods[] = {
    {u"DATETIME", DateColumn<&Row::DATE>},
    {u"SUBJECT", TextColumn<&Row::SUBJECT>},
    {u"TYPE", Type},
    {u"TEXT", ShortTextColumn<&Row::TEXT>},
    {u"REMIND_DATE", DateColumn<&Row::REMIND_DATE>},
    {u"REMIND_TEXT", TextColumn<&Row::REMIND_TEXT>},
    {u"REMIND_STATUS", RemindStatus},
    {u"", nullptr},
};

CExportWorkerNote::CExportWorkerNote(const WorkerServices& services)
    : CExportWorker(services, u"NOTE", daoNOTE, Methods, QStringLiteral("CExportWorkerNote"))
    , m_columnCount(static_cast<int>(CDAOTabNote().GetColumns().count(QLatin1Char(','))) + 1)
{}

QString CExportWorkerNote::OrderClause(const CExportRequest& request) const
{
    const int position = request.GetOrder1();
    if (position < 1 || position > m_columnCount)
        return {};
    return QStringLiteral("ORDER BY %1").arg(position);
}
