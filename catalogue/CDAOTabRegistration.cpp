// REGISTRATION, OBJECT and OBJECT_TYPE: row readers, display values, the
// registration write and the identity lookups.
#include "catalogue/CDAOTabRegistration.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/RowReader.h"
#include "catalogue/WriteRow.h"

#include "core/ExtArrays.h"

using namespace zq::catalogue;

namespace {

// Reads and writes registrations and resolves identities in two steps: RID2rID turns a RID text
// into the registration's ID, and rID2ID turns that into the ID in the record's data table. Each
// step asks its map first and then the database, and keeps a new answer only when no transaction
// is pending. DB2Row also feeds the RID map and drops data IDs of deleted records, while ForgetRow
// and SetCacheType take entries out. m_lock guards both maps and the shared table names. The
// OBJECT and OBJECT_TYPE classes only read rows and show names.
class CRecordsetRegistration : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("REGISTRATION"); }
    // CREATE_TIME, UPDATE_TIME and DATA_VERSION are left out, so a write never supplies them; the
    // version is set by the database.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_Text(fx, "[LINK_REG_ID]", m_LINK_REG_ID, 255);
        RFX_Timestamp(fx, "[DATA_CHANGE]", m_DATA_CHANGE);
        RFX_Text(fx, "[TABLE]", m_TABLE, 255);
        RFX_IDString(fx, "[DEFAULT_LANGUAGE]", m_DEFAULT_LANGUAGE);
        RFX_Long(fx, "[OWNER]", m_OWNER);
        RFX_Timestamp(fx, "[OWNER_PENDING]", m_OWNER_PENDING);
        RFX_Long(fx, "[OTYPE]", m_OTYPE);
        RFX_IDString(fx, "[OID]", m_OID);
        RFX_IDString(fx, "[CREATOR]", m_CREATOR);
        RFX_IDString(fx, "[OWNERU]", m_OWNERU);
        RFX_IDString(fx, "[OWNERG]", m_OWNERG);
        RFX_Long(fx, "[UMASK]", m_UMASK);
        RFX_Text(fx, "[REG_ID]", m_REG_ID, 255);
        RFX_Long(fx, "[TYPE]", m_TYPE);
    }

    CIDString m_ID, m_DEFAULT_LANGUAGE, m_OID, m_CREATOR, m_OWNERU, m_OWNERG;
    QString m_LINK_REG_ID, m_TABLE, m_REG_ID;
    CTimestamp m_DATA_CHANGE, m_OWNER_PENDING;
    std::int32_t m_OWNER = 0, m_OTYPE = 0, m_UMASK = 0, m_TYPE = 0;
};

} // namespace

// ---- REGISTRATION ----------------------------------------------------------

CDAOTabRegistration::CDAOTabRegistration(CDAODynamicTableList* tableList) : m_tableList(tableList)
{
    // This sets a minimum number of buckets, not a limit: the maps still grow. SetCacheType later
    // replaces them with maps sized to the cache.
    m_ridMap.rehash(17);
    m_idMap.rehash(17);
}

QString CDAOTabRegistration::GetColumns() const
{
    // The order is that of the reads in DB2Row, not of the fields in s_Registration, where REG_ID
    // stands near the end. A new column has to go into both places at the same position.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"LINK_REG_ID\", \"DATA_CHANGE\", "
                          "\"TABLE\", \"DEFAULT_LANGUAGE\",\"OWNER\", \"OWNER_PENDING\", \"OTYPE\", \"OID\", "
                          "\"CREATOR\", \"OWNERU\",\"OWNERG\", \"UMASK\", \"TYPE\", \"DATA_VERSION\"");
}

