// The task worker's method table and its column functions.
#include "modules/export/workers/CExportWorkerTask.h"

#include "modules/export/workers/WorkerColumns.h"

#include "core/EnumTables.h"

using namespace zq::xfer;

namespace {

using Row = s_Task;

// The task's end: its date plus its duration in minutes.
QString End(const WorkerEnv&, const Parameters& p, const Row& r)
{
    // Without a start there is no end, whatever the duration.
    if (r.DATE.IsNull())
        return {};
    // Widened to 64 bits before multiplying, since a 32-bit product would overflow from 35792
    // minutes. A duration of 90 adds 5400000 milliseconds.
    return DateWithPattern(r.DATE.AddMs(static_cast<std::int64_t>(r.DURATION) * 60000), p);
}

// The task's state is read from the TYPE field, not from a field named after the column.
QString Status(const WorkerEnv&, const Parameters&, const Row& r)
{
    return Enum2String(EnumTaskStatus, r.TYPE, false, QString());
}

QString Priority(const WorkerEnv&, const Parameters&, const Row& r)
{
    return Enum2String(EnumTaskPriority, r.PRIORITY, false, QString());
}

} // namespace

// The empty name ends FindColumn's search, so new columns go before it.
const CExportWorkerTask::Method CExportWorkerTask::Methods[] = {
    {u"START", DateColumn<&Row::DATE>},
    {u"DURATION", NumberColumn<&Row::DURATION>},
    {u"END", End},
    {u"SUBJECT", TextColumn<&Row::SUBJECT>},
    {u"TEXT", ShortTextColumn<&Row::TEXT>},
    {u"STATUS", Status},
    {u"PRIORITY", Priority},
    {u"", nullptr},
};

CExportWorkerTask::CExportWorkerTask(const WorkerServices& services)
    : CExportWorker(services, u"TASK", daoTASK, Methods, QStringLiteral("CExportWorkerTask"))
{}
