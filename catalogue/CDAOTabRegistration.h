// The registration and object type tables: REGISTRATION (63) with its RID and
// rID maps, OBJECT (14) and OBJECT_TYPE (15).
#pragma once

#include "catalogue/CDAODynamicTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>
#include <vector>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class CDAODynamicTableList;

struct s_Registration {
    // Fields grouped by size so that the many cached copies carry no padding.
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    QString LINK_REG_ID;
    CTimestamp DATA_CHANGE;
    QString TABLE;
    std::int64_t DEFAULT_LANGUAGE = 0;
    CTimestamp OWNER_PENDING;
    std::int64_t OID = 0;
    std::int64_t CREATOR = 0;
    std::int64_t OWNERU = 0;
    std::int64_t OWNERG = 0;
    // The record's version: a token the database gives every change of the
    // record, never the same twice (it sets it; DATA_CHANGE says when).
    std::int64_t DATA_VERSION = 0;
    QString REG_ID;
    std::int32_t OWNER = 0;
    std::int32_t OTYPE = 0;
    std::int32_t UMASK = 0;
    std::int32_t TYPE = 0;

    // Bit 0 "Deleted" or bit 1 "Owner deleted".
    bool IsDeleted() const { return (TYPE & 3) != 0; }
};

struct s_Object {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    QString NAME;
    QString DESCRIPTION;
    std::int32_t TYPE = 0;
    std::int32_t ICON = 0;
};

struct s_ObjectType {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t OID = 0;
    std::int32_t OTYPE = 0;
    QString NAME;
    QString DESCRIPTION;
    std::int32_t ICON = 0;
};

class CDAOTabRegistration : public CDAODynamicTable<s_Registration>
{
public:
    explicit CDAOTabRegistration(CDAODynamicTableList* tableList);

    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("REGISTRATION"); }
    std::int64_t GetTableID() const override { return daoREGISTRATION; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_Registration& row, CRecordsetU& rs, int& column) override;
    void SetCacheType(int type, int buckets) override;
    // Also drops the RID and data-ID entries that lead to the row.
    void ForgetRow(std::int64_t id) override;

    int Add(CExtDatabase& db, s_Registration* row);
    // Registers a new record of table `oid` (object type `otype`) and returns
    // its rID. Owner data come from the login's AUSER row (NAME = login, ABASE
    // = DBID) and its AUSER_OBJECT defaults when ATABLE.TYPE bit 6 marks the
    // table as owned; otherwise the database owns it (UMASK 0, no language).
    // The row's ID comes from the sequence GLOBAL and its RID text is derived
    // from it (MakeRID): on Firebird the database's NEXTRECORD gives a number
    // whose number and text no earlier record had, skipping a run of taken
    // texts in one call (one taken meanwhile by another is passed over for
    // the next). Nothing is stored without a
    // RID: when the sequence gives none, DBID is missing
    // or the write fails, the error is logged ("CDAOTabRegistration::
    // GenerateRegID: "); in a transaction of its own it is rolled back and
    // shown and -1 is returned, inside the caller's it is thrown on.
    // Inside one transaction of the caller's the login, DBID and defaults are
    // read once and again only after AOPTION's or AUSER_OBJECT's table object
    // changed; a change made past them counts from the next transaction.
    std::int64_t GenerateRegID(CExtDatabase& db, std::int64_t oid, int otype, std::int64_t defaultLanguage);
    std::int64_t rID2ID(CExtDatabase& db, std::int64_t rID);
    std::int64_t RID2rID(CExtDatabase& db, const QString& rid);

    // Sizes of the two maps (for checks and usage figures).
    int GetRIDMapCount() const;
    int GetIDMapCount() const;

    // The RID text of the record number `number` in the database `dbid`:
    // dbid * 10^9 + the number's last nine digits, in decimal (the database
    // takes no other for a user's new record).
    static QString MakeRID(std::int32_t dbid, std::int64_t number);

private:
    struct s_Context;
    // What the registrations of the caller's open transaction share (see
    // s_Context); a fresh one when the transaction or connection is another.
    std::shared_ptr<s_Context> Context(CExtDatabase& db);
    // Writes the new registration `row` (its ID given) with one prepared
    // insert, and takes it in as Add's reload would. Errors are thrown.
    void InsertNew(CExtDatabase& db, const s_Registration& row);

    std::shared_ptr<s_Context> m_context;
    std::unordered_map<std::int64_t, std::int64_t> m_ridMap; // numeric RID -> rID
    std::unordered_map<std::int64_t, std::int64_t> m_idMap;  // rID -> ID in the data table
    // The few distinct table names, shared by every cached row that names them.
    std::unordered_set<QString> m_tableNames;
    CDAODynamicTableList* m_tableList;
};

class CDAOTabObject : public CDAODynamicTable<s_Object>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("OBJECT"); }
    std::int64_t GetTableID() const override { return daoOBJECT; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_Object& row, CRecordsetU& rs, int& column) override;
};

class CDAOTabObjectType : public CDAODynamicTable<s_ObjectType>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("OBJECT_TYPE"); }
    std::int64_t GetTableID() const override { return daoOBJECT_TYPE; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_ObjectType& row, CRecordsetU& rs, int& column) override;

    // The cached row of (OID, OTYPE); reads the cache only.
    int Find(CExtDatabase& db, std::int64_t oid, std::int64_t otype, s_ObjectType* out);
    // Appends a copy of every cached row of table `oid`; the array's new size.
    int FindByOID(std::int64_t oid, std::vector<s_ObjectType>& out);
};
