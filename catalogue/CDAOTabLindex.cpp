// SPECIALS, LINDEX, LINDEX_ELEM and COMMON: row readers, display values, the
// index-list look-ups and COMMON's stored list forms.
#include "catalogue/CDAOTabLindex.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabString.h"
#include "catalogue/RowReader.h"

#include <algorithm>

using namespace zq::catalogue;

// ---- SPECIALS ----------------------------------------------------------------

QString CTabSpecials::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"NAME\", \"DESCRIPTION\"");
}

// NAME and DESCRIPTION are read as numbers because the texts themselves are kept in STRING; the
// reads follow the order of GetColumns.
void CTabSpecials::DB2Row(s_Specials& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.NAME = ReadNumber(rs, column);
    row.DESCRIPTION = ReadNumber(rs, column);
}

CSegmentedText CTabSpecials::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode)
{
    s_Specials row;
    // An ID without a row ends here with an empty display value, so STRING is not asked for a
    // name.
    if (!GetElement(db, id, row))
        return {};
    // The text comes from the STRING table, which picks it by `language` and `mode`. The result of
    // GetBase is used at once, so the table list must be able to serve daoSTRING.
    return m_tableList->GetBase(daoSTRING)->GetDisplayValue(db, row.NAME, language, mode);
}

// ---- LINDEX ------------------------------------------------------------------

QString CDAOTabLindex::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"LINDEX\", \"NAME\", \"CODING\"");
}

void CDAOTabLindex::DB2Row(s_Lindex& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.LINDEX = ReadInt(rs, column);
    row.NAME = ReadText(rs, column);
    row.CODING = ReadInt(rs, column);
}

CSegmentedText CDAOTabLindex::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

// Turns a list number into the ID of its LINDEX row. The two differ: list number 12 may sit in the
// row with ID 5001, and it is 5001 that LINDEX_ELEM.LINDEX refers to.
std::int64_t CDAOTabLindex::FindByNumber(CExtDatabase& db, std::int32_t number)
{
    return FindFirst(db, [&](const s_Lindex& row) { return row.LINDEX == number; });
}

std::int32_t CDAOTabLindex::GetCoding(CExtDatabase& db, std::int32_t number)
{
    // Two steps, number to ID and ID to row, because Get only knows IDs.
    return Get(db, FindByNumber(db, number)).CODING;
}

// Takes the list number, resolves it to the row ID and appends the list's elements to `out` in
// ascending VALUE. Entries already in `out` stay in front and are not sorted in.
void CDAOTabLindex::FillSelectRows(CExtDatabase& db, std::int32_t number, QList<s_SelectRow>& out)
{
    const std::int64_t id = FindByNumber(db, number);
    CLindexElemArray elements;
    // If the list does not serve LINDEX_ELEM, `elements` stays empty and nothing is appended.
    if (auto* elems = m_tableList->Get<CDAOTabLindexElem>(daoLINDEX_ELEM))
        elems->FindByLindex(db, id, elements);
    // Stable: elements with the same VALUE keep the order they were found in.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const s_LindexElem& a, const s_LindexElem& b) { return a.VALUE < b.VALUE; });
    // The row is identified by VALUE, not by the element's own ID, so a selection made from it
    // yields the value that Find and GetName expect.
    for (const auto& e : elements)
        out.append(s_SelectRow(static_cast<std::int64_t>(e.VALUE), e.NAME, 0, 0, 0, 0xFFFFFF));
}

// ---- LINDEX_ELEM -------------------------------------------------------------

QString CDAOTabLindexElem::GetColumns() const
{
    return QStringLiteral(
        "\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"NAME\", \"VALUE\", \"LINDEX\", \"NOTE\"");
}

void CDAOTabLindexElem::DB2Row(s_LindexElem& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.NAME = ReadText(rs, column);
    row.VALUE = ReadInt(rs, column);
    // Read as a 64-bit ID, unlike s_Lindex::LINDEX, which is a 32-bit list number despite the same
    // column name.
    row.LINDEX = ReadNumber(rs, column);
    row.NOTE = ReadText(rs, column);
}

CSegmentedText CDAOTabLindexElem::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

// `lindex` is the ID of the LINDEX row, so a list number has to go through FindByNumber first.
// Gives 1 when the element was found, 0 when not and -1 after a database error, which is logged
// and not passed on.
int CDAOTabLindexElem::Find(CExtDatabase& db, std::int64_t lindex, std::int32_t value, s_LindexElem* out)
{
    if (GetCacheType() == CacheAll)
        return FindCachedRow([&](const s_LindexElem& row) { return row.LINDEX == lindex && row.VALUE == value; },
                             out);
    try {
        // VALUE is a reserved word on Firebird: quoted.
        return ReadFirstWhere(db, QStringLiteral("LINDEX = %1 AND \"VALUE\" = %2").arg(lindex).arg(value), *out) ? 1 : 0;
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDAOTabLindexElem::Find"), LogLevel::Error, u"%s", e.m_strError);
        return -1;
    }
}