// Reading a row has side effects on the maps, so callers must not hold m_lock unless it may be
// taken twice by one thread.
void CDAOTabRegistration::DB2Row(s_Registration& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadText(rs, column);
    row.LINK_REG_ID = ReadText(rs, column);
    row.DATA_CHANGE = ReadTime(rs, column);
    row.TABLE = ReadText(rs, column);
    row.DEFAULT_LANGUAGE = ReadNumber(rs, column);
    row.OWNER = ReadIntFromText(rs, column);
    row.OWNER_PENDING = ReadTime(rs, column);
    row.OTYPE = ReadInt(rs, column);
    row.OID = ReadNumber(rs, column);
    row.CREATOR = ReadNumber(rs, column);
    row.OWNERU = ReadNumber(rs, column);
    row.OWNERG = ReadNumber(rs, column);
    row.UMASK = ReadInt(rs, column);
    row.TYPE = ReadInt(rs, column);
    row.DATA_VERSION = ReadNumber(rs, column);

    std::lock_guard lock(m_lock);
    // insert returns the element already in the set or the new one. Assigning it back lets rows
    // with the same table name share one text buffer, as QString shares its data between copies.
    if (!row.TABLE.isEmpty())
        row.TABLE = *m_tableNames.insert(row.TABLE).first;
    // A row with ID 42 and REG_ID "1000000042" stores 1000000042 -> 42. A later read of the same
    // RID overwrites the entry.
    m_ridMap.insert_or_assign(TextToInt64(row.REG_ID), row.ID);
    // rID2ID trusts a map hit without looking at TYPE, so the entry of a deleted record must go
    // here. TYPE 3 has bit 0 set and erases it, TYPE 2 does not. An entry of 0 may stay, as it
    // gives the same answer as a deleted record.
    if (row.TYPE & 1) {
        const auto it = m_idMap.find(row.ID);
        if (it != m_idMap.end() && it->second != 0)
            m_idMap.erase(it);
    }
}

CSegmentedText CDAOTabRegistration::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).REG_ID);
}

void CDAOTabRegistration::SetCacheType(int type, int buckets)
{
    {
        std::lock_guard lock(m_lock);
        // A count below 1 becomes 1. Without this a negative one would turn into a huge unsigned
        // number in the cast.
        const std::size_t n = static_cast<std::size_t>(buckets < 1 ? 1 : buckets);
        std::unordered_map<std::int64_t, std::int64_t> rids, ids;
        rids.rehash(n);
        ids.rehash(n);
        // Swapping in empty maps drops all entries learned so far; they come back as rows are read
        // or looked up.
        m_ridMap.swap(rids);
        m_idMap.swap(ids);
    }
    // Called after the block has released m_lock, so the base class is free to take it.
    CDAODynamicTable<s_Registration>::SetCacheType(type, buckets);
}

void CDAOTabRegistration::ForgetRow(std::int64_t id)
{
    {
        std::lock_guard lock(m_lock);
        m_idMap.erase(id);
        // The map is keyed by RID but only the row's ID is known here, so every entry is looked
        // at. The cost grows with the size of the map.
        std::erase_if(m_ridMap, [id](const auto& entry) { return entry.second == id; });
    }
    RemoveFromCache(id);
}

// `row` must not be null, and its fields are copied only when WriteRow calls the lambda.
int CDAOTabRegistration::Add(CExtDatabase& db, s_Registration* row)
{
    return WriteRow<CRecordsetRegistration>(*this, db, QStringLiteral("CDAOTabRegistration::Add"), row->ID,
                                            [row](CRecordsetRegistration& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_REG_ID = row->REG_ID;
        rs.m_LINK_REG_ID = row->LINK_REG_ID;
        rs.m_DATA_CHANGE = row->DATA_CHANGE;
        rs.m_TABLE = row->TABLE;
        rs.m_DEFAULT_LANGUAGE.SetInt64(row->DEFAULT_LANGUAGE);
        rs.m_OWNER = row->OWNER;
        rs.m_OWNER_PENDING = row->OWNER_PENDING;
        rs.m_OTYPE = row->OTYPE;
        // A new record leaves out a number that is 0. Clearing the null mark makes OTYPE 0 be
        // written as 0 and not as NULL.
        rs.SetFieldNull(&rs.m_OTYPE, false);
        rs.m_OID.SetInt64(row->OID);
        rs.m_CREATOR.SetInt64(row->CREATOR);
        rs.m_OWNERU.SetInt64(row->OWNERU);
        rs.m_OWNERG.SetInt64(row->OWNERG);
        rs.m_UMASK = row->UMASK;
        rs.m_TYPE = row->TYPE;
    });
}

