// AUSER, AGROUP, AUSER_GROUP, AUSER_OBJECT, ABASE, ATABLE and AOPTION: row
// readers, display values, look-ups, routing and the option write.
#include "catalogue/CDAOTabAUser.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/RowReader.h"
#include "catalogue/WriteRow.h"

#include "core/FormatString.h"
#include "core/db/CDBException.h"

using namespace zq::catalogue;

namespace {

// The recordset classes in this namespace serve the write side: an Add lambda fills the members,
// and DoFieldExchange ties each one to its column. Rows are read by position through DB2Row
// instead. CREATE_TIME and UPDATE_TIME are bound in none of these classes, so a lambda has no
// member through which to set them.
class CRecordsetAOption : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("AOPTION"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_TextU(fx, "[NAME]", m_NAME, 255);
        RFX_TextU(fx, "[VALUE]", m_VALUE, 255);
        RFX_TextU(fx, "[NOTE]", m_NOTE, 255);
    }

    CIDString m_ID;
    QString m_NAME, m_VALUE, m_NOTE;
};

// ID is a 64-bit key and travels as CIDString, while DB_ID and ROUTING_DB are 32-bit database
// numbers and go through RFX_Long. A new column needs a member here, a line in the exchange and an
// assignment in CDAOTabABase::Add.
class CRecordsetABase : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("ABASE"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_TextU(fx, "[NAME]", m_NAME, 255);
        RFX_Long(fx, "[DB_ID]", m_DB_ID);
        RFX_Long(fx, "[TYPE]", m_TYPE);
        RFX_Long(fx, "[ROUTING_DB]", m_ROUTING_DB);
        RFX_TextU(fx, "[PUBLIC_KEY]", m_PUBLIC_KEY, 255);
        RFX_TextU(fx, "[NOTE]", m_NOTE, 255);
    }

    CIDString m_ID;
    QString m_NAME, m_PUBLIC_KEY, m_NOTE;
    std::int32_t m_DB_ID = 0, m_TYPE = 0, m_ROUTING_DB = 0;
};

// All four columns are 64-bit IDs, so each is a CIDString that Add fills with SetInt64.
class CRecordsetAUserGroup : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("AUSER_GROUP"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[AGROUP]", m_AGROUP);
        RFX_IDString(fx, "[AUSER]", m_AUSER);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
    }

    CIDString m_ID, m_AGROUP, m_AUSER, m_REG_ID;
};

class CRecordsetAUserObject : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("AUSER_OBJECT"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[AUSER]", m_AUSER);
        RFX_IDString(fx, "[OID]", m_OID);
        RFX_IDString(fx, "[DEFAULT_GROUP]", m_DEFAULT_GROUP);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
    }

    CIDString m_ID, m_AUSER, m_OID, m_DEFAULT_GROUP, m_REG_ID;
};

// ABASE is exchanged as a long here, although DB2Row reads the same column through
// ReadIntFromText.
class CRecordsetAUser : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("AUSER"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_TextU(fx, "[NAME]", m_NAME, 255);
        RFX_TextU(fx, "[NOTE]", m_NOTE, 255);
        RFX_Long(fx, "[TYPE]", m_TYPE);
        RFX_Long(fx, "[ABASE]", m_ABASE);
        RFX_Long(fx, "[UMASK]", m_UMASK);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_TextU(fx, "[ACCOUNT_RID]", m_ACCOUNT_RID, 255);
    }

    CIDString m_ID, m_REG_ID;
    QString m_NAME, m_NOTE, m_ACCOUNT_RID;
    std::int32_t m_TYPE = 0, m_ABASE = 0, m_UMASK = 0;
};

// CDAOTabAGroup::Add addresses m_NAME by pointer to set its null and dirty state, so the member
// passed there must be the one bound in DoFieldExchange.
class CRecordsetAGroup : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("AGROUP"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_TextU(fx, "[NAME]", m_NAME, 255);
        RFX_TextU(fx, "[NOTE]", m_NOTE, 255);
        RFX_Long(fx, "[TYPE]", m_TYPE);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
    }

    CIDString m_ID, m_REG_ID;
    QString m_NAME, m_NOTE;
    std::int32_t m_TYPE = 0;
};

