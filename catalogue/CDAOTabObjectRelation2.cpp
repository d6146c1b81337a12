// OBJECT_RELATION, OBJECT_RELATION_ALLOW and OBJECT_RELATION2: row readers,
// link finds and the link write.
#include "catalogue/CDAOTabObjectRelation2.h"

#include "catalogue/RowReader.h"
#include "catalogue/WriteRow.h"

using namespace zq::catalogue;

namespace {

// Reads rows of three relation tables, looks links up from either end and writes a link through a
// recordset. Reads go through ReadWhere or ReadFirstWhere with a condition text, and DB2Row then
// takes the columns one after another through the shared `column` counter, in the order GetColumns
// lists them. Changing one of that pair without the other puts values into the wrong fields.
// Writing goes the other way, from the row struct into CRecordsetObjectRelation2. The finds log a
// database error under their own name and throw it on, so a count returned to the caller means
// that the read went through.
class CRecordsetObjectRelation2 : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("OBJECT_RELATION2"); }
    // Names the columns a write can carry. CREATE_TIME and UPDATE_TIME are not among them, though
    // DB2Row reads both, so a write through this recordset gives them no value.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_IDString(fx, "[LINK_REG_ID]", m_LINK_REG_ID);
        RFX_IDString(fx, "[REL_INDEX]", m_REL_INDEX);
        RFX_Timestamp(fx, "[DATE]", m_DATE);
        RFX_Long(fx, "[SET0]", m_SET0);
        RFX_TextU(fx, "[TEXT]", m_TEXT, 255);
    }

    // IDs are held as ID strings here and as 64-bit numbers in s_ObjectRelation2; Add converts
    // them with SetInt64.
    CIDString m_ID, m_REG_ID, m_LINK_REG_ID, m_REL_INDEX;
    CTimestamp m_DATE;
    std::int32_t m_SET0 = 0;
    QString m_TEXT;
};

} // namespace

// ---- OBJECT_RELATION -------------------------------------------------------

QString CDAOTabObjectRelation::GetColumns() const
{
    // UNIQUE is a reserved word in SQL and has to stay in quotes to be taken as a column name.
    return QStringLiteral("ID, CREATE_TIME, UPDATE_TIME, NOTE, \"UNIQUE\", ICON, NAME");
}

void CDAOTabObjectRelation::DB2Row(s_ObjectRelation& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.NOTE = ReadText(rs, column);
    row.UNIQUE = ReadBoolValue(rs, column);
    row.ICON = ReadInt(rs, column);
    row.NAME = ReadText(rs, column);
}

// Language and mode play no part: the stored NAME is shown as it is.
CSegmentedText CDAOTabObjectRelation::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

// ---- OBJECT_RELATION_ALLOW -------------------------------------------------

QString CDAOTabObjectRelationAllow::GetColumns() const
{
    return QStringLiteral("ID, CREATE_TIME, UPDATE_TIME, OID, OTYPE, LINK_OID, LINK_OTYPE, REL_INDEX");
}

void CDAOTabObjectRelationAllow::DB2Row(s_ObjectRelationAllow& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.OID = ReadNumber(rs, column);
    row.OTYPE = ReadInt(rs, column);
    row.LINK_OID = ReadNumber(rs, column);
    row.LINK_OTYPE = ReadInt(rs, column);
    row.REL_INDEX = ReadNumber(rs, column);
}

// Appends to `out` without clearing it and returns the size of the whole array. With 2 rows
// already in it and 3 matches the result is 5, so pass an empty array to get the number of
// matches.
int CDAOTabObjectRelationAllow::Find(CExtDatabase& db, std::int64_t relIndex, CObjectRelationAllowArray& out)
{
    try {
        ReadWhere(db, QStringLiteral("REL_INDEX = %1").arg(relIndex), [&](const s_ObjectRelationAllow& row) {
            out.push_back(row);
            return true;
        }, {}, 5);
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDAOTabObjectRelationAllow::Find"), LogLevel::Error, u"%s", e.m_strError);
        // A bare throw passes on the same exception object, with its type and error text kept.
        throw;
    }
    return out.GetSize();
}

bool CDAOTabObjectRelationAllow::Exists(CExtDatabase& db, std::int64_t oid, std::int32_t otype, std::int64_t relIndex,
                                        std::int64_t linkOid, std::int32_t linkOtype)
{
    using zq::db::QueryParam;
    try {
        // The values are bound in the order of the question marks, with REL_INDEX in third place
        // before the link's two values. The table name is put in as text because SQL takes no
        // parameter there.
        const QString id = db.SQL2String(
            QStringLiteral("SELECT ID FROM %1 WHERE OID = ? AND OTYPE = ? AND REL_INDEX = ? AND LINK_OID = ? "
                           "AND LINK_OTYPE = ?").arg(GetTableName()),
            true,
            {QueryParam::Int64(oid), QueryParam::Int64(otype), QueryParam::Int64(relIndex), QueryParam::Int64(linkOid),
             QueryParam::Int64(linkOtype)});
        // The ID is fetched as text only to see whether there is one: an empty or blank result
        // counts as not allowed.
        return !id.trimmed().isEmpty();
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDAOTabObjectRelationAllow::Exists"), LogLevel::Error, u"%s", e.m_strError);
        throw;
    }
}

