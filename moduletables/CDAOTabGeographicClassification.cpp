// GEOGRAPHIC_CLASSIFICATION: columns, row reader, display value and the
// code lookups. The database paths bind the code as a parameter and use
// STARTING WITH, so that no character of a code acts as a wildcard and the
// rows are the ones the memory path finds (a case-sensitive prefix).
#include "moduletables/CDAOTabGeographicClassification.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabString.h"
#include "catalogue/RowReader.h"
#include "catalogue/WriteRow.h"

#include "core/db/CRecordsetU.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"

namespace {

// The columns Add writes (the table has no property columns).
class CRecordsetGeographicClassification : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("GEOGRAPHIC_CLASSIFICATION"); }
    // NAME and DESCRIPTION are exchanged as IDs, since they refer to rows of the string tables and
    // hold no text themselves; CODE and the telephone prefix are real texts.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_IDString(fx, "[NAME]", m_NAME);
        RFX_Text(fx, "[CODE]", m_CODE, 255);
        RFX_IDString(fx, "[DESCRIPTION]", m_DESCRIPTION);
        RFX_TextU(fx, "[INTERNATIONAL_TEL_PREFIX]", m_INTERNATIONAL_TEL_PREFIX, 255);
    }

    CIDString m_ID, m_REG_ID, m_NAME, m_DESCRIPTION;
    QString m_CODE, m_INTERNATIONAL_TEL_PREFIX;
};

} // namespace

using namespace zq::catalogue;
using zq::moduletables::QuotedColumns;

// The number of property columns comes from GetPropertyCount: with 2, ", PROPERTY_1, PROPERTY_2"
// goes in between REG_ID and INTERNATIONAL_TEL_PREFIX; with 0, nothing does. DB2Row reads by
// position and must follow the same count and order.
QString CDAOTabGeographicClassification::GetColumns() const
{
    QString columns = QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "NAME", "CODE", "DESCRIPTION", "REG_ID"});
    for (int i = 1; i <= GetPropertyCount(); ++i)
        columns += QStringLiteral(", PROPERTY_%1").arg(i);
    return columns + QStringLiteral(", INTERNATIONAL_TEL_PREFIX");
}

// Reads the leading columns one by one because REG_ID stands seventh here, after DESCRIPTION, and
// not fourth as in the account and file tables.
void CDAOTabGeographicClassification::DB2Row(s_GeographicClassification& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.NAME = ReadNumber(rs, column);
    row.CODE = ReadText(rs, column);
    row.DESCRIPTION = ReadNumber(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    // Property n of the column list lands in index n - 1. The second bound caps the read at seven
    // entries, so the count must not exceed 7 for this to stay in step with GetColumns.
    for (int i = 0; i < GetPropertyCount() && i < 7; ++i)
        row.PROPERTY[i] = ReadNumber(rs, column);
    row.INTERNATIONAL_TEL_PREFIX = ReadText(rs, column);
}

// Takes two lookups: the row by its ID, then the string record its NAME refers to. A row not
// found, a string table that is not registered, or a name that is missing or empty gives an empty
// text instead of an error.
CSegmentedText CDAOTabGeographicClassification::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t,
                                                                int)
{
    s_GeographicClassification row;
    if (!GetElement(db, id, row) || !m_tableList || !m_tableList->Exists(daoSTRING))
        return {};
    auto* strings = m_tableList->Get<CDAOTabString>(daoSTRING);
    if (!strings)
        return {};
    s_String name;
    if (!strings->GetElement(db, row.NAME, name) || name.NAME.isEmpty())
        return {};
    return CSegmentedText(name.NAME);  // the name in its original language
}

// The empty entry ends the list, which has no count; the array is static because its address is
// handed out.
const s_SearchColumn* CDAOTabGeographicClassification::GetSearchColumns() const
{
    static const s_SearchColumn columns[] = {{1, u"NAME", u"Name", 3},
                                             {2, u"CODE", u"Code", 1},
                                             {3, u"DESCRIPTION", u"Description", 4},
                                             {4, u"INTERNATIONAL_TEL_PREFIX", u"Tel. prefix", 1},
                                             {}};
    return columns;
}

// The 0 ends the list. Taken as the characters added per level, the lengths give codes of 2, 4, 6
// and 10 characters.
const int* CDAOTabGeographicClassification::GetLevelLengths() const
{
    static const int lengths[] = {2, 2, 2, 4, 0};
    return lengths;
}