// The registration table of the facade's table list; a database error when
// it is not there, so that an Add fails as its other errors do.
CDAOTabRegistration& Registrations(CDAODynamicTableList* tableList)
{
    // Get casts to the requested class and gives null for a table object of another class, so that
    // case and a null list both end in the CDBException below.
    auto* registrations = tableList ? tableList->Get<CDAOTabRegistration>(daoREGISTRATION) : nullptr;
    if (!registrations) {
        CDBException e(SQL_ERROR);
        e.m_strError = QStringLiteral("the registration table is not loaded");
        throw e;
    }
    return *registrations;
}

const s_SearchColumn* NameSearchColumns()
{
    // Callers receive a bare pointer without a count, so the zero entry marks the end and must
    // stay last. The array is static because the pointer outlives this call; AUSER and AGROUP
    // share it.
    static const s_SearchColumn columns[2] = {
        {1, u"NAME", u"Name"},
        {0, {}, {}},
    };
    return columns;
}

} // namespace

// ---- AUSER -----------------------------------------------------------------

QString CDAOTabAUser::GetColumns() const
{
    // DB2Row reads by position, so this order and the order of its calls must change together.
    // REG_ID, for instance, is fourth in both.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"NAME\", \"NOTE\", \"TYPE\", "
                          "\"ABASE\", \"UMASK\", \"ACCOUNT_RID\"");
}

void CDAOTabAUser::DB2Row(s_AUser& row, CRecordsetU& rs, int& column)
{
    // One column variable is passed by reference through all the calls, so leaving out or swapping
    // a call would shift the values of the fields after it.
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.NAME = ReadText(rs, column);
    row.NOTE = ReadText(rs, column);
    row.TYPE = ReadInt(rs, column);
    // ABASE needs the reader that converts from text, unlike its integer neighbours TYPE and
    // UMASK.
    row.ABASE = ReadIntFromText(rs, column);
    row.UMASK = ReadInt(rs, column);
    row.ACCOUNT_RID = ReadText(rs, column);
}

CSegmentedText CDAOTabAUser::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int mode)
{
    // Mode 0 shows the bare name; any other mode adds the user's base in brackets and needs a
    // non-null m_tableList. User "clerk" with ABASE 3 shows as "clerk (North)" when the base
    // numbered 3 is called North, and as "clerk (3)" when no such base is found.
    const s_AUser user = Get(db, id);
    if (mode == 0)
        return PlainDisplay(user.NAME);
    auto* bases = m_tableList->Get<CDAOTabABase>(daoABASE);
    s_ABase base;
    // user.ABASE holds a database number (DB_ID), not the ID of an ABASE row, hence GetByDB rather
    // than Get.
    if (bases)
        bases->GetByDB(base, db, user.ABASE);
    // An ID still at 0 means no base row was found, so the number itself is shown.
    const QString where = base.ID != 0 ? base.NAME : QString::number(user.ABASE);
    return CSegmentedText(FormatString(u"%s (%s)", user.NAME, where));
}

const s_SearchColumn* CDAOTabAUser::GetSearchColumns() const
{
    return NameSearchColumns();
}