bool CDAOTabLindexElem::FindByLindex(CExtDatabase& db, std::int64_t lindex, CLindexElemArray& out)
{
    WalkRows(db, [&](std::int64_t, const s_LindexElem& row) {
        if (row.LINDEX == lindex)
            out.push_back(row);
        return true;
    });
    // Counts earlier entries of `out` too, as the walk only appends; start with an empty array if
    // the answer is to mean that the list has elements.
    return !out.empty();
}

CSegmentedText CDAOTabLindexElem::GetName(CExtDatabase& db, std::int64_t lindex, std::int32_t value)
{
    s_LindexElem element;
    // The status is not looked at: `element` starts with an empty NAME, and this is what gets
    // displayed when Find does not fill it in.
    Find(db, lindex, value, &element);
    return PlainDisplay(element.NAME);
}

// ---- COMMON ------------------------------------------------------------------

QString CDAOTabCommon::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"NAME\", \"TEXT\", \"DATABASES\", "
                          "\"RECURSIVE\", \"WHAT\", \"SET0\", \"LANGUAGES\"");
}

void CDAOTabCommon::DB2Row(s_Common& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.NAME = ReadText(rs, column);
    row.TEXT = ReadText(rs, column);
    {
        // The list is stored as one text, so "3;17" becomes the two entries 3 and 17. An empty
        // text skips the parsing and leaves the list empty.
        const QString text = ReadText(rs, column);
        CExtIDArray numbers;
        if (!text.isEmpty())
            String2List(text, numbers, QStringLiteral(";"), false, false);
        // `row` may have been filled before, and without this the old numbers would stay in front
        // of the new ones.
        row.DATABASES.RemoveAll();
        for (const std::int64_t n : numbers)
            row.DATABASES.push_back(static_cast<std::int32_t>(n));
    }
    row.RECURSIVE = ReadInt(rs, column);
    {
        QString text = ReadText(rs, column);
        // Needed because ConvertWhat only adds to the array and compares new pairs with those
        // already there.
        row.WHAT.RemoveAll();
        ConvertWhat(text, row.WHAT, 1);
    }
    row.SET0 = ReadInt(rs, column);
    // Read last because the column comes last in GetColumns, although the struct has LANGUAGES
    // right after DATABASES.
    ReadTextList(rs, column, row.LANGUAGES);
}

CSegmentedText CDAOTabCommon::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    // Shows TEXT, not NAME.
    return PlainDisplay(Get(db, id).TEXT);
}

// Converts between the stored text and the list of ID/value pairs; `direction` decides which
// argument is input and which is output. Any `direction` other than 1 writes the text.
void CDAOTabCommon::ConvertWhat(QString& text, CCommonWhatArray& what, int direction)
{
    if (direction == 1) {
        // Values may be 0: only IDs must not be; pairs are taken as written.
        CExtStringArray items;
        if (!text.isEmpty())
            String2StringList(text, QStringLiteral(";"), items);
        CExtIDArray numbers;
        // Blank items are dropped before pairing, so "5;;1" still reads as ID 5 with value 1 and
        // the pairs do not slip.
        for (const QString& item : items)
            if (!item.trimmed().isEmpty())
                numbers.push_back(TextToInt64(item));
        // Takes two numbers at a time and ignores a last one without a partner. "5;1;5;1;7;0;9"
        // gives {5,1} and {7,0}: the second 5;1 is a duplicate and the 9 stands alone. Testing i +
        // 1 also keeps the loop from running on an empty list.
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
            const std::int64_t id = numbers[i];
            const auto value = static_cast<std::int32_t>(numbers[i + 1]);
            if (FindWhatEntry(id, value, what) < 0)
                what.push_back({id, value});
        }
        return;
    }
    CExtIDArray numbers;
    // Flattens each pair to ID, then value, the order in which direction 1 reads them back: {5,1}
    // and {7,0} become 5, 1, 7, 0.
    for (const auto& w : what) {
        numbers.push_back(w.ID);
        numbers.push_back(static_cast<std::int64_t>(w.value));
    }
    text.clear();
    IDList2String(text, numbers, QStringLiteral(";"));
}

int FindWhatEntry(std::int64_t id, std::int32_t value, const CCommonWhatArray& what)
{
    // Both fields must agree, so {5,1} and {5,2} are different entries and one ID can occur with
    // several values. Index 0 is a hit, so callers have to test for a negative result.
    for (std::size_t i = 0; i < what.size(); ++i)
        if (what[i].ID == id && what[i].value == value)
            return static_cast<int>(i);
    return -1;
}