std::int64_t CDAOTabRegistration::rID2ID(CExtDatabase& db, std::int64_t rID)
{
    // Fetched before m_lock is taken and before the map is asked: a read from the database runs
    // DB2Row, which locks too and may erase the entry of a deleted record.
    const s_Registration row = Get(db, rID);
    {
        std::lock_guard lock(m_lock);
        const auto it = m_idMap.find(rID);
        if (it != m_idMap.end())
            return it->second;
    }
    // ID 0 means that no registration was found. Only bit 0 stops the lookup, so a record with
    // TYPE 2 is still resolved although IsDeleted is true for it.
    if (row.ID == 0 || (row.TYPE & 1))
        return 0;
    // The table name comes from a stored row: only a plain name is used.
    if (!IsPlainTableName(row.TABLE)) {
        zq::RootLog().LogSource(QStringLiteral("CDAOTabRegistration::rID2ID"), LogLevel::Error, u"not a table name: '%s'", row.TABLE);
        return 0;
    }
    // For table OBJECT and rID 42 this asks SELECT ID FROM "OBJECT" WHERE REG_ID = 42.
    const std::int64_t id =
        db.SQL(QStringLiteral("SELECT ID FROM \"%1\" WHERE REG_ID = %2").arg(row.TABLE).arg(rID), false);
    // An ID seen inside an open transaction may vanish with a rollback, and the map would go on
    // returning it. A result of 0 is not kept either, so a record written later is found.
    if (id > 0 && db.NoTransPending()) {
        std::lock_guard lock(m_lock);
        m_idMap.insert_or_assign(rID, id);
    }
    return id;
}

std::int64_t CDAOTabRegistration::RID2rID(CExtDatabase& db, const QString& rid)
{
    if (rid.isEmpty())
        return 0;
    // A RID is 1 to 19 digits; anything else names no registration.
    if (!IsRIDText(rid))
        return 0;
    const std::int64_t key = TextToInt64(rid);
    {
        // The lock covers the map lookup only and is released before the query, so other threads
        // do not wait for the database.
        std::lock_guard lock(m_lock);
        const auto it = m_ridMap.find(key);
        if (it != m_ridMap.end())
            return it->second;
    }
    // The text itself is bound and compared with REG_ID; the numeric key serves the map alone.
    const std::int64_t rID = db.SQL(QStringLiteral("SELECT ID FROM \"%1\" WHERE REG_ID = ?").arg(GetTableName()), false,
                                    {zq::db::QueryParam::Text(rid)});
    // Kept under the same condition as in rID2ID, for the same reason.
    if (rID > 0 && db.NoTransPending()) {
        std::lock_guard lock(m_lock);
        m_ridMap.insert_or_assign(key, rID);
    }
    return rID;
}

// Counts map entries, which can differ from the number of cached rows.
int CDAOTabRegistration::GetRIDMapCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_ridMap.size());
}

int CDAOTabRegistration::GetIDMapCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_idMap.size());
}

// ---- OBJECT ------------------------------------------------------------------

QString CDAOTabObject::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"NAME\", \"DESCRIPTION\", \"TYPE\", \"ICON\"");
}

void CDAOTabObject::DB2Row(s_Object& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.NAME = ReadText(rs, column);
    row.DESCRIPTION = ReadText(rs, column);
    row.TYPE = ReadInt(rs, column);
    row.ICON = ReadInt(rs, column);
}

CSegmentedText CDAOTabObject::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

// ---- OBJECT_TYPE -------------------------------------------------------------

QString CDAOTabObjectType::GetColumns() const
{
    return QStringLiteral(
        "\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"NAME\", \"DESCRIPTION\", \"OID\", \"OTYPE\", \"ICON\"");
}

void CDAOTabObjectType::DB2Row(s_ObjectType& row, CRecordsetU& rs, int& column)
{
    // NAME and DESCRIPTION come before OID in the query, although s_ObjectType declares them after
    // OTYPE; the reads follow the query.
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.NAME = ReadText(rs, column);
    row.DESCRIPTION = ReadText(rs, column);
    row.OID = ReadNumber(rs, column);
    row.OTYPE = ReadInt(rs, column);
    row.ICON = ReadInt(rs, column);
}

CSegmentedText CDAOTabObjectType::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

int CDAOTabObjectType::Find(CExtDatabase&, std::int64_t oid, std::int64_t otype, s_ObjectType* out)
{
    // OTYPE is widened rather than `otype` narrowed: 4294967297 cut to 32 bits would be 1 and
    // match the wrong type, whereas here it matches nothing.
    return FindCachedRow(
        [&](const s_ObjectType& row) { return row.OID == oid && static_cast<std::int64_t>(row.OTYPE) == otype; }, out);
}