// Common end of the database paths of Find, GetIDsByLevel and FindByPrefix, which do not throw on:
// the error is logged under the calling method's name and shown to the user.
void CDAOTabGeographicClassification::ReportError(const QString& source, const QString& text)
{
    zq::RootLog().LogSource(source, LogLevel::Error, u"%s", text);
    AppMessageBox(QStringLiteral("CDAOTabHierarchic::Find: ") + text, MB_OK);
}

// Gives the ID of the row with exactly this code, 0 when there is none, and -1 after a database
// error, so a caller has to test for more than 0 before using the result.
std::int64_t CDAOTabGeographicClassification::Find(CExtDatabase& db, const QString& code)
{
    if (InMemory()) {
        std::int64_t found = 0;
        ForEachCached([&](std::int64_t id, const s_GeographicClassification& row) {
            // In these callbacks true means go on to the next row and false means stop; the search
            // ends at the first match.
            if (row.CODE != code)
                return true;
            found = id;
            return false;
        });
        return found;
    }
    try {
        CExtIDArray ids;
        db.SQL(ids, QStringLiteral("SELECT ID FROM \"%1\" WHERE CODE = ?").arg(GetTableName()), true,
               {zq::db::QueryParam::Text(code)});
        // The statement has no ORDER BY, so if several rows had the same code, which one comes
        // first would be up to the database.
        return ids.empty() ? 0 : ids.front();
    } catch (const CDBException& e) {
        ReportError(QStringLiteral("CDAOTabGeographicClassification::Find"), e.m_strError);
        return -1;
    }
}

// Bit n of the mask selects level n: a mask of 6 (binary 110) takes levels 1 and 2, since 1 << 1
// is 2 and 1 << 2 is 4. The IDs are appended to `out`, which is not cleared first.
void CDAOTabGeographicClassification::GetIDsByLevel(CExtDatabase& db, int levelMask, CExtIDArray& out)
{
    const auto selected = [&](const QString& code) { return ((1 << GetLevel(code)) & levelMask) != 0; };
    if (InMemory()) {
        ForEachCached([&](std::int64_t id, const s_GeographicClassification& row) {
            if (selected(row.CODE))
                out.push_back(id);
            return true;
        });
        return;
    }
    try {
        CRecordsetU rs(&db);
        // Fetches the codes of the whole table, as the level is worked out from the code by
        // GetLevel and not stored in a column. CODE is selected before ID, and the reads below
        // depend on that.
        rs.Open(CRecordset::forwardOnly, QStringLiteral("SELECT CODE, ID FROM \"%1\"").arg(GetTableName()),
                CRecordset::readOnly);
        while (!rs.IsEOF()) {
            int column = 0;
            const QString code = ReadText(rs, column);
            const std::int64_t id = ReadNumber(rs, column);
            if (selected(code))
                out.push_back(id);
            // Has to run for skipped rows as well, or the loop would stay on the first row of an
            // unselected level.
            rs.MoveNext();
        }
        rs.Close();
    } catch (const CDBException& e) {
        ReportError(QStringLiteral("CDAOTabGeographicClassification::GetIDsByLevel"), e.m_strError);
    }
}

// Appends the IDs of codes that begin with `prefix`, an equal code included: "AB" finds "AB" and
// "AB01" but not "ab01".
void CDAOTabGeographicClassification::FindByPrefix(CExtDatabase& db, const QString& prefix, CExtIDArray& out)
{
    if (InMemory()) {
        ForEachCached([&](std::int64_t id, const s_GeographicClassification& row) {
            if (row.CODE.startsWith(prefix, Qt::CaseSensitive))
                out.push_back(id);
            return true;
        });
        return;
    }
    try {
        // Collected in a list of its own and appended afterwards, so a failed query leaves `out`
        // as it was.
        CExtIDArray ids;
        db.SQL(ids, QStringLiteral("SELECT ID FROM \"%1\" WHERE CODE STARTING WITH ?").arg(GetTableName()), true,
               {zq::db::QueryParam::Text(prefix)});
        out.insert(out.end(), ids.begin(), ids.end());
    } catch (const CDBException& e) {
        ReportError(QStringLiteral("CDAOTabGeographicClassification::FindByPrefix"), e.m_strError);
    }
}

