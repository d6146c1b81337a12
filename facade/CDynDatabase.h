// CDynDatabase: the database facade of one connection. It owns the main
// connection, the table reference order, the table list, the cache refresh,
// the thirty system table objects and the string-local cache, and keeps the
// login values (DBID, local base, current user). It offers the record
// identity conversions (ID, rID, RID), the record texts and the
// multi-language texts (CDynDatabaseIdentity.cpp, CDynDatabaseTexts.cpp).
#pragma once

#include "facade/CDAOCacheSL2S.h"
#include "facade/CDBUpdater.h"
#include "facade/RecordRights.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDBTableReferenceOrder.h"
#include "catalogue/CSystemTables.h"

#include "core/CMultiString.h"
#include "core/CSegmentedText.h"
#include "core/db/CExtDatabase.h"

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

namespace zq::facade {

// What must exist before the table objects: the connection, the reference
// order, the table list they register in and the cache refresh.
struct CDynDatabaseBase {
    explicit CDynDatabaseBase(int dbType) : m_database(dbType), m_updater(&m_tableList) {}

    CExtDatabase m_database;
    CDBTableReferenceOrder m_tableReferenceOrder;
    CDAODynamicTableList m_tableList;
    CDBUpdater m_updater;
};

} // namespace zq::facade

// A row that refers to another through one of its columns.
struct s_RecordReference {
    QString table;
    QString column;
    std::int64_t ID = 0;
};

// The thirty table objects (m_tabRegistration, ...) come from CSystemTables.
class CDynDatabase : public zq::facade::CDynDatabaseBase, public zq::catalogue::CSystemTables
{
public:
    explicit CDynDatabase(int dbType);
    ~CDynDatabase();
    CDynDatabase(const CDynDatabase&) = delete;
    CDynDatabase& operator=(const CDynDatabase&) = delete;

    // Opens the connection (never prompting). Returns 0; a CDBException is
    // logged, leaves the facade reset and is thrown on.
    int Connect(const QString& connectString);
    int Disconnect();
    void Reset();
    // Reference order and login values; needs ATABLE, EXPORT_PAIR and
    // REGISTRATION registered.
    void InitCache();

    int GetDBStatus();
    int GetDBID();
    QString GetDBAdmin();
    bool IsDBAdmin();
    std::int64_t GetCurrentUserID();
    int GetUserABase(std::int64_t userID);
    // The owner's write right (RecordRights.h, OwnerMayWrite) for a user.
    bool HasAccess(std::int64_t userID, const s_Registration& reg);
    // Whether records of the table carry owners (ATABLE.TYPE bit 6; a table
    // without ATABLE row counts as owned).
    bool IsOwnedTable(std::int64_t tableID);
    // The rights rule (RecordRights.h) for the current login and a record.
    zq::facade::RecordRight CheckRecordChange(zq::facade::RecordChange change, const s_Registration& reg);
    bool MayChange(zq::facade::RecordChange change, const s_Registration& reg)
    {
        return CheckRecordChange(change, reg) == zq::facade::RecordRight::Allowed;
    }
    s_ObjectType& rID2ObjectType(s_ObjectType& out, std::int64_t rID, bool useCache);

    // Record identity. A RID from outside is accepted only as 1 to 19 digits
    // (anything else is not found); table names are checked against ATABLE.
    QString ID2RID(const QString& table, std::int64_t id, bool useCache);
    std::int64_t RID2ID(const QString& rid, bool useCache);
    QString rID2RID(std::int64_t rID, bool useCache);
    std::int64_t RID2rID(const QString& rid, bool useCache);
    std::int64_t rID2ID(std::int64_t rID, bool useCache);
    int rID2ID(std::int64_t rID, QString& table, std::int64_t& id, bool useCache);
    // The ID of the record's data row; 0 when it has none, -1 when it could
    // not be read (without the cache: shown as "CDynDatabase::RElem2ID: ...").
    std::int64_t RElem2ID(const s_Registration& reg, bool useCache);
    std::int64_t ID2rID(const QString& table, std::int64_t id);
    // The record's REGISTRATION row: 1 read into `out`, 0 no such row (`out`
    // unchanged), -1 when it could not be read from the database (logged, not
    // shown): the record may well be there.
    int rID2RElem(std::int64_t rID, s_Registration& out, bool useCache);
    // The same two reads past the cache for callers that tell a failed read
    // from a missing row themselves: 1 / 0 as above, the ID of the data row
    // (0 when none); a read that fails (a colleague's transaction holds the
    // table, the connection was lost) is thrown as CDBException, its text
    // the user's words.
    int ReadRegistrationNow(std::int64_t rID, s_Registration& out);
    std::int64_t ReadDataRowNow(const s_Registration& reg);
    int RID2RElem(const QString& rid, s_Registration& out, bool useCache);
    // By table ID and row ID (CDynDatabaseLookups.cpp): the rID of the row, 0
    // when it does not exist, -1 after a database error or for a table ID the
    // table list does not know (shown as "CDynDatabase::rID2ID: ...").
    std::int64_t ID2rIDByTable(std::int64_t tableID, std::int64_t id, bool useCache);
    // The REGISTRATION row of the record in row `id` of the named table: 1
    // read into `out`, 0 no such row (`out` unchanged), -1 after a database
    // error or for a table not listed in ATABLE (shown).
    int ID2RElem(const QString& table, std::int64_t id, s_Registration* out);

