// The writers of the code lists LANGUAGE_DOMAIN, SPECIALS, CURRENCY, LINDEX
// and LINDEX_ELEM, the language lookup by domain and the object types of a
// table. Registered rows get their REGISTRATION row in the same transaction
// (WriteRegisteredRow): a failed registration stores nothing.
#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabCurrency.h"
#include "catalogue/CDAOTabLindex.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/CDAOTabString.h"
#include "catalogue/WriteRow.h"

#include "core/CMultiString.h"
#include "core/db/CRecordsetU.h"

using namespace zq::catalogue;

namespace {

// Ties a LANGUAGE_DOMAIN row to members: DoFieldExchange pairs each bracketed column with its
// member, and the lambda in CDAOTabLanguageDomain::Add fills the members from the caller's row.
// The other recordsets below work the same way. A new column needs a member, an RFX line and an
// assignment in the writer; without the assignment the caller's value does not reach the
// recordset.
class CRecordsetLanguageDomain : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("LANGUAGE_DOMAIN"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_Text(fx, "[DOMAIN]", m_DOMAIN, 255);
        RFX_Text(fx, "[NAME]", m_NAME, 255);
        RFX_Long(fx, "[ACTIVE]", m_ACTIVE);
    }
    CIDString m_ID, m_REG_ID;
    QString m_DOMAIN, m_NAME;
    std::int32_t m_ACTIVE = 0;
};

// SPECIALS and CURRENCY share their last column, the description string.
class CRecordsetSpecials : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("SPECIALS"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_IDString(fx, "[NAME]", m_NAME);
        RFX_IDString(fx, "[DESCRIPTION]", m_DESCRIPTION);
    }
    CIDString m_ID, m_REG_ID, m_NAME, m_DESCRIPTION;
};

// NAME is the text itself here, up to 255. In CRecordsetSpecials the column of the same name is an
// ID that points to a saved string, so the two classes cannot be merged although their columns
// look alike.
class CRecordsetCurrency : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("CURRENCY"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_Text(fx, "[NAME]", m_NAME, 255);
        RFX_IDString(fx, "[DESCRIPTION]", m_DESCRIPTION);
    }
    CIDString m_ID, m_REG_ID, m_DESCRIPTION;
    QString m_NAME;
};

class CRecordsetLindex : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("LINDEX"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_Long(fx, "[LINDEX]", m_LINDEX);
        RFX_Text(fx, "[NAME]", m_NAME, 255);
        RFX_Long(fx, "[CODING]", m_CODING);
    }
    CIDString m_ID, m_REG_ID;
    std::int32_t m_LINDEX = 0, m_CODING = 0;
    QString m_NAME;
};

class CRecordsetLindexElem : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("LINDEX_ELEM"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_Text(fx, "[NAME]", m_NAME, 255);
        RFX_Long(fx, "[VALUE]", m_VALUE);
        // An ID here, unlike the 32-bit number that CRecordsetLindex binds under the same column
        // name.
        RFX_IDString(fx, "[LINDEX]", m_LINDEX);
        RFX_Text(fx, "[NOTE]", m_NOTE, 255);
    }
    CIDString m_ID, m_REG_ID, m_LINDEX;
    std::int32_t m_VALUE = 0;
    QString m_NAME, m_NOTE;
};

// A value written as it is, never as NULL (an empty text, a 0).
template <class RS, class V>
void NotNull(RS& rs, V* field)
{
    // The field is named by the address of its member, so pass a member of `rs` itself and not a
    // copy of the value.
    rs.SetFieldNull(field, false);
    rs.SetFieldDirty(field);
}

} // namespace

// ---- LANGUAGE_DOMAIN ---------------------------------------------------------

int CDAOTabLanguageDomain::Add(CExtDatabase& db, s_LanguageDomain* row)
{
    // The 1 stands where CDAOTabCommon::Add passes its `otype`; the 0 stands where other writers
    // pass `language`, which this method does not take. The empty lambda is the place where
    // CTabSpecials::Add saves its name string.
    return WriteListedRow<CRecordsetLanguageDomain>(
        *this, m_tableList, db, QStringLiteral("CDAOTabLanguageDomain::Add"), row->ID, row->REG_ID, 1, 0, [] {},
        [row](CRecordsetLanguageDomain& rs) {
            rs.m_ID.SetInt64(row->ID);
            rs.m_REG_ID.SetInt64(row->REG_ID);
            rs.m_DOMAIN = row->DOMAIN;  // empty: NULL
            rs.m_NAME = row->NAME;
            rs.m_ACTIVE = row->ACTIVE;
        }, &row->UPDATE_TIME);
}

// Compares with case, so "de" does not find "DE". If two rows share a domain, the first one
// visited wins. The database path gives 0 when nothing matches; the cached path then gives the ID
// of an untouched s_LanguageDomain.
std::int64_t CDAOTabLanguageDomain::FindByDomain(CExtDatabase& db, const QString& domain)
{
    s_LanguageDomain found;
    const int type = GetCacheType();
    // These are the cache types that keep every row, so a miss in memory is final. CacheOnDemand
    // holds just the rows read so far, and a search there could miss a stored one. For
    // CacheAllAtStart the map is filled by the read at connection start, so the lookup depends on
    // that read having run.
    if (type == CacheAll || type == CacheAllOnce || type == CacheAllAtStart) {
        ForEachCached([&](std::int64_t, const s_LanguageDomain& row) {
            if (row.DOMAIN.compare(domain, Qt::CaseSensitive) != 0)
                return true;
            // The callback returns false to end the walk at the first match, true to go on.
            found = row;
            return false;
        });
        return found.ID;
    }
    CExtIDArray ids;
    // Only the IDs are read here; the rows follow one by one through Get until one matches, so a
    // late match or a miss costs a Get for each ID.
    db.SQL(ids, QStringLiteral("SELECT ID FROM \"%1\"").arg(GetTableName()), false);
    for (const std::int64_t id : ids)
        if (Get(db, id).DOMAIN.compare(domain, Qt::CaseSensitive) == 0)
            return id;
    return 0;
}