// Runs as a sequence of callbacks inside WriteListedRow: saveStrings puts the texts in and sets
// their IDs in `row`, then fill copies those IDs into the record. A null `name` or `description`
// means that text is left alone and the ID in `row` is written as given.
int CDAOTabGeographicClassification::Add(CExtDatabase& db, s_GeographicClassification& row, std::int64_t language,
                                         const CMultiString* name, const CMultiString* description)
{
    const QString source = QStringLiteral("CDAOTabGeographicClassification::Add");
    // Kept because saveStrings can replace both IDs in the caller's row, and they must be put back
    // if the write fails.
    const std::int64_t givenName = row.NAME, givenDescription = row.DESCRIPTION;
    // The strings are written under the record, after its registration and
    // before the row that refers to them.
    const auto saveStrings = [&] {
        auto* strings = m_tableList ? m_tableList->Get<CDAOTabString>(daoSTRING) : nullptr;
        auto* longStrings = m_tableList ? m_tableList->Get<CDAOTabString>(daoSTRING2) : nullptr;
        // A string table is required only for a text that was passed; a call without texts works
        // with neither table. Throwing here, instead of returning, makes the whole write fail.
        if ((name && !strings) || (description && !longStrings)) {
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("No string table to save the texts in");
            throw e;
        }
        // Needs row.REG_ID to be set already, as the texts are saved under the record's
        // registration.
        if (name)
            strings->SaveMultiString(db, &row.NAME, row.REG_ID, name, source);
        if (description)
            longStrings->SaveMultiString(db, &row.DESCRIPTION, row.REG_ID, description, source);
    };
    // Holds `row` by reference, so it sees the string IDs saveStrings has stored there in the
    // meantime; a copy made here would write the old ones.
    const auto fill = [&row](CRecordsetGeographicClassification& rs) {
        rs.m_ID.SetInt64(row.ID);
        rs.m_REG_ID.SetInt64(row.REG_ID);
        rs.m_NAME.SetInt64(row.NAME);
        rs.m_CODE = row.CODE;
        rs.SetFieldNull(&rs.m_CODE, false);  // an empty code, not NULL
        // Marks the code as changed, so that it is part of the statement even when it is empty and
        // looks like an untouched field.
        rs.SetFieldDirty(&rs.m_CODE);
        rs.m_DESCRIPTION.SetInt64(row.DESCRIPTION);  // 0: the empty text, NULL
        rs.m_INTERNATIONAL_TEL_PREFIX = row.INTERNATIONAL_TEL_PREFIX;
    };
    int result = -1;
    try {
        result = WriteListedRow<CRecordsetGeographicClassification>(*this, m_tableList, db, source, row.ID, row.REG_ID,
                                                                    1, language, saveStrings, fill, &row.UPDATE_TIME);
    } catch (const CDBException&) {
        // The write ended in an exception: the row gets its old string IDs back, as the new ones
        // may refer to rows that will be rolled back, and the exception goes on to the caller.
        row.NAME = givenName;
        row.DESCRIPTION = givenDescription;
        throw;
    }
    if (result != 0) {
        // Rolled back: the string rows written in it are gone too.
        row.NAME = givenName;
        row.DESCRIPTION = givenDescription;
    }
    return result;
}

CSegmentedText CDAOTabGeographicClassification::GetPropertiesText(CExtDatabase& db,
                                                                  const s_GeographicClassification& row,
                                                                  std::int64_t language, const QString& separator)
{
    // CopyProperties takes a row it may change, and the one passed in is const; so it works on a
    // copy and `references` receives the property IDs.
    s_GeographicClassification copy = row;
    CExtIDArray references;
    CopyProperties(copy, references, 1);
    // No deliverable registers the property table (94): ask for it only when
    // there is something to show.
    if (references.empty() || !m_tableList)
        return {};
    auto* properties = m_tableList->GetBase(94);
    QString text;
    for (const std::int64_t reference : references)
        text += properties->GetDisplayValue(db, reference, language, 0).GetText() + separator;
    // Removes the separator left at the end, character by character: with ", " the text "A, B, "
    // becomes "A, B". As it tests for single characters of the separator, a comma or space that
    // ends the last value goes too, and trailing empty values vanish: "A, , " becomes "A". The
    // test for an empty text must come first, since back() needs a character.
    while (!text.isEmpty() && !separator.isEmpty() && separator.contains(text.back()))
        text.chop(1);
    return CSegmentedText(text);
}