    // Record texts.
    std::int64_t GetDefaultLanguage(std::int64_t rID, bool useCache);
    // Empty for a table that no table object serves (logged once per table).
    CSegmentedText GetTableRecordText(std::int64_t tableID, std::int64_t rowID, std::int64_t language, int mode);
    CSegmentedText rID2Text(std::int64_t rID, std::int64_t language, int mode);
    CSegmentedText RID2Text(const QString& rid, std::int64_t language, int mode);
    QString rID2Title(std::int64_t rID, std::int64_t language, int mode, int maxLength);
    std::int64_t ChooseLanguage(const CMultiString& text, std::int64_t language);

    // Multi-language texts (kind 1025: STRING/STRING_LOCAL, 10025: STRING2/STRING_LOCAL2).
    std::int64_t SaveMultiString(std::int64_t stringID, std::int64_t rID, int kind, const CMultiString& text,
                                 bool useCache);
    int LoadMultiString(std::int64_t stringID, std::int64_t language, int kind, CMultiString& text);

    // The quoted name of a table listed in ATABLE, or an empty text (logged
    // under `source`) for any other name.
    QString CheckedTableName(const QString& table, const char16_t* source);
    // The quoted name of a real column of a table listed in ATABLE, or an
    // empty text (logged under `source`) (CDynDatabaseColumns.cpp).
    QString CheckedColumnName(const QString& table, const QString& column, const char16_t* source);

    // Multi-language text columns (CDynDatabaseColumns.cpp): saves `text` as
    // the value of `column` in row `rowID` of `table` (maximum length 1025:
    // STRING, 10025: STRING2). The string's ID, 0 after removing the text
    // (column NULL, string deleted), -1 after a shown failure (rolled back).
    std::int64_t SaveMultiStringExt(const QString& table, std::int64_t rowID, const QString& column, int maxLength,
                                    const CMultiString& text);
    // The rows that refer to row `rowID` of `table` inside the graph of its
    // record (`rID`, or read from the row when 0). TRUE with the list (empty
    // when nothing refers to it); FALSE when the row is not in the graph
    // (shown unless quiet) or the record cannot be read.
    bool GetRecordReferences(const QString& table, std::int64_t rowID, std::vector<s_RecordReference>& out,
                             bool quiet, std::int64_t rID);
    CSegmentedText GetTableComment(const QString& table);
    // Appends the RID of each rID that has one; always TRUE.
    bool rIDs2RIDs(const CExtIDArray& rIDs, CExtStringArray& out);
    // RID texts into rIDs, in order, appended to `out`; FALSE at the first
    // RID that cannot be converted (`out` keeps those converted before it).
    bool RIDs2rIDs(const CExtStringArray& RIDs, CExtIDArray& out);
    // Saves `text` as the only version, in the record's default language, of
    // the multi-language column `column` of row `rowID` of `table`
    // (SaveMultiStringExt). -1 without a message when the row has no record
    // or the record no default language.
    std::int64_t SaveDefaultLanguageText(const QString& table, std::int64_t rowID, const QString& column,
                                         int maxLength, const QString& text);
    // The OID of the record's REGISTRATION row, 0 when there is none.
    std::int64_t rID2OID(std::int64_t rID, bool useCache);

    CDAOCacheSL2S m_stringLocalCache;
    std::int64_t m_localBaseID = -1;
    std::int32_t m_DBID = -1;
    std::int64_t m_currentUserID = 0;

private:
    zq::facade::RightsSubject Subject(std::int64_t userID, bool administrator);
    int ReadRegistration(const QString& sql, const zq::db::QueryParams& params, s_Registration& out);
    // The facade's own objects of tables that no module registers, but whose
    // records need display texts, join the table list.
    void AddOwnTables();

    // Tables without an object whose records were asked for a text.
    std::set<std::int64_t> m_tablesWithoutObject;
};

// The refresh of the caches at once (after the main thread's own writes).
void UpdateCacheNow(CDynDatabase& facade);