// ---- SPECIALS ----------------------------------------------------------------

int CTabSpecials::Add(CExtDatabase& db, s_Specials* row, std::int64_t language, const CMultiString* name)
{
    // A missing STRING table object is no error yet: without a `name` it is not needed. The lambda
    // below raises the error once there is a text to save.
    auto* strings = m_tableList ? m_tableList->Get<CDAOTabString>(daoSTRING) : nullptr;
    // SaveMultiString puts the ID of a new string into row->NAME. Example: NAME comes in as 0, the
    // string gets 5001, then writing the SPECIALS row fails. Without the reset below the caller
    // would keep 5001, the ID of a string that was rolled back.
    const std::int64_t givenName = row->NAME;
    const int result = WriteListedRow<CRecordsetSpecials>(
        *this, m_tableList, db, QStringLiteral("CTabSpecials::Add"), row->ID, row->REG_ID, 1, language,
        [&] {
            // No text given: row->NAME is stored as the caller set it.
            if (!name)
                return;
            if (!strings) {
                CDBException e(SQL_ERROR);
                e.m_strError = QStringLiteral("Database table with ID 39 does not exist");
                throw e;
            }
            strings->SaveMultiString(db, &row->NAME, row->REG_ID, name);  // throws inside this transaction
        },
        [row](CRecordsetSpecials& rs) {
            rs.m_ID.SetInt64(row->ID);
            rs.m_REG_ID.SetInt64(row->REG_ID);
            rs.m_NAME.SetInt64(row->NAME);
            rs.m_DESCRIPTION.SetInt64(row->DESCRIPTION);  // 0: NULL
        });
    if (result != 0)
        row->NAME = givenName;  // the string went with the rollback
    return result;
}

// ---- CURRENCY ----------------------------------------------------------------

int CDAOTabCurrency::Add(CExtDatabase& db, s_Currency* row, std::int64_t language)
{
    // DESCRIPTION is stored as the ID found in the row. This writer saves no string itself, so a
    // new description text has to be saved before the call.
    return WriteListedRow<CRecordsetCurrency>(
        *this, m_tableList, db, QStringLiteral("CDAOTabCurrency::Add"), row->ID, row->REG_ID, 1, language, [] {},
        [row](CRecordsetCurrency& rs) {
            rs.m_ID.SetInt64(row->ID);
            rs.m_REG_ID.SetInt64(row->REG_ID);
            rs.m_NAME = row->NAME;
            rs.m_DESCRIPTION.SetInt64(row->DESCRIPTION);  // 0: NULL
        }, &row->UPDATE_TIME);
}

// ---- LINDEX, LINDEX_ELEM -------------------------------------------------------

int CDAOTabLindex::Add(CExtDatabase& db, s_Lindex* row, std::int64_t language)
{
    return WriteListedRow<CRecordsetLindex>(
        *this, m_tableList, db, QStringLiteral("CDAOTabLindex::Add"), row->ID, row->REG_ID, 1, language, [] {},
        [row](CRecordsetLindex& rs) {
            rs.m_ID.SetInt64(row->ID);
            rs.m_REG_ID.SetInt64(row->REG_ID);
            rs.m_LINDEX = row->LINDEX;
            rs.m_NAME = row->NAME;
            NotNull(rs, &rs.m_NAME);  // an empty name is an empty text
            rs.m_CODING = row->CODING;
        }, &row->UPDATE_TIME);
}

int CDAOTabLindexElem::Add(CExtDatabase& db, s_LindexElem* row)
{
    // Goes through WriteRow, not WriteListedRow: no object type or language is handed over, and
    // REG_ID is stored as the caller filled it.
    return WriteRow<CRecordsetLindexElem>(*this, db, QStringLiteral("CDAOTabLindexElem::Add"), row->ID,
                                          [row](CRecordsetLindexElem& rs) {
                                              rs.m_ID.SetInt64(row->ID);
                                              rs.m_REG_ID.SetInt64(row->REG_ID);  // 0: NULL, not registered
                                              rs.m_NAME = row->NAME;
                                              rs.m_VALUE = row->VALUE;
                                              // An element may have the value 0, and that must
                                              // stay distinct from no value.
                                              NotNull(rs, &rs.m_VALUE);
                                              rs.m_LINDEX.SetInt64(row->LINDEX);
                                              rs.m_NOTE = row->NOTE;
                                          });
}

// ---- OBJECT_TYPE -----------------------------------------------------------------

int CDAOTabObjectType::FindByOID(std::int64_t oid, std::vector<s_ObjectType>& out)
{
    // Searches the cached rows alone and does not ask the database, so the result is complete only
    // when the cache type keeps every row. The walk goes on after a match because several rows can
    // share an OID.
    ForEachCached([&](std::int64_t, const s_ObjectType& row) {
        if (row.OID == oid)
            out.push_back(row);
        return true;
    });
    // `out` is not cleared, and the count includes what it held before: two entries on entry and
    // three matches give 5.
    return static_cast<int>(out.size());
}
