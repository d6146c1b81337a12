// CExportWorkerNote: the translator "NOTE", answering export requests for
// notes (table 103): date, subject, kind, text and the reminder. Its rows
// come ordered by the column position the request's ORDER1 names.
#pragma once

#include "modules/export/workers/CExportWorker.h"

#include "moduletables/CDAOTabNote.h"

class CExportWorkerNote : public zq::xfer::CExportWorker<CDAOTabNote>
{
public:
    explicit CExportWorkerNote(const zq::xfer::WorkerServices& services);
    static const Method Methods[];

protected:
    // "ORDER BY <ORDER1>" when ORDER1 is a position in NOTE's column list;
    // otherwise (the requests' usual 0) the rows come unordered.
    QString OrderClause(const CExportRequest& request) const override;

private:
    int m_columnCount;
};
