// CExportWorkerOpportunity: the translator "OPPORTUNITY", answering export
// requests for business opportunities (table 37): dates, subject, text,
// state and the client and responsible accounts.
#pragma once

#include "modules/export/workers/CExportWorker.h"

#include "moduletables/CDAOTabOpportunity.h"

class CExportWorkerOpportunity : public zq::xfer::CExportWorker<CDAOTabOpportunity>
{
public:
    explicit CExportWorkerOpportunity(const zq::xfer::WorkerServices& services);
    static const Method Methods[];
};