// ---- OBJECT_RELATION2 ------------------------------------------------------

QString CDAOTabObjectRelation2::GetColumns() const
{
    // DATE is quoted for being a reserved word; the position of each name here decides which read
    // in DB2Row receives it.
    return QStringLiteral("ID, CREATE_TIME, UPDATE_TIME, REG_ID, LINK_REG_ID, REL_INDEX, \"DATE\", SET0, TEXT");
}

void CDAOTabObjectRelation2::DB2Row(s_ObjectRelation2& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.LINK_REG_ID = ReadNumber(rs, column);
    row.REL_INDEX = ReadNumber(rs, column);
    row.DATE = ReadTime(rs, column);
    row.SET0 = ReadInt(rs, column);
    row.TEXT = ReadText(rs, column);
}

// `row` is dereferenced at once for its ID, so it must not be null. The lambda holds the pointer
// and not a copy, and fills the recordset from it when WriteRow calls it.
int CDAOTabObjectRelation2::Add(CExtDatabase& db, s_ObjectRelation2* row)
{
    return WriteRow<CRecordsetObjectRelation2>(*this, db, QStringLiteral("CDAOTabObjectRelation2::Add"), row->ID,
                                               [row](CRecordsetObjectRelation2& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_REG_ID.SetInt64(row->REG_ID);
        rs.m_LINK_REG_ID.SetInt64(row->LINK_REG_ID);
        rs.m_REL_INDEX.SetInt64(row->REL_INDEX);
        rs.m_DATE = row->DATE;
        rs.m_SET0 = row->SET0;
        rs.m_TEXT = row->TEXT;
    });
}

// Serves both FindAdd and FindLink, which differ only in the condition and in the name logged. The
// result is the size of the whole array, rows from before the call included.
int CDAOTabObjectRelation2::ReadList(CExtDatabase& db, const QString& condition, const char16_t* source,
                                     CObjectRelation2Array& out)
{
    try {
        ReadWhere(db, condition, [&](const s_ObjectRelation2& row) {
            out.push_back(row);
            return true;
        }, {}, 25);
    } catch (const CDBException& e) {
        // `source` is read up to its terminating zero, so it must be a terminated text such as the
        // literals passed below.
        zq::RootLog().LogSource(QString::fromUtf16(source), LogLevel::Error, u"%s", e.m_strError);
        throw;
    }
    return out.GetSize();
}

int CDAOTabObjectRelation2::FindAdd(CExtDatabase& db, std::int64_t regID, std::int64_t relIndex,
                                    CObjectRelation2Array& out)
{
    // For regID 7 and relIndex 3 the condition becomes REG_ID = 7 AND REL_INDEX = 3. Both values
    // are integers and need no quoting.
    return ReadList(db, QStringLiteral("REG_ID = %1 AND REL_INDEX = %2").arg(regID).arg(relIndex),
                    u"CDAOTabObjectRelation2::FindAdd", out);
}

// Follows the links backwards: the given record is the target, and the rows found name the sources
// in REG_ID.
int CDAOTabObjectRelation2::FindLink(CExtDatabase& db, std::int64_t linkRegID, std::int64_t relIndex,
                                     CObjectRelation2Array& out)
{
    return ReadList(db, QStringLiteral("LINK_REG_ID = %1 AND REL_INDEX = %2").arg(linkRegID).arg(relIndex),
                    u"CDAOTabObjectRelation2::FindLink", out);
}

// Appends the target of each link found, but returns the number of links of this call, unlike
// FindAdd. With 2 IDs already in `out` and 3 links found it returns 3 while `out` holds 5.
int CDAOTabObjectRelation2::FindAddIDs(CExtDatabase& db, std::int64_t regID, std::int64_t relIndex, CExtIDArray& out)
{
    // A local array keeps the count to this call alone, and leaves `out` untouched when the read
    // throws.
    CObjectRelation2Array links;
    FindAdd(db, regID, relIndex, links);
    for (const auto& l : links)
        out.push_back(l.LINK_REG_ID);
    return links.GetSize();
}

// The counterpart of FindAddIDs for the other end: it collects the sources and counts in the same
// way.
int CDAOTabObjectRelation2::FindLinkIDs(CExtDatabase& db, std::int64_t linkRegID, std::int64_t relIndex,
                                        CExtIDArray& out)
{
    CObjectRelation2Array links;
    FindLink(db, linkRegID, relIndex, links);
    for (const auto& l : links)
        out.push_back(l.REG_ID);
    return links.GetSize();
}

// Gives 1 when a row matches all three values and 0 when none does. `out` must not be null, and
// the result has to be checked before its content is used.
int CDAOTabObjectRelation2::Find(CExtDatabase& db, std::int64_t regID, std::int64_t linkRegID, std::int64_t relIndex,
                                 s_ObjectRelation2* out)
{
    try {
        return ReadFirstWhere(db,
                              QStringLiteral("REG_ID = %1 AND LINK_REG_ID = %2 AND REL_INDEX = %3")
                                  .arg(regID).arg(linkRegID).arg(relIndex),
                              *out) ? 1 : 0;
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDAOTabObjectRelation2::Find"), LogLevel::Error, u"%s", e.m_strError);
        throw;
    }
}
