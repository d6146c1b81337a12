// CDBObject: the record graph. Collects, table by table, every row that
// belongs to a registered record along the links of EXPORT_PAIR (D: part of
// the record, E/R: references to other records, U: child rows), deletes such
// a record in reverse reference order within one transaction, and lists the
// records a record refers to or is referred to by.
#pragma once

#include "catalogue/CDAOTabRegistration.h"

#include "core/CTimestamp.h"
#include "core/ExtArrays.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class CDynDatabase;
class CExtDatabase;
class CRecordsetU;

struct s_DBCell {
    enum Kind : int { Null = 0, Int32 = 4, Double = 6, Timestamp = 7, Text = 8, Binary = 9, Int64 = 10, StoredText = 11 };
    QString column;
    int kind = Null;
    std::int32_t int32 = 0;
    std::int64_t int64 = 0;
    double number = 0;
    CTimestamp time;
    QString text;
    QByteArray binary;

    void Clear() { *this = s_DBCell(); }
};

struct s_DBRow {
    std::int64_t ID = 0;
    std::int64_t regID = 0;
    std::vector<s_DBCell> cells;

    const s_DBCell* FindCell(const QString& column) const;
    void Clear();
};

struct s_DBTable2 {
    QString table;
    std::vector<s_DBRow> rows;

    const s_DBRow* FindRow(std::int64_t id) const;
    s_DBRow& FindOrAddRow(const s_DBRow& row);
    // Deletes the rows, 100 IDs per statement. 0, or -1 after a reported
    // error; inside a caller's transaction (and when quiet) errors are thrown.
    int DeleteRowsFromDB(CExtDatabase& db, bool quiet) const;
};

struct s_DBReferrer {
    QString column;
    int record = 0;
};

struct s_DBObjectRecord {
    QString table;
    std::int64_t ID = 0;
    bool processed = false;
    std::vector<s_DBReferrer> referrers;
};

struct s_DBObjectItem {
    int kind = 0; // 'E' or 'R'
    QString table;
    std::int64_t ID = 0;
};

class CDBObject
{
public:
    explicit CDBObject(CDynDatabase* facade);

    void Clear();
    int LoadObject(std::int64_t rID, int flags);
    int LoadObjectByRID(const QString& rid, int flags);
    int DeleteObject(std::int64_t rID, bool cacheFirst, bool quiet);
    int DeleteObjectByRID(const QString& rid, bool cacheFirst, bool quiet);

    void GetTableNames(CExtStringArray& out) const;
    s_DBTable2* FindTable(const QString& name);
    s_DBObjectRecord& AddRecord(const QString& table, std::int64_t id, const s_DBReferrer* referrer);
    void AddItem(int kind, const QString& table, std::int64_t id);
    int FindRecord(const QString& table, std::int64_t id) const;
    int FindItem(const QString& table, std::int64_t id) const;

    // Reads the current row of the recordset into `row`. 0, or -1 (shown)
    // when the ID or registration column is missing or not a 64-bit ID.
    int DB2Row(CRecordsetU& rs, s_DBRow& row, const QString& idColumn, const QString& regColumn, bool linksOnly);

    CDynDatabase* facade;
    std::int64_t dataID = 0;
    s_Registration root;
    std::vector<s_DBTable2> tables;
    int flags = 0;
    std::vector<s_DBObjectRecord> records;
    std::vector<s_DBObjectItem> items;

private:
    bool NextBatch(std::vector<int>& batch) const;
    std::vector<std::int64_t> BatchIDs(const std::vector<int>& batch) const;
    int ProcessRows(std::vector<int> batch);
    int FollowForward(const QString& table, std::int64_t tableID, const std::vector<int>& batch);
    int FollowChildren(const QString& table, std::int64_t tableID, const std::vector<int>& batch);
    s_DBTable2& FindOrAddTable(const QString& name);
    bool SortTableNames(CExtStringArray& names);
};

// The rIDs of the records this record refers to (E and R links): 1, or 0.
int GetObjectRIDs(CDynDatabase& facade, std::int64_t rID, CExtIDArray& out);
// The rIDs of the records that refer to this record: 1, or 0 (logged).
int FindReferencing(CDynDatabase& facade, std::int64_t rID, CExtIDArray& out);