std::int64_t CDAOTabAUser::FindByName(CExtDatabase& db, const QString& name, std::int32_t dbID)
{
    // Names are compared without regard to case and only within one base, so the same name under
    // two database numbers belongs to two separate users.
    return FindFirst(db, [&](const s_AUser& row) {
        return row.ABASE == dbID && row.NAME.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// The row must not be null. Its ID and REG_ID are handed to the helper, which may give them new
// values. The lambda holds the row pointer rather than copies, so it writes those values as they
// stand when it runs.
int CDAOTabAUser::Add(CExtDatabase& db, s_AUser* row)
{
    // A new user is registered first (AUSER, object type 1), in the same transaction.
    return WriteRegisteredRow<CRecordsetAUser>(*this, Registrations(m_tableList), db, QStringLiteral("CDAOTabAUser::Add"),
                                               row->ID, row->REG_ID, daoAUSER, 1, 0, [row](CRecordsetAUser& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_NAME = row->NAME;
        rs.m_NOTE = row->NOTE;
        rs.m_TYPE = row->TYPE;
        rs.m_ABASE = row->ABASE;
        rs.m_UMASK = row->UMASK;
        rs.m_REG_ID.SetInt64(row->REG_ID);
        rs.m_ACCOUNT_RID = row->ACCOUNT_RID;
    }, &row->UPDATE_TIME);
}

// ---- AGROUP ----------------------------------------------------------------

QString CDAOTabAGroup::GetColumns() const
{
    // The order must match the calls in CDAOTabAGroup::DB2Row. It starts like AUSER's list but
    // ends at TYPE.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"NAME\", \"NOTE\", \"TYPE\"");
}

void CDAOTabAGroup::DB2Row(s_AGroup& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.NAME = ReadText(rs, column);
    row.NOTE = ReadText(rs, column);
    row.TYPE = ReadInt(rs, column);
}

CSegmentedText CDAOTabAGroup::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    // Mode and language play no part here: a group shows its plain name in every mode.
    return PlainDisplay(Get(db, id).NAME);
}

const s_SearchColumn* CDAOTabAGroup::GetSearchColumns() const
{
    return NameSearchColumns();
}

int CDAOTabAGroup::Add(CExtDatabase& db, s_AGroup* row)
{
    // The same registered write as for a user, with daoAGROUP as the table, so a group without
    // REG_ID gets its registration and its row in one transaction.
    return WriteRegisteredRow<CRecordsetAGroup>(*this, Registrations(m_tableList), db,
                                                QStringLiteral("CDAOTabAGroup::Add"), row->ID, row->REG_ID, daoAGROUP, 1, 0,
                                                [row](CRecordsetAGroup& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_NAME = row->NAME;
        // NAME is NOT NULL: an empty name is stored as the empty text.
        rs.SetFieldNull(&rs.m_NAME, false);
        // Marking the field dirty makes the write include NAME even when the text is empty and so
        // looks unchanged to the recordset.
        rs.SetFieldDirty(&rs.m_NAME);
        rs.m_NOTE = row->NOTE;
        rs.m_TYPE = row->TYPE;
        rs.m_REG_ID.SetInt64(row->REG_ID);
    });
}

// ---- AUSER_GROUP, AUSER_OBJECT -----------------------------------------------

QString CDAOTabAUserGroup::GetColumns() const
{
    // AGROUP comes before AUSER here and in DB2Row. Both are 64-bit IDs, so a swap would raise no
    // error and would silently exchange user and group.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"AGROUP\", \"AUSER\"");
}

void CDAOTabAUserGroup::DB2Row(s_AUserGroup& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.AGROUP = ReadNumber(rs, column);
    row.AUSER = ReadNumber(rs, column);
}

int CDAOTabAUserGroup::Find(CExtDatabase& db, std::int64_t user, std::int64_t group, s_AUserGroup* out)
{
    // User and group must both match. Should a membership exist twice, the first row met is the
    // one used.
    return FindFirstRow(db, [&](const s_AUserGroup& row) { return row.AUSER == user && row.AGROUP == group; }, out);
}

bool CDAOTabAUserGroup::FindByUser(CExtDatabase& db, std::int64_t user, CAUserGroupArray& out)
{
    out.RemoveAll();
    WalkRows(db, [&](std::int64_t, const s_AUserGroup& row) {
        if (row.AUSER == user)
            out.Add(row);
        // Returning true keeps the walk going, so memberships after the first match are collected
        // too.
        return true;
    });
    return !out.IsEmpty();
}

int CDAOTabAUserGroup::Add(CExtDatabase& db, s_AUserGroup* row)
{
    // Plain WriteRow registers nothing: REG_ID is stored just as the caller set it, unlike in the
    // Add of users and groups.
    return WriteRow<CRecordsetAUserGroup>(*this, db, QStringLiteral("CDAOTabAUserGroup::Add"), row->ID,
                                          [row](CRecordsetAUserGroup& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_AGROUP.SetInt64(row->AGROUP);
        rs.m_AUSER.SetInt64(row->AUSER);
        rs.m_REG_ID.SetInt64(row->REG_ID);
    });
}

QString CDAOTabAUserObject::GetColumns() const
{
    // AUSER, OID and DEFAULT_GROUP are all 64-bit IDs, so only matching order with DB2Row keeps
    // them apart.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"AUSER\", \"OID\", \"DEFAULT_GROUP\"");
}

void CDAOTabAUserObject::DB2Row(s_AUserObject& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.AUSER = ReadNumber(rs, column);
    row.OID = ReadNumber(rs, column);
    row.DEFAULT_GROUP = ReadNumber(rs, column);
}

int CDAOTabAUserObject::Find(CExtDatabase& db, std::int64_t user, std::int64_t oid, s_AUserObject* out)
{
    const auto match = [&](const s_AUserObject& row) { return row.AUSER == user && row.OID == oid; };
    // Only a cache that holds the whole table can prove that a row is absent. With any other cache
    // type the database has to be asked.
    const int cacheType = GetCacheType();
    if (cacheType == CacheAll || cacheType == CacheAllOnce)
        return FindCachedRow(match, out);
    try {
        s_AUserObject row;
        // The parameters fill the question marks in order, user first and then oid. Reading into a
        // local row leaves out untouched when nothing matches; on a match, out must not be null.
        if (!ReadFirstWhere(db, QStringLiteral("AUSER = ? AND OID = ?"), row,
                            {zq::db::QueryParam::Int64(user), zq::db::QueryParam::Int64(oid)}))
            return 0;
        *out = row;
        return 1;
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDAOTabAUserObject::Find"), LogLevel::Error, u"%s", e.m_strError);
        // A bare throw passes on the original exception with its type and error text intact.
        throw;
    }
}

int CDAOTabAUserObject::Find(CExtDatabase& db, std::int64_t user, CAUserObjectArray& out)
{
    // The result is the size of out, including rows it held before the call: with 2 rows already
    // there and 3 found for the user, it returns 5. Callers who want the user's rows alone must
    // pass an empty array.
    const int cacheType = GetCacheType();
    if (cacheType == CacheAll || cacheType == CacheAllOnce) {
        WalkRows(db, [&](std::int64_t, const s_AUserObject& row) {
            if (row.AUSER == user)
                out.Add(row);
            return true;
        });
        return out.GetSize();
    }
    try {
        // Rows go straight into out as they are read, so any added before a database error remain
        // there when the exception is thrown on.
        ReadWhere(db, QStringLiteral("AUSER = ?"), [&](const s_AUserObject& row) {
            out.Add(row);
            return true;
        }, {zq::db::QueryParam::Int64(user)});
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDAOTabAUserObject::Find"), LogLevel::Error, u"%s", e.m_strError);
        throw;
    }
    return out.GetSize();
}

int CDAOTabAUserObject::Add(CExtDatabase& db, s_AUserObject* row)
{
    // Written without registration, so REG_ID is stored as the caller left it.
    return WriteRow<CRecordsetAUserObject>(*this, db, QStringLiteral("CDAOTabAUserObject::Add"), row->ID,
                                           [row](CRecordsetAUserObject& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_AUSER.SetInt64(row->AUSER);
        rs.m_OID.SetInt64(row->OID);
        rs.m_DEFAULT_GROUP.SetInt64(row->DEFAULT_GROUP);
        rs.m_REG_ID.SetInt64(row->REG_ID);
    });
}

// ---- ABASE -------------------------------------------------------------------

QString CDAOTabABase::GetColumns() const
{
    // This list has no REG_ID, so NAME follows directly after the two times, and DB2Row skips
    // REG_ID likewise.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"NAME\", \"DB_ID\", \"TYPE\", \"ROUTING_DB\", "
                          "\"PUBLIC_KEY\", \"NOTE\"");
}

void CDAOTabABase::DB2Row(s_ABase& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.NAME = ReadText(rs, column);
    row.DB_ID = ReadInt(rs, column);
    row.TYPE = ReadInt(rs, column);
    row.ROUTING_DB = ReadInt(rs, column);
    row.PUBLIC_KEY = ReadText(rs, column);
    row.NOTE = ReadText(rs, column);
}

CSegmentedText CDAOTabABase::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

// Turns a database number (DB_ID) into the ID of its ABASE row, the key that Get expects. The
// result is 0 when no base has that number, and GetRouteDistance relies on this.
std::int64_t CDAOTabABase::FindDB(CExtDatabase& db, std::int32_t dbID)
{
    return FindFirst(db, [&](const s_ABase& row) { return row.DB_ID == dbID; });
}

s_ABase& CDAOTabABase::GetByDB(s_ABase& out, CExtDatabase& db, std::int32_t dbID)
{
    // An unknown number makes this a Get with ID 0, so callers should check the ID of the result,
    // as CDAOTabAUser::GetDisplayValue does. The returned reference is out itself.
    out = Get(db, FindDB(db, dbID));
    return out;
}

std::int32_t CDAOTabABase::GetRoutingDB(CExtDatabase& db, std::int32_t dbID)
{
    s_ABase row;
    return GetByDB(row, db, dbID).ROUTING_DB;
}

// Gives the signed number of routing steps between two bases. If 3 routes to 2 and 2 routes to 1,
// then (1, 3) gives 2 and (3, 1) gives -2. Two bases that both route to 1 lie on separate branches
// and give NoRoute.
std::int32_t CDAOTabABase::GetRouteDistance(CExtDatabase& db, std::int32_t a, std::int32_t b)
{
    // Equal numbers give 0 before any look-up, even if no base has that number.
    if (a == b)
        return 0;
    const std::int64_t idA = FindDB(db, a);
    // Both IDs must be non-zero from here on, because next returns 0 at the end of a chain and
    // that would otherwise count as a match.
    if (idA == 0)
        return NoRoute;
    const std::int64_t idB = FindDB(db, b);
    if (idB == 0)
        return NoRoute;
    // Steps from a row ID to the row ID of the base it routes to. The result is 0 at the top of
    // the chain and also when ROUTING_DB names a base that has no row.
    auto next = [&](std::int64_t current) {
        const s_ABase row = Get(db, current);
        return row.ROUTING_DB == 0 ? std::int64_t(0) : FindDB(db, row.ROUTING_DB);
    };
    // Upward from b: a is reached after n steps.
    std::int64_t current = idB;
    // The limit of 30 steps ends the walk when the routing forms a loop, such as 5 to 6 and back
    // to 5. It also keeps results within -30 to 30, well clear of NoRoute at -999.
    for (int n = 0; n < 30;) {
        current = next(current);
        ++n;
        if (current == idA)
            return n;
        if (current == 0)
            break;
    }
    // Upward from a: b is reached after n steps.
    current = idA;
    // Counting down makes the sign carry the direction: a negative result means that b lies above
    // a.
    for (int n = 0; n > -30;) {
        current = next(current);
        --n;
        if (current == idB)
            return n;
        if (current == 0)
            break;
    }
    return NoRoute;
}

void CDAOTabABase::GetRoutedDBs(CExtDatabase& db, std::int32_t dbID, CExtIDArray& out, bool activeOnly)
{
    // Collects direct children only and appends their row IDs, not their database numbers, to
    // whatever out already holds. With activeOnly, bit 0 of TYPE must be set: TYPE 3 passes and
    // TYPE 2 does not.
    WalkRows(db, [&](std::int64_t id, const s_ABase& row) {
        if (row.ROUTING_DB == dbID && (!activeOnly || (row.TYPE & 1)))
            out.push_back(id);
        return true;
    });
}

int CDAOTabABase::Add(CExtDatabase& db, s_ABase* row)
{
    // ABASE has no REG_ID column, so this is a plain write without registration.
    return WriteRow<CRecordsetABase>(*this, db, QStringLiteral("CDAOTabABase::Add"), row->ID, [row](CRecordsetABase& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_NAME = row->NAME;
        rs.m_DB_ID = row->DB_ID;
        rs.m_TYPE = row->TYPE;
        rs.m_ROUTING_DB = row->ROUTING_DB;
        rs.m_PUBLIC_KEY = row->PUBLIC_KEY;
        rs.m_NOTE = row->NOTE;
    });
}

// ---- ATABLE ------------------------------------------------------------------

QString CDAOTabATable::GetColumns() const
{
    // NAME, TYPE, NOTE is the order DB2Row reads; TYPE is an integer between two texts, so the
    // readers must line up.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"NAME\", \"TYPE\", \"NOTE\"");
}

void CDAOTabATable::DB2Row(s_ATable& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.NAME = ReadText(rs, column);
    row.TYPE = ReadInt(rs, column);
    row.NOTE = ReadText(rs, column);
}

CSegmentedText CDAOTabATable::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

std::int64_t CDAOTabATable::FindByName(CExtDatabase& db, const QString& name)
{
    // The match is case-sensitive, unlike the look-up of users by name.
    return FindFirst(db, [&](const s_ATable& row) { return row.NAME == name; });
}

// ---- AOPTION -----------------------------------------------------------------

QString CDAOTabAOption::GetColumns() const
{
    // NAME, VALUE and NOTE are all texts, so a different order in DB2Row would mix them up without
    // any error.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"NAME\", \"VALUE\", \"NOTE\"");
}

void CDAOTabAOption::DB2Row(s_AOption& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.NAME = ReadText(rs, column);
    row.VALUE = ReadText(rs, column);
    row.NOTE = ReadText(rs, column);
}

CSegmentedText CDAOTabAOption::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

int CDAOTabAOption::Find(CExtDatabase& db, const QString& name, bool exact, s_AOption* out)
{
    // exact decides only about case; the whole name must match either way. "Lang" finds "LANG"
    // when exact is false.
    const Qt::CaseSensitivity cs = exact ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return FindFirstRow(db, [&](const s_AOption& row) { return row.NAME.compare(name, cs) == 0; }, out);
}

QString& CDAOTabAOption::GetValue(QString& out, CExtDatabase& db, const QString& name, bool exact)
{
    s_AOption row;
    // The result of Find is not passed on, so a caller cannot tell a missing option from one with
    // an empty VALUE. Call Find directly where that matters.
    Find(db, name, exact, &row);
    out = row.VALUE;
    return out;
}

bool CDAOTabAOption::SetValue(CExtDatabase& db, const QString& name, const QString& value)
{
    s_AOption row;
    // The search ignores case, so an option stored as "LANG" is updated by a call for "Lang" and
    // takes the new spelling. Its ID and NOTE come along from the found row. With no match the ID
    // is 0 and Add inserts a new row.
    Find(db, name, false, &row);
    row.NAME = name;
    row.VALUE = value;
    // False means that the write failed in a transaction of its own. Inside the caller's
    // transaction a database error arrives as an exception instead.
    return Add(db, &row) == 0;
}

int CDAOTabAOption::Add(CExtDatabase& db, s_AOption* row)
{
    // The change is counted before the write, so a write that fails has been counted as well.
    CountChange();
    return WriteRow<CRecordsetAOption>(*this, db, QStringLiteral("CDAOTabAOption::Add"), row->ID,
                                       [row](CRecordsetAOption& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_NAME = row->NAME;
        rs.m_VALUE = row->VALUE;
        rs.m_NOTE = row->NOTE;
        // An empty VALUE is stored as empty text rather than null, and is marked dirty so that
        // clearing an option is really written. NOTE gets no such treatment.
        if (row->VALUE.isEmpty()) {
            rs.SetFieldNull(&rs.m_VALUE, false);
            rs.SetFieldDirty(&rs.m_VALUE);
        }
    });
}
