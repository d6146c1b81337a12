// The access, base and option tables: AUSER (110), AGROUP (111), AUSER_GROUP
// (113), AUSER_OBJECT (119), ABASE (112), ATABLE (115) and AOPTION (114).
#pragma once

#include "catalogue/CCountedDynamicTable.h"
#include "catalogue/CDAODynamicTable.h"

#include "core/CTimestamp.h"
#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>

class CDAODynamicTableList;

struct s_AUser {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
    QString NOTE;
    std::int32_t TYPE = 0;
    std::int32_t ABASE = 0;
    std::int32_t UMASK = 0;
    QString ACCOUNT_RID;
};

struct s_AGroup {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
    QString NOTE;
    std::int32_t TYPE = 0;
};

struct s_AUserGroup {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int64_t AGROUP = 0;
    std::int64_t AUSER = 0;
};

struct s_AUserObject {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int64_t AUSER = 0;
    std::int64_t OID = 0;
    std::int64_t DEFAULT_GROUP = 0;
};

using CAUserGroupArray = CArrayEx<s_AUserGroup, const s_AUserGroup&>;
using CAUserObjectArray = CArrayEx<s_AUserObject, const s_AUserObject&>;

struct s_ABase {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    QString NAME;
    std::int32_t DB_ID = 0;
    std::int32_t TYPE = 0;
    std::int32_t ROUTING_DB = 0;
    QString PUBLIC_KEY;
    QString NOTE;
};

struct s_ATable {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    QString NAME;
    std::int32_t TYPE = 0;
    QString NOTE;
};

struct s_AOption {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    QString NAME;
    QString VALUE;
    QString NOTE;
};

class CDAOTabAUser : public CDAODynamicTable<s_AUser>
{
public:
    explicit CDAOTabAUser(CDAODynamicTableList* tableList) : m_tableList(tableList) {}
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("AUSER"); }
    std::int64_t GetTableID() const override { return daoAUSER; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_AUser& row, CRecordsetU& rs, int& column) override;

    std::int64_t FindByName(CExtDatabase& db, const QString& name, std::int32_t dbID);
    // Writes the row (ID 0 inserts, as CDAOTabAUserGroup::Add); a row without
    // REG_ID is registered first (table 110, object type 1) in the same
    // transaction. A failed write gives the row its ID and REG_ID back.
    int Add(CExtDatabase& db, s_AUser* row);

private:
    CDAODynamicTableList* m_tableList;
};

class CDAOTabAGroup : public CDAODynamicTable<s_AGroup>
{
public:
    explicit CDAOTabAGroup(CDAODynamicTableList* tableList) : m_tableList(tableList) {}
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("AGROUP"); }
    std::int64_t GetTableID() const override { return daoAGROUP; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_AGroup& row, CRecordsetU& rs, int& column) override;
    // As CDAOTabAUser::Add (registration of table 111); an empty NAME is
    // stored as the empty text.
    int Add(CExtDatabase& db, s_AGroup* row);

private:
    CDAODynamicTableList* m_tableList;
};

class CDAOTabAUserGroup : public CDAODynamicTable<s_AUserGroup>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("AUSER_GROUP"); }
    std::int64_t GetTableID() const override { return daoAUSER_GROUP; }
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_AUserGroup& row, CRecordsetU& rs, int& column) override;

    int Find(CExtDatabase& db, std::int64_t user, std::int64_t group, s_AUserGroup* out);
    // Empties `out`, then appends every membership of the user (in the order
    // of the table's IDs); TRUE when there is one.
    bool FindByUser(CExtDatabase& db, std::int64_t user, CAUserGroupArray& out);
    // Writes the row: ID 0 inserts and takes a new ID into the row, any other
    // ID updates that row. 0, or -1 after a database error in a transaction
    // of its own (rolled back, logged, shown, the row's ID given back);
    // inside the caller's transaction the error is logged and thrown on.
    int Add(CExtDatabase& db, s_AUserGroup* row);
};

class CDAOTabAUserObject : public CCountedDynamicTable<s_AUserObject>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("AUSER_OBJECT"); }
    std::int64_t GetTableID() const override { return daoAUSER_OBJECT; }
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_AUserObject& row, CRecordsetU& rs, int& column) override;

    // The user's defaults for a table (AUSER = user, OID = table): from the
    // cache when it holds every row (types 1 and 2), else read from the
    // database. FALSE when there is none. A database error is logged
    // ("CDAOTabAUserObject::Find: ") and thrown on.
    int Find(CExtDatabase& db, std::int64_t user, std::int64_t oid, s_AUserObject* out);
    // Appends every row of the user to `out` (which is not emptied first) and
    // returns its count: from the cache when it holds every row (types 1 and
    // 2), else read from the database. A database error is logged
    // ("CDAOTabAUserObject::Find: ") and thrown on.
    int Find(CExtDatabase& db, std::int64_t user, CAUserObjectArray& out);
    // As CDAOTabAUserGroup::Add.
    int Add(CExtDatabase& db, s_AUserObject* row);
};

class CDAOTabABase : public CDAODynamicTable<s_ABase>
{
public:
    static constexpr int NoRoute = -999;

    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("ABASE"); }
    std::int64_t GetTableID() const override { return daoABASE; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_ABase& row, CRecordsetU& rs, int& column) override;

    std::int64_t FindDB(CExtDatabase& db, std::int32_t dbID);
    s_ABase& GetByDB(s_ABase& out, CExtDatabase& db, std::int32_t dbID);
    std::int32_t GetRoutingDB(CExtDatabase& db, std::int32_t dbID);
    std::int32_t GetRouteDistance(CExtDatabase& db, std::int32_t a, std::int32_t b);
    void GetRoutedDBs(CExtDatabase& db, std::int32_t dbID, CExtIDArray& out, bool activeOnly);
    // As CDAOTabAUserGroup::Add.
    int Add(CExtDatabase& db, s_ABase* row);
};

class CDAOTabATable : public CDAODynamicTable<s_ATable>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("ATABLE"); }
    std::int64_t GetTableID() const override { return daoATABLE; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_ATable& row, CRecordsetU& rs, int& column) override;

    virtual std::int64_t FindByName(CExtDatabase& db, const QString& name);
};

class CDAOTabAOption : public CCountedDynamicTable<s_AOption>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("AOPTION"); }
    std::int64_t GetTableID() const override { return daoAOPTION; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_AOption& row, CRecordsetU& rs, int& column) override;

    virtual QString& GetValue(QString& out, CExtDatabase& db, const QString& name, bool exact);
    virtual bool SetValue(CExtDatabase& db, const QString& name, const QString& value);
    int Add(CExtDatabase& db, s_AOption* row);
    int Find(CExtDatabase& db, const QString& name, bool exact, s_AOption* out);
};
