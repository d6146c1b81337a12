// Values reach the database and come back exactly, or are refused before
// anything is written: 64-bit numbers in every read mode, texts of their
// column's full length in every encoded column of the schema, and texts a
// plain column cannot hold.
#include "DbTestFixture.h"

#include <QStringList>

#include <cstdint>
#include <limits>
#include <string>

namespace zq::dbtest {
namespace {

using ExactValues = DbTest;

// The ID and one text column of any table, written with the member's
// default maximum: what is written follows the column, not the member.
class OneTextSet : public CRecordsetU {
public:
    // The column name is put in brackets, so E250 becomes "[E250]", the form the field exchange is
    // given for [ID] as well.
    OneTextSet(CDatabase* db, const QString& table, const QString& column)
        : CRecordsetU(db), m_table(table), m_column(("[" + column + "]").toLatin1()) {}
    CIDString m_ID;
    QString m_TEXT;
    QString GetTableName() override { return m_table; }
    // Used in both directions: Init fills the two members from the row and Update writes them to
    // it.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_TextU(fx, m_column.constData(), m_TEXT);
    }

private:
    QString m_table;
    // Kept as a member because DoFieldExchange passes out a pointer into it; a temporary would be
    // gone once the call returned.
    QByteArray m_column;
};

// The text of one column of one row, read in single-row and in rowset mode
// (both must agree).
QString ReadBack(CExtDatabase& db, const QString& table, const QString& column, std::int64_t id)
{
    // Names are quoted because the schema may use reserved words, as T_OPTION does with "VALUE".
    const QString sql = QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE ID = %3").arg(column, table).arg(id);
    QString single, rowset;
    {
        CRecordsetU rs(&db);
        rs.Open(CRecordset::useDefaultType, sql);
        // Without a row the text stays empty, so callers cannot tell a missing row from an empty
        // value by the result alone.
        if (!rs.IsEOF())
            rs.GetFieldValue(0, single);
    }
    {
        CRecordsetU rs(&db);
        // The size goes in before Open, and useMultiRowFetch is what makes Open read in rowsets at
        // all.
        rs.SetRowsetSize(10);
        rs.Open(CRecordset::useDefaultType, sql, CRecordset::useMultiRowFetch);
        if (!rs.IsEOF())
            rs.GetFieldValue(0, rowset);
    }
    // An EXPECT and not an ASSERT, because an ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(single, rowset) << table.toStdString() << "." << column.toStdString();
    return single;
}

TEST_F(ExactValues, SixtyFourBitNumbersReadExactlyInEveryMode)
{
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: a detour through
    // double would give 9007199254740992. The two limits catch a lost sign or an overflow.
    const std::int64_t values[] = {
        9007199254740993LL,  -9007199254740993LL, 1234567890123456789LL,
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(), 0, 1, -1,
    };
    auto s = s_scratch->attach();
    std::int64_t id = 9100;
    for (const std::int64_t v : values)
        s.execute("INSERT INTO T_KINDS (ID, REF_ID) VALUES (" + std::to_string(++id) + ", " + std::to_string(v) + ")");
    // The eight rows get the IDs 9101 to 9108. Sorting by ID makes row i match values[i], and the
    // range keeps out the 93xx rows of another test in the same database.
    const QString sql = QStringLiteral("SELECT REF_ID, ID FROM T_KINDS WHERE ID > 9100 AND ID <= 9200 ORDER BY ID");

    struct Mode {
        const char* name;
        unsigned options;
        // Eight rows in rowsets of 3 come as 3, 3 and 2, which tests the step from one rowset to
        // the next and a part-filled last one; 200 takes them all at once.
        SQLULEN rowset;
    } modes[] = {{"single row", CRecordset::none, 1}, {"rowset of 3", CRecordset::useMultiRowFetch, 3},
                 {"rowset of 200", CRecordset::useMultiRowFetch, 200}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        CRecordsetU rs(db.get());
        rs.SetRowsetSize(m.rowset);
        rs.Open(CRecordset::useDefaultType, sql, m.options);
        std::size_t i = 0;
        // The bound on i keeps values[i] inside the array should the query return too many rows.
        for (; !rs.IsEOF() && i < std::size(values); ++i, rs.MoveNext()) {
            // A column is read once per row (the single-row mode reads it from the driver).
            CDBVariant v;
            rs.GetFieldValue(0, v);
            EXPECT_EQ(zq::db::VariantToInt64(v), values[i]) << v.m_strVal.toStdString();
            // The value must arrive as text, since digits in a string cannot be rounded. The kind
            // is asserted before m_strVal is compared.
            ASSERT_EQ(v.m_kind, CDBVariant::Kind::String);
            EXPECT_EQ(v.m_strVal, QString::number(values[i]));
        }
        // Fails when a mode stops early, which the checks inside the loop would not notice.
        EXPECT_EQ(i, std::size(values));
    }
    // The scalar queries: one value, a list (read in rowsets), pairs.
    CExtIDArray list;
    // The list takes the first column, REF_ID; the pairs take REF_ID and ID, in the order of the
    // SELECT.
    ASSERT_TRUE(db->SQL(list, sql, true));
    CIDPairArray pairs;
    ASSERT_TRUE(db->SQL(pairs, sql, true));
    // Asserted because the loop below indexes both containers by the size of values.
    ASSERT_EQ(list.size(), std::size(values));
    ASSERT_EQ(pairs.size(), std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(list[i], values[i]);
        EXPECT_EQ(pairs[i].first, values[i]);
        EXPECT_EQ(db->SQL(QStringLiteral("SELECT REF_ID FROM T_KINDS WHERE ID = %1").arg(9101 + int(i)), true), values[i]);
    }
}

TEST_F(ExactValues, NineteenDigitIDsAreWrittenAndFoundExactly)
{
    for (const std::int64_t id : {9007199254740993LL, 9223372036854775807LL, 1000000000000000001LL}) {
        SCOPED_TRACE(id);
        {
            OneTextSet rs(db.get(), QStringLiteral("T_KINDS"), QStringLiteral("NAME"));
            rs.Init(id);
            // The ID must be free, or AddNew would run into the primary key.
            ASSERT_TRUE(rs.IsEOF());
            rs.AddNew();
            rs.m_ID.SetInt64(id);
            rs.m_TEXT = QStringLiteral("n");
            ASSERT_TRUE(rs.Update());
        }
        // The ID is looked up twice by different routes: here as a bound 64-bit parameter, below
        // as digits in the statement text.
        EXPECT_EQ(db->SQL(QStringLiteral("SELECT ID FROM T_KINDS WHERE ID = ?"), true, {zq::db::QueryParam::Int64(id)}), id);
        CExtIDArray ids;
        db->SQL(ids, QStringLiteral("SELECT ID FROM T_KINDS WHERE NAME = 'n' AND ID = %1").arg(id), true);
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(ids[0], id);
        // A fresh recordset, so that the ID compared comes from the database and not from the
        // member set before the write.
        OneTextSet again(db.get(), QStringLiteral("T_KINDS"), QStringLiteral("NAME"));
        again.Init(id);
        ASSERT_FALSE(again.IsEOF());
        EXPECT_EQ(again.m_ID, QString::number(id));
    }
}

TEST_F(ExactValues, EveryEncodedColumnOfTheSchemaTakesItsFullLengthAndRefusesMore)
{
    auto s = s_scratch->attach();
    // Each result is one text, "TABLE COLUMN LENGTH", taken apart again below; TRIM removes the
    // padding of catalogue names, which would upset the split. Field types 14 and 37 are CHAR and
    // VARCHAR. The three lengths pick out the encoded columns, so a plain VARCHAR(255) such as
    // T_KINDS.NAME is not taken, and views and system columns are left out.
    const auto found = s.queryColumn(
        "SELECT TRIM(rf.RDB$RELATION_NAME) || ' ' || TRIM(rf.RDB$FIELD_NAME) || ' ' || f.RDB$CHARACTER_LENGTH"
        " FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
        " JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME"
        " WHERE f.RDB$FIELD_TYPE IN (14, 37) AND f.RDB$CHARACTER_LENGTH IN (250, 2050, 20050)"
        " AND r.RDB$VIEW_BLR IS NULL AND COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    ASSERT_GE(found.size(), 13u); // the schema's encoded columns (and the test tables')
    // Plain letters, two-byte letters, a code unit with a zero low byte, CJK.
    const char16_t kinds[] = {u'a', u'\u0159', u'\u0100', u'\u4E2D'};
    for (const std::string& f : found) {
        const QStringList parts = QString::fromStdString(f).split(u' ');
        const QString table = parts[0], column = parts[1];
        // An encoded column spends two stored characters on each UTF-16 unit, so VARCHAR(250)
        // holds 125 and VARCHAR(20050) holds 10025.
        const int characters = parts[2].toInt() / 2;
        for (const char16_t kind : kinds) {
            SCOPED_TRACE(testing::Message() << f << " U+" << std::hex << int(kind));
            const QString full(characters, QChar(kind));
            // A new ID for each column and letter, so that every round starts without a row.
            const std::int64_t id = db->GenerateID(table);
            {
                OneTextSet rs(db.get(), table, column);
                rs.Init(id);
                rs.AddNew();
                rs.m_ID.SetInt64(id);
                rs.m_TEXT = full;
                ASSERT_TRUE(rs.Update());
            }
            EXPECT_EQ(ReadBack(*db, table, column, id), full);

            // One character more is refused, naming the column; the row keeps its text.
            OneTextSet rs(db.get(), table, column);
            rs.Init(id);
            ASSERT_FALSE(rs.IsEOF());
            EXPECT_EQ(rs.m_TEXT, full);
            rs.Edit();
            // One unit over the limit: 126 for a column of 250.
            rs.m_TEXT = full + QChar(kind);
            try {
                rs.Update();
                ADD_FAILURE() << "accepted";
            } catch (const CDBException& e) {
                EXPECT_TRUE(e.m_strError.contains(column)) << e.m_strError.toStdString();
                EXPECT_TRUE(e.m_strError.contains(QStringLiteral("too long"))) << e.m_strError.toStdString();
                // "truncation" would be the server's wording. Its absence shows that the program
                // refused the text itself, before sending it.
                EXPECT_FALSE(e.m_strError.contains(QStringLiteral("truncation"))) << e.m_strError.toStdString();
            }
            rs.Close();
            EXPECT_EQ(ReadBack(*db, table, column, id), full);
        }
    }
}

TEST_F(ExactValues, PlainColumnRefusesCharactersItCannotHold)
{
    // The accepted text has characters such as € and —, which Latin-1 lacks and Windows-1252 has.
    // The refused ones hold ř, Greek letters and an emoji, which is a surrogate pair in UTF-16.
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"Dvořák", false},       {"Ελλάδα", false}, {"emoji \xF0\x9F\x98\x80", false},
        {"Müller € ‚x‘ — ÿ", true}, {"", true},
    };
    std::int64_t id = 9300;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        ++id;
        // The insert comes first. The DELETE at the end of each pass frees the ID, so the update
        // pass can put in its own row.
        for (bool insert : {true, false}) {
            SCOPED_TRACE(insert ? "insert" : "update");
            // Plain SQL creates the row, so the recordset's Update is tested purely as a change of
            // an existing row.
            if (!insert)
                db->ExecuteSQL(QStringLiteral("INSERT INTO T_KINDS (ID, NAME) VALUES (%1, 'before')").arg(id));
            OneTextSet rs(db.get(), QStringLiteral("T_KINDS"), QStringLiteral("NAME"));
            rs.Init(id);
            if (insert) {
                rs.AddNew();
                rs.m_ID.SetInt64(id);
            } else {
                rs.Edit();
            }
            rs.m_TEXT = text;
            if (c.accepted) {
                EXPECT_TRUE(rs.Update());
                rs.Close();
                EXPECT_EQ(ReadBack(*db, QStringLiteral("T_KINDS"), QStringLiteral("NAME"), id), text);
            } else {
                try {
                    rs.Update();
                    ADD_FAILURE() << "accepted";
                } catch (const CDBException& e) {
                    EXPECT_TRUE(e.m_strError.startsWith(QStringLiteral("The text for column NAME holds '")))
                        << e.m_strError.toStdString();
                }
                rs.Close();
                const std::int64_t rows =
                    db->SQL(QStringLiteral("SELECT COUNT(*) FROM T_KINDS WHERE ID = %1").arg(id), true);
                // A refused insert must leave no row, and a refused update must leave the one row
                // there was, with its old text.
                EXPECT_EQ(rows, insert ? 0 : 1);
                if (!insert) {
                    EXPECT_EQ(ReadBack(*db, QStringLiteral("T_KINDS"), QStringLiteral("NAME"), id), "before");
                }
            }
            db->ExecuteSQL(QStringLiteral("DELETE FROM T_KINDS WHERE ID = %1").arg(id));
        }
    }
    // Encoded columns take every character.
    OneTextSet rs(db.get(), QStringLiteral("T_KINDS"), QStringLiteral("E250"));
    // 9399 lies beyond the IDs 9301 to 9305 used above. The set knows just ID and E250, so NAME is
    // left unset in this row.
    rs.Init(9399);
    rs.AddNew();
    rs.m_ID = "9399";
    rs.m_TEXT = QString::fromUtf8("Dvořák Ελλάδα");
    EXPECT_TRUE(rs.Update());
    // Statement parameters in the code page are refused the same way.
    s_DBParam p;
    p.kind = 3;
    p.text = QString::fromUtf8("Dvořák");
    // Parameters pile up on the connection, so old ones are dropped first to let this one match
    // the single question mark.
    db->ClearParameters();
    db->AddParameter(p);
    EXPECT_THROW(db->ExecuteSQL(QStringLiteral("UPDATE T_KINDS SET NAME = ? WHERE ID = 9399")), CDBException);
    // Cleared again so that the refused parameter does not stay behind for a later statement.
    db->ClearParameters();
    // NAME was never filled, so an empty text shows that the refused UPDATE changed nothing.
    EXPECT_EQ(ReadBack(*db, QStringLiteral("T_KINDS"), QStringLiteral("NAME"), 9399), QString());
}

} // namespace
} // namespace zq::dbtest
