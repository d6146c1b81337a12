// The export and transfer tables: EXPORT_PAIR (58), EXPORT_COLUMN (91),
// TRANSFER (62) and TRANSFER_IMPORT (65).
#pragma once

#include "catalogue/CDAODynamicTable.h"

#include "core/CTimestamp.h"
#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>

// Declares four record structs and, for each, a table class on top of CDAODynamicTable. A class
// supplies the table's name, number and column list, and its DB2Row turns a fetched record into
// the struct; the finds then hand out copies of such rows. EXPORT_PAIR and EXPORT_COLUMN are
// searched by walking all their rows, whereas TRANSFER is queried by condition unless it is fully
// cached. Column list, struct and DB2Row belong together and have to change together.
class CDAODynamicTableList;

struct s_ExportPair {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    // The two sides of the pair are searched separately, by FindByATable0 and FindByATable1, so
    // swapping the values changes which find returns the row.
    std::int64_t ATABLE0 = 0;
    std::int64_t ATABLE1 = 0;
    QString _COLUMN;
    std::int32_t TYPE = 0; // character code: 'D', 'E', 'R' or 'U'
};

struct s_ExportColumn {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    // Table number that the finds compare and that the display value puts before the column name.
    std::int64_t ATABLE = 0;
    QString COLUMN_NAME;
    std::int32_t TYPE = 0;
};

struct s_Transfer {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    // Together with REG_ID this picks the single row in the second CDAOTabTransfer::Find; REG_ID
    // alone can have several rows.
    std::int64_t REMOTE_DB = 0;
    QString SHARE_RID;
    std::int32_t OPERATION = 0;
    CTimestamp TIMESTAMP;
    CTimestamp TIMESTAMP_MIRROR;
    CTimestamp DATA_CHANGE;
    CTimestamp REMOTE_DATA_CHANGE;
    CTimestamp REMOTE_TIMESTAMP;
    // Comes from the text form of the column when a CDAOTabTransfer::Find queries the database,
    // and from the plain numeric read when DB2Row is used by itself.
    std::int64_t EXPORT_TRANS_ID = 0;
    std::int32_t TYPE = 0;
    std::int32_t OWNER = 0;
    std::int32_t REMOTE_OWNER = 0;
    CTimestamp OWNER_PENDING;
    std::int32_t REMOTE_OPERATION = 0;
    CTimestamp REMOTE_OWNER_PENDING;
    std::int64_t IMPORT_TRANS_ID = 0;
};

struct s_TransferImport {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    QString FILE;
    QString LOGFILE;
    std::int32_t REFERRCOUNT = 0;
    std::int64_t TRANS_ID = 0;
    std::int64_t REMOTE_DB = 0;
    std::int32_t STAT = 0;
};

using CExportPairArray = CArrayEx<s_ExportPair>;
using CExportColumnArray = CArrayEx<s_ExportColumn>;
using CTransferArray = CArrayEx<s_Transfer>;

class CDAOTabExportPair : public CDAODynamicTable<s_ExportPair>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("EXPORT_PAIR"); }
    std::int64_t GetTableID() const override { return daoEXPORT_PAIR; }
    // Gives an empty text for any ID, without touching the database.
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_ExportPair& row, CRecordsetU& rs, int& column) override;

    void FindByATable0(CExtDatabase& db, std::int64_t table, std::int32_t type, CExportPairArray& out);
    void FindByATable1(CExtDatabase& db, std::int64_t table, std::int32_t type, CExportPairArray& out);
};

class CDAOTabExportColumn : public CDAODynamicTable<s_ExportColumn>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("EXPORT_COLUMN"); }
    std::int64_t GetTableID() const override { return daoEXPORT_COLUMN; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_ExportColumn& row, CRecordsetU& rs, int& column) override;

    // 1 or 0, so it can be tested like a bool; there is no error code of its own here, unlike the
    // TRANSFER finds with their -1.
    virtual int Find(CExtDatabase& db, std::int64_t table, const QString& column, s_ExportColumn* out);
    virtual bool FindByTable(CExtDatabase& db, std::int64_t table, CExportColumnArray& out);
    // The returned reference is `out` itself, which lets the call stand inside a larger
    // expression; it lives only as long as the caller's string.
    virtual QString& GetColumnList(QString& out, CExtDatabase& db, std::int64_t table, const QString& quote,
                                   const QString& separator);
};

class CDAOTabTransfer : public CDAODynamicTable<s_Transfer>
{
public:
    explicit CDAOTabTransfer(CDAODynamicTableList* tableList) : m_tableList(tableList) {}
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("TRANSFER"); }
    std::int64_t GetTableID() const override { return daoTRANSFER; }
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_Transfer& row, CRecordsetU& rs, int& column) override;

    int Find(CExtDatabase& db, std::int64_t regID, CTransferArray& out);
    // Can answer -1 after a database error, and -1 counts as true in a plain condition: compare
    // with 1 to be sure of a row.
    int Find(CExtDatabase& db, std::int64_t regID, std::int64_t remoteDB, s_Transfer* out);

private:
    // Plain pointer that this class does not delete, so the list has to outlive any use made of
    // it.
    CDAODynamicTableList* m_tableList;
};

class CDAOTabTransferImport : public CDAODynamicTable<s_TransferImport>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("TRANSFER_IMPORT"); }
    std::int64_t GetTableID() const override { return daoTRANSFER_IMPORT; }
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_TransferImport& row, CRecordsetU& rs, int& column) override;
};
