// CExportWorkerFile: the translator "FILE", answering export requests for
// stored documents and folders (table 101, JFILE3): name, size and kind.
#pragma once

#include "modules/export/workers/CExportWorker.h"

#include "moduletables/CDAOTabFile3.h"

class CExportWorkerFile : public zq::xfer::CExportWorker<CDAOTabFile3>
{
public:
    explicit CExportWorkerFile(const zq::xfer::WorkerServices& services);
    static const Method Methods[];
};
