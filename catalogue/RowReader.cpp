// The column reading rules of the row readers.
#include "catalogue/RowReader.h"

#include "core/db/CDBVariant.h"
#include "core/db/CRecordsetU.h"

namespace zq::catalogue {

namespace {

// Delivers the column as a variant, whose kind tells the reader which member holds the value.
// Columns are taken by position, so a row reader must call these functions in the order of its
// SELECT list, one call per column; a call left out or doubled shifts the fields after it.
CDBVariant Fetch(CRecordsetU& rs, int& column)
{
    CDBVariant v;
    rs.GetFieldValue(static_cast<short>(column), v);
    ++column;
    return v;
}

} // namespace

std::int64_t ReadNumber(CRecordsetU& rs, int& column)
{
    return VariantToInt64(Fetch(rs, column));
}

std::int64_t ReadNumberText(CRecordsetU& rs, int& column)
{
    QString text;
    rs.GetFieldValue(static_cast<short>(column), text);
    ++column;
    return TextToInt64(text);
}

std::int32_t ReadInt(CRecordsetU& rs, int& column)
{
    const CDBVariant v = Fetch(rs, column);
    switch (v.m_kind) {
    case CDBVariant::Kind::Short: return v.m_iVal;
    case CDBVariant::Kind::Long: return v.m_lVal;
    // Text is not parsed here: a number that arrives as "12" gives 0. ReadIntFromText is the
    // reader for such a column.
    default: return 0;
    }
}

std::int32_t ReadIntFromText(CRecordsetU& rs, int& column)
{
    const CDBVariant v = Fetch(rs, column);
    if (v.m_kind != CDBVariant::Kind::String)
        return 0;
    // Parsed as 64 bits, then cut to the low 32: "4294967297" gives 1.
    return static_cast<std::int32_t>(TextToInt64(v.m_strVal));
}

CTimestamp ReadTime(CRecordsetU& rs, int& column)
{
    const CDBVariant v = Fetch(rs, column);
    if (v.m_kind != CDBVariant::Kind::Date)
        return {};
    const SQL_TIMESTAMP_STRUCT& d = v.m_date;
    // The fraction is passed on in the unit of the ODBC struct, billionths of a second.
    return CTimestamp(d.year, d.month, d.day, d.hour, d.minute, d.second, d.fraction);
}

QString ReadText(CRecordsetU& rs, int& column)
{
    const CDBVariant v = Fetch(rs, column);
    return v.m_kind == CDBVariant::Kind::String ? v.m_strVal : QString();
}

QString ReadTextDelivered(CRecordsetU& rs, int& column)
{
    QString text;
    rs.GetFieldValue(static_cast<short>(column), text);
    ++column;
    return text;
}

bool ReadFlag(CRecordsetU& rs, int& column)
{
    const CDBVariant v = Fetch(rs, column);
    switch (v.m_kind) {
    case CDBVariant::Kind::Null: return false;
    case CDBVariant::Kind::Bool: return v.m_boolVal;
    case CDBVariant::Kind::UChar: return static_cast<std::int16_t>(v.m_chVal) > 0;
    case CDBVariant::Kind::Short: return v.m_iVal > 0;
    // Cut to 16 bits before the test: 65536 becomes 0 and 32768 becomes -32768, so both give
    // false.
    case CDBVariant::Kind::Long: return static_cast<std::int16_t>(v.m_lVal) > 0;
    case CDBVariant::Kind::String: return static_cast<std::int16_t>(TextToInt64(v.m_strVal)) > 0;
    default: return false;
    }
}

int ReadBoolValue(CRecordsetU& rs, int& column)
{
    const CDBVariant v = Fetch(rs, column);
    switch (v.m_kind) {
    case CDBVariant::Kind::Bool: return v.m_boolVal ? 1 : 0;
    case CDBVariant::Kind::Short: return v.m_iVal > 0 ? 1 : 0;
    case CDBVariant::Kind::Long: return v.m_lVal > 0 ? 1 : 0;
    // The parsed number is returned as it is, not reduced to 0 or 1: the text "5" gives 5, while a
    // short 5 gives 1.
    case CDBVariant::Kind::String: return static_cast<int>(TextToInt64(v.m_strVal));
    default: return 0;
    }
}

void ReadTextList(CRecordsetU& rs, int& column, CExtStringArray& out)
{
    // Emptied first, so a NULL column does not leave the items of the previous row.
    out.RemoveAll();
    const QString text = ReadText(rs, column);
    if (!text.isEmpty())
        String2List(text, out, QStringLiteral(";"), false, false);
}

bool IsPlainTableName(const QString& name)
{
    if (name.isEmpty() || name.size() > 63)
        return false;
    // The ranges are compared by hand to admit ASCII alone; QChar::isLetter would also accept
    // letters such as "Ä".
    for (QChar c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}

} // namespace zq::catalogue
