// CExportWorkerAccount: the translator "ACCOUNT", answering export requests
// for accounts (table 104): names, address, phones, mail and web addresses,
// personal and company data.
#pragma once

#include "modules/export/workers/CExportWorker.h"

#include "moduletables/CDAOTabAccount.h"

class CExportWorkerAccount : public zq::xfer::CExportWorker<CDAOTabAccount>
{
public:
    explicit CExportWorkerAccount(const zq::xfer::WorkerServices& services);
    static const Method Methods[];
};
