// CExportWorkerTask: the translator "TASK", answering export requests for
// tasks (table 35): start, duration and end, subject, text, state, priority.
#pragma once

#include "modules/export/workers/CExportWorker.h"

#include "moduletables/CDAOTabTask.h"

class CExportWorkerTask : public zq::xfer::CExportWorker<CDAOTabTask>
{
public:
    explicit CExportWorkerTask(const zq::xfer::WorkerServices& services);
    static const Method Methods[];
};
