// CRecordsetU against a real Firebird database: rowset reads, column access
// by number, stored text decoding, the per-table field exchange (every
// column kind, encoded texts, IDs of 0 as NULL), Init with its row lock and
// named cursor, positioned updates and deletes.
#include "DbTestFixture.h"

#include <QStringList>

namespace zq::dbtest {
namespace {

using RecordsetU = DbTest;

// The write recordset of the test table, in the system's style.
class KindsSet : public CRecordsetU {
public:
    using CRecordsetU::CRecordsetU;
    CIDString m_ID, m_REF;
    QString m_NAME, m_E250, m_E2050, m_E20050;
    int32_t m_NUM = 0;
    bool m_FLAG = false;
    CTimestamp m_WHEN;
    double m_AMOUNT = 0;

    QString GetTableName() override { return QStringLiteral("T_KINDS"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        fx->SetFieldType(CFieldExchange::outputColumn);
        RFX_IDString(fx, "[ID]", m_ID);
        // An ID of 0 goes to the table as NULL and comes back as an empty string, whereas the
        // number in NUM keeps its 0.
        RFX_IDString(fx, "[REF_ID]", m_REF);
        RFX_Text(fx, "[NAME]", m_NAME);
        RFX_TextU(fx, "[E250]", m_E250, 255, SQL_VARCHAR, 0);
        RFX_TextU(fx, "[E2050]", m_E2050, 20050, SQL_VARCHAR, 0);
        RFX_TextU(fx, "[E20050]", m_E20050, 20050, SQL_VARCHAR, 0);
        RFX_Long(fx, "[NUM]", m_NUM);
        RFX_Bool(fx, "[FLAG]", m_FLAG);
        RFX_Timestamp(fx, "[WHEN_AT]", m_WHEN);
        RFX_Double(fx, "[AMOUNT]", m_AMOUNT);
    }
};

class OptionSet : public CRecordsetU {
public:
    using CRecordsetU::CRecordsetU;
    CIDString m_ID;
    QString m_NAME, m_VALUE, m_NOTE;
    QString GetTableName() override { return QStringLiteral("AOPTION"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_Text(fx, "[NAME]", m_NAME);
        RFX_TextU(fx, "[VALUE]", m_VALUE, 255, SQL_VARCHAR, 0);
        RFX_TextU(fx, "[NOTE]", m_NOTE, 255, SQL_VARCHAR, 0);
    }
};

// The registration row, with the reserved column names quoted through brackets.
class RegistrationSet : public CRecordsetU {
public:
    using CRecordsetU::CRecordsetU;
    CIDString m_ID, m_OID, m_CREATOR;
    QString m_REG_ID, m_LINK_REG_ID, m_TABLE;
    CTimestamp m_DATA_CHANGE;
    int32_t m_OTYPE = 0, m_TYPE = 0;
    QString GetTableName() override { return QStringLiteral("REGISTRATION"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_Text(fx, "[REG_ID]", m_REG_ID);
        RFX_Text(fx, "[LINK_REG_ID]", m_LINK_REG_ID);
        RFX_Timestamp(fx, "[DATA_CHANGE]", m_DATA_CHANGE);
        RFX_Text(fx, "[TABLE]", m_TABLE);
        RFX_Long(fx, "[OTYPE]", m_OTYPE);
        RFX_IDString(fx, "[OID]", m_OID);
        RFX_IDString(fx, "[CREATOR]", m_CREATOR);
        RFX_Long(fx, "[TYPE]", m_TYPE);
    }
};

// The buffer starts zeroed, so a call that writes nothing leaves an empty name and the comparison
// fails cleanly. One of the 64 bytes is needed for the terminator.
QString cursorName(const CRecordsetU& rs)
{
    SQLCHAR name[64] = {};
    SQLSMALLINT len = 0;
    SQLGetCursorName(rs.GetHstmt(), name, sizeof name, &len);
    return QString::fromLatin1(reinterpret_cast<const char*>(name));
}

// 450 rows at 200 to a rowset arrive as 200, 200 and 50, so the loop crosses two rowset borders
// and ends in a partly filled one. The running count gives the expected ID, name and N, which
// exposes a skipped or repeated row at once. ID is NUMERIC and comes as text, N as a number.
TEST_F(RecordsetU, RowsetReadsEveryRowInOrder)
{
    CRecordsetU rs(db.get());
    rs.SetRowsetSize(200);
    rs.Open(CRecordset::useDefaultType, "SELECT ID, NAME, N FROM T_MANY ORDER BY ID", CRecordset::useMultiRowFetch);
    int count = 0;
    CDBVariant id, n;
    QString name;
    while (!rs.IsEOF()) {
        ++count;
        rs.GetFieldValue(0, id);
        rs.GetFieldValue(1, name);
        rs.GetFieldValue(2, n);
        ASSERT_EQ(id.m_kind, CDBVariant::Kind::String);
        ASSERT_EQ(id.m_strVal, QString::number(count));
        ASSERT_EQ(name, QStringLiteral("row %1").arg(count));
        ASSERT_EQ(n.m_lVal, count * 2);
        rs.MoveNext();
    }
    EXPECT_EQ(count, 450);
    EXPECT_TRUE(rs.IsEOF());
}

// Reading loops test IsEOF before their first read, so an empty result must report its end right
// after Open, in both reading modes.
TEST_F(RecordsetU, EmptyResultIsAtItsEndAtOnce)
{
    for (unsigned options : {unsigned(CRecordset::none), unsigned(CRecordset::useMultiRowFetch)}) {
        SCOPED_TRACE(options);
        CRecordsetU rs(db.get());
        rs.SetRowsetSize(200);
        rs.Open(CRecordset::useDefaultType, "SELECT ID FROM T_MANY WHERE ID < 0", options);
        EXPECT_TRUE(rs.IsEOF());
    }
}

TEST_F(RecordsetU, ColumnsAreDescribedWithTheirOdbcTypes)
{
    CRecordsetU rs(db.get());
    rs.Open(CRecordset::useDefaultType, "SELECT ID, E2050, NAME, WHEN_AT, NUM FROM T_KINDS");
    ASSERT_EQ(rs.GetFieldCount(), 5);
    // A size of 0 or a scale of -1 in this table means that the value is not compared for that
    // column.
    struct Expected { short type; SQLULEN size; short scale; bool encoded; };
    const Expected expected[] = {
        {SQL_NUMERIC, 18, 0, false}, {SQL_VARCHAR, 2050, 0, true}, {SQL_VARCHAR, 255, 0, false},
        {SQL_TIMESTAMP, 0, -1, false}, {SQL_INTEGER, 0, 0, false},
    };
    for (short i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        CODBCFieldInfo info;
        rs.GetODBCFieldInfo(i, info);
        EXPECT_EQ(info.m_nSQLType, expected[i].type);
        if (expected[i].size) {
            EXPECT_EQ(info.m_nPrecision, expected[i].size);
        }
        if (expected[i].scale >= 0) {
            EXPECT_EQ(info.m_nScale, expected[i].scale);
        }
        // E2050 and NAME are both SQL_VARCHAR, so the type alone cannot decide; the rest of the
        // description must tell the encoded column apart.
        EXPECT_EQ(IsDBTextColumn(info), expected[i].encoded);
    }
}

TEST_F(RecordsetU, ColumnOutsideTheResultRaises1026)
{
    for (unsigned options : {unsigned(CRecordset::none), unsigned(CRecordset::useMultiRowFetch)}) {
        SCOPED_TRACE(options);
        CRecordsetU rs(db.get());
        rs.Open(CRecordset::useDefaultType, "SELECT ID, N FROM T_MANY WHERE ID = 1", options);
        CDBVariant v;
        try {
            // Columns count from 0, so with two of them index 2 is the first one outside. The row
            // itself exists, which leaves the column number as the reason to fail.
            rs.GetFieldValue(2, v);
            FAIL() << "no exception";
        } catch (const CDBException& e) {
            EXPECT_EQ(e.m_nRetCode, CDBException::FieldNotFound);
        }
    }
}

TEST_F(RecordsetU, StoredTextIsDecodedOnlyInEncodedColumns)
{
    auto s = s_scratch->attach();
    // The same four bytes go into both columns without passing through the encoding. In E250 they
    // are two encoded letters, in NAME four characters of the code page, where E1 is an accented
    // a.
    s.execute("INSERT INTO T_KINDS (ID, NAME, E250) VALUES (8001, x'E161E162', x'E161E162')");
    const QString ansi = QString::fromUtf8("\xC3\xA1" "a" "\xC3\xA1" "b");
    for (unsigned options : {unsigned(CRecordset::none), unsigned(CRecordset::useMultiRowFetch)}) {
        SCOPED_TRACE(options);
        CRecordsetU rs(db.get());
        rs.Open(CRecordset::useDefaultType, "SELECT E250, NAME FROM T_KINDS WHERE ID = 8001", options);
        CDBVariant v;
        rs.GetFieldValue(0, v);
        EXPECT_EQ(v.m_strVal, "ab");
        rs.GetFieldValue(1, v);
        EXPECT_EQ(v.m_strVal, ansi);
    }
}

TEST_F(RecordsetU, RowsetValueKinds)
{
    CRecordsetU rs(db.get());
    rs.SetRowsetSize(10);
    // One row holds one case per column: NUMERIC(18,0) arrives as the text 42, NULL as a null
    // variant, and the timestamp with its fraction in billionths of a second, so .250 is
    // 250000000. The variant is reused, so each read must replace what the one before left in it.
    rs.Open(CRecordset::useDefaultType,
            "SELECT CAST(42 AS NUMERIC(18,0)), CAST(NULL AS VARCHAR(10)), CAST('2026-03-05 07:08:09.250' AS TIMESTAMP) "
            "FROM RDB$DATABASE",
            CRecordset::useMultiRowFetch);
    CDBVariant v;
    rs.GetFieldValue(0, v);
    EXPECT_EQ(v.m_kind, CDBVariant::Kind::String);
    EXPECT_EQ(v.m_strVal, "42");
    rs.GetFieldValue(1, v);
    EXPECT_TRUE(v.IsNull());
    rs.GetFieldValue(2, v);
    ASSERT_EQ(v.m_kind, CDBVariant::Kind::Date);
    EXPECT_EQ(v.m_date.year, 2026);
    EXPECT_EQ(v.m_date.second, 9);
    EXPECT_EQ(v.m_date.fraction, 250000000u);
}

// Rowset mode turns a double column down already in Open, with an exception and one shown message.
// Read row by row, the same query gives 1.5 and the message count stays at 1.
TEST_F(RecordsetU, DoubleColumnIsRefusedInRowsetModeOnly)
{
    const QString sql = "SELECT CAST(1.5 AS DOUBLE PRECISION) FROM RDB$DATABASE";
    {
        CRecordsetU rs(db.get());
        EXPECT_THROW(rs.Open(CRecordset::useDefaultType, sql, CRecordset::useMultiRowFetch), CDBException);
        ASSERT_EQ(answers.Count(), 1);
        EXPECT_EQ(answers.LastText(), "CRecordsetU::DoBulkFieldExchange: Unsupported ODBC field type.");
    }
    CRecordsetU rs(db.get());
    rs.Open(CRecordset::useDefaultType, sql);
    CDBVariant v;
    rs.GetFieldValue(0, v);
    EXPECT_EQ(v.m_kind, CDBVariant::Kind::Double);
    EXPECT_EQ(v.m_dblVal, 1.5);
    EXPECT_EQ(answers.Count(), 1);
}

TEST_F(RecordsetU, InitLocksTheRowUnderTheNextCursorName)
{
    // The counter is read without being advanced: if it stands at 7, the two recordsets must get
    // cursor7 and cursor8.
    const unsigned first = CRecordsetU::PeekCursorCounter();
    OptionSet rs(db.get());
    rs.Init(5);
    EXPECT_TRUE(rs.GetSQL().endsWith(" WHERE ID = 5 FOR UPDATE")) << rs.GetSQL().toStdString();
    EXPECT_EQ(cursorName(rs), QStringLiteral("cursor%1").arg(first));
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.m_NAME, "a");
    rs.Close();
    OptionSet again(db.get());
    // With an ID of 0 the condition passed along does the selecting, here finding row 6 by its
    // name.
    again.Init(0, " WHERE NAME = 'b'");
    EXPECT_EQ(cursorName(again), QStringLiteral("cursor%1").arg(first + 1));
    ASSERT_FALSE(again.IsEOF());
    EXPECT_EQ(again.m_ID, "6");
    again.MoveNext();
    EXPECT_TRUE(again.IsEOF());
}

TEST_F(RecordsetU, InitOfAMissingTableIsLoggedAndRethrown)
{
    class Missing : public CRecordsetU {
    public:
        using CRecordsetU::CRecordsetU;
        QString GetTableName() override { return "NO_SUCH_TABLE"; }
    } rs(db.get());
    EXPECT_THROW(rs.Init(1), CDBException);
    const auto entries = NewLogEntries();
    ASSERT_FALSE(entries.empty());
    // The last entry must name Init as its source, and its text must have lost the line break a
    // driver message can end with.
    EXPECT_EQ(entries.back().source, "CRecordsetU::Init");
    EXPECT_FALSE(entries.back().text.endsWith(u'\n'));
}

TEST_F(RecordsetU, AddNewWritesEveryColumnKind)
{
    // 10025 characters at two bytes each make the 20050 bytes that the raw check below expects.
    const QString longText(10025, QChar(0x4E2D));
    const std::int64_t id = db->GenerateID("T_KINDS");
    const std::int64_t zero = 0;
    {
        db->BeginTrans();
        KindsSet rs(db.get());
        // No row has this ID yet. Init then gives a recordset that stands at its end, which AddNew
        // can still use.
        rs.Init(id);
        EXPECT_TRUE(rs.IsEOF());
        rs.AddNew();
        rs.m_ID.SetInt64(id);
        // This 0 has to end up as NULL in REF_ID, while the 0 given to NUM below is a value and is
        // stored as 0.
        rs.m_REF.SetInt64(zero);
        rs.m_NAME = QString::fromUtf8("plain \xC3\xA4");
        rs.m_E250 = "ab";
        rs.m_E2050 = QString::fromUtf8("\xE2\x82\xAC and \xC4\x80");
        rs.m_E20050 = longText;
        rs.m_NUM = 0;
        rs.m_FLAG = true;
        rs.m_WHEN = CTimestamp(2026, 3, 5, 7, 8, 9, 250000000);
        rs.m_AMOUNT = 2.25;
        EXPECT_TRUE(rs.Update());
        // The commit comes before the checks, because the second attachment sees only committed
        // rows.
        db->CommitTrans();
    }
    auto s = s_scratch->attach();
    // Begins with a space and holds FROM and the condition, so most checks only put their column
    // in front.
    const std::string where = " FROM T_KINDS WHERE ID = " + std::to_string(id);
    EXPECT_EQ(s.queryValue("SELECT E250" + where), std::string("\xE1" "a" "\xE1" "b"));
    EXPECT_EQ(s.queryValue("SELECT OCTET_LENGTH(E250)" + where), "4");
    EXPECT_EQ(s.queryValue("SELECT NAME" + where), std::string("plain \xE4"));
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM T_KINDS WHERE REF_ID IS NULL AND ID = " + std::to_string(id)), "1");
    EXPECT_EQ(s.queryValue("SELECT NUM" + where), "0");
    EXPECT_EQ(s.queryValue("SELECT OCTET_LENGTH(E20050)" + where), "20050");

    // Reads the row back through the same class, which must decode what the raw checks above saw
    // encoded. 2.25 is exact in binary, so the doubles can be compared for equality.
    KindsSet back(db.get());
    back.Init(id);
    ASSERT_FALSE(back.IsEOF());
    EXPECT_EQ(back.m_ID, QString::number(id));
    EXPECT_TRUE(back.m_REF.isEmpty());
    EXPECT_EQ(back.m_NAME, QString::fromUtf8("plain \xC3\xA4"));
    EXPECT_EQ(back.m_E250, "ab");
    EXPECT_EQ(back.m_E2050, QString::fromUtf8("\xE2\x82\xAC and \xC4\x80"));
    EXPECT_EQ(back.m_E20050, longText);
    EXPECT_EQ(back.m_NUM, 0);
    EXPECT_TRUE(back.m_FLAG);
    EXPECT_EQ(back.m_WHEN.year, 2026);
    EXPECT_EQ(back.m_WHEN.minute, 8);
    EXPECT_EQ(back.m_WHEN.fraction, 250000000u);
    EXPECT_EQ(back.m_AMOUNT, 2.25);
}

// Row 8101 is changed inside a transaction, 8103 without one, and 8102 is left alone as a witness:
// an update or delete that reached beyond the cursor's row would show in it.
TEST_F(RecordsetU, EditUpdatesThroughTheNamedCursorAndDeleteRemoves)
{
    db->ExecuteSQL("INSERT INTO T_KINDS (ID, NAME, NUM, REF_ID) VALUES (8101, 'old', 3, 77)");
    db->ExecuteSQL("INSERT INTO T_KINDS (ID, NAME, NUM) VALUES (8102, 'other', 4)");
    {
        db->BeginTrans();
        KindsSet rs(db.get());
        rs.Init(8101);
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.m_REF, "77");
        rs.Edit();
        rs.m_NAME = "new";
        rs.m_E250 = "x";
        rs.m_REF.SetInt(0);
        EXPECT_TRUE(rs.Update());
        db->CommitTrans();
    }
    db->ExecuteSQL("INSERT INTO T_KINDS (ID, NAME) VALUES (8103, 'n')");
    {
        KindsSet rs(db.get());
        rs.Init(8103);
        rs.Edit();
        rs.m_NAME = "changed";
        EXPECT_TRUE(rs.Update());
    }
    auto s = s_scratch->attach();
    // The row was inserted without these four columns. The members behind them hold ordinary C++
    // values, which Update must not write for columns nobody changed, so they stay NULL.
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM T_KINDS WHERE ID = 8103 AND NAME = 'changed' AND NUM IS NULL "
                           "AND FLAG IS NULL AND WHEN_AT IS NULL AND AMOUNT IS NULL"),
              "1");
    EXPECT_EQ(s.queryValue("SELECT NAME FROM T_KINDS WHERE ID = 8101"), "new");
    EXPECT_EQ(s.queryValue("SELECT E250 FROM T_KINDS WHERE ID = 8101"), "\xE1x");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM T_KINDS WHERE ID = 8101 AND REF_ID IS NULL"), "1");
    EXPECT_EQ(s.queryValue("SELECT NUM FROM T_KINDS WHERE ID = 8101"), "3");
    EXPECT_EQ(s.queryValue("SELECT NAME FROM T_KINDS WHERE ID = 8102"), "other");
    {
        KindsSet rs(db.get());
        rs.Init(8101);
        // Delete needs neither Edit nor Update. Of the two IDs counted below only 8102 is left,
        // which gives 1.
        rs.Delete();
    }
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM T_KINDS WHERE ID IN (8101, 8102)"), "1");
}

TEST_F(RecordsetU, TextLongerThanItsColumnIsRefusedNeverCut)
{
    // NAME is VARCHAR(255): its 255 characters are written whole, one more
    // is refused before the write with the column's name.
    {
        KindsSet rs(db.get());
        rs.Init(8301);
        rs.AddNew();
        rs.m_ID = "8301";
        rs.m_NAME = QString(255, u'x');
        EXPECT_TRUE(rs.Update());
    }
    KindsSet rs(db.get());
    rs.Init(8302);
    rs.AddNew();
    rs.m_ID = "8302";
    rs.m_NAME = QString(256, u'x');
    try {
        rs.Update();
        ADD_FAILURE() << "a text longer than its column was written";
    } catch (const CDBException& e) {
        // The message counts characters, 256 against 255, and names the column without the
        // brackets used in the field exchange.
        EXPECT_EQ(e.m_strError, "The text for column NAME is too long: 256 characters, the column holds 255");
    }
    // The accepted text is compared whole, so one shortened on the way would fail here, and the
    // refused row must not exist at all.
    EXPECT_EQ(db->SQL2String("SELECT NAME FROM T_KINDS WHERE ID = 8301", true), QString(255, u'x'));
    EXPECT_EQ(db->SQL("SELECT COUNT(*) FROM T_KINDS WHERE ID = 8302", true), 0);
}

TEST_F(RecordsetU, RegistrationRowIsWrittenAndChangedWithTheJournalInPlace)
{
    const std::int64_t id = db->GenerateID("REGISTRATION");
    const std::int64_t oid = 4711;
    ASSERT_TRUE(db->NoTransPending());
    db->BeginTrans();
    {
        RegistrationSet rs(db.get());
        rs.Init(id);
        rs.AddNew();
        rs.m_ID.SetInt64(id);
        rs.m_REG_ID = "9" + QString::number(id);
        rs.m_TABLE = "TASK";
        rs.m_OTYPE = 0;
        // The member is 0 from the start, so the assignment above changes no value. SetFieldNull
        // with false says outright that the field is not NULL; OTYPE is read back as 0 below.
        rs.SetFieldNull(&rs.m_OTYPE, false);
        rs.m_OID.SetInt64(oid);
        EXPECT_TRUE(rs.Update());
    }
    db->CommitTrans();
    {
        RegistrationSet rs(db.get());
        rs.Init(id);
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.m_TABLE, "TASK");
        EXPECT_TRUE(rs.m_CREATOR.isEmpty());
        // "Last changed" is the database's own: a new record shows its
        // creation time, and a change of the record (here its deletion mark)
        // moves it on to the server's time, whatever value is written into it.
        EXPECT_FALSE(rs.m_DATA_CHANGE.IsNull());
        rs.Edit();
        rs.m_TYPE = 1;
        rs.m_DATA_CHANGE = CTimestamp(2026, 1, 2, 3, 4, 5);
        EXPECT_TRUE(rs.Update());
    }
    EXPECT_EQ(db->SQL("SELECT \"TYPE\" FROM REGISTRATION WHERE ID = ?", true, {zq::db::QueryParam::Int64(id)}), 1);
    EXPECT_EQ(db->SQL("SELECT OTYPE FROM REGISTRATION WHERE ID = ?", true, {zq::db::QueryParam::Int64(id)}), 0);
    // DATA_CHANGE must lie after CREATE_TIME and not beyond the server's present time. The value
    // written above, from 2 January 2026, would fail the first condition for a row created later
    // than that.
    EXPECT_EQ(db->SQL("SELECT COUNT(*) FROM REGISTRATION WHERE ID = ? AND UPDATE_TIME IS NOT NULL "
                      "AND DATA_CHANGE > CREATE_TIME AND DATA_CHANGE <= CAST('NOW' AS TIMESTAMP)",
                      true, {zq::db::QueryParam::Int64(id)}),
              1);
}

TEST_F(RecordsetU, FailedInsertIsLoggedAndRethrown)
{
    db->ExecuteSQL("INSERT INTO T_KINDS (ID) VALUES (8201)");
    KindsSet rs(db.get());
    // Init opens on the existing row, and AddNew then starts a new one under the same ID, so the
    // insert breaks on the duplicate.
    rs.Init(8201);
    rs.AddNew();
    rs.m_ID = "8201";
    EXPECT_THROW(rs.Update(), CDBException);
    const auto entries = NewLogEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().source, QStringLiteral("CRecordsetU::Update"));
}

TEST_F(RecordsetU, RequeryReadsAgainFromTheFirstRow)
{
    CRecordsetU rs(db.get());
    rs.Open(CRecordset::useDefaultType, "SELECT NAME FROM T_MANY WHERE ID IN (1, 2) ORDER BY ID");
    // Two rows and two moves lead to the end. Requery must clear that state and stand on the first
    // row again without another Open.
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    rs.Requery();
    ASSERT_FALSE(rs.IsEOF());
    QString name;
    rs.GetFieldValue(0, name);
    EXPECT_EQ(name, "row 1");
}

// A statement kept prepared on its connection runs again with other values,
// row by row and in rowsets alike, each reading only its own rows; a
// recordset of the same text opened while another runs it gets a statement
// of its own.
TEST_F(RecordsetU, KeptStatementRunsAgainWithOtherValues)
{
    const QString sql = QStringLiteral("SELECT NAME FROM T_MANY WHERE ID >= ? AND ID < ? ORDER BY ID");
    // The range includes from and excludes from + 5, so it holds up to five rows, which a rowset
    // of 2 splits into 2, 2 and 1. Size and parameters are set before Open, which runs the
    // statement with them.
    const auto read = [&](CRecordsetU& rs, std::int64_t from, unsigned options) {
        rs.SetRowsetSize(2);
        rs.SetQueryParams({zq::db::QueryParam::Int64(from), zq::db::QueryParam::Int64(from + 5)});
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::keepPrepared | options);
    };
    const auto names = [](CRecordsetU& rs) {
        QStringList out;
        QString name;
        while (!rs.IsEOF()) {
            rs.GetFieldValue(0, name);
            out << name;
            rs.MoveNext();
        }
        return out;
    };
    // The table ends at 450, so a start of 448 gives three names instead of five.
    const auto expected = [](std::int64_t from) {
        QStringList out;
        for (std::int64_t id = from; id < from + 5 && id <= 450; ++id)
            out << QStringLiteral("row %1").arg(id);
        return out;
    };
    SQLHSTMT kept = SQL_NULL_HSTMT;
    for (const std::int64_t from : {1, 100, 448}) {
        for (const unsigned options : {unsigned(CRecordset::none), unsigned(CRecordset::useMultiRowFetch)}) {
            SCOPED_TRACE(QStringLiteral("from %1, options %2").arg(from).arg(options).toStdString());
            // Declared inside the loop, so each round gives the statement back before the next one
            // asks for it. Six rounds, three starts in two modes, can therefore share the handle
            // noted in the first.
            CRecordsetU rs(db.get());
            read(rs, from, options);
            if (kept == SQL_NULL_HSTMT)
                kept = rs.m_hstmt;
            EXPECT_EQ(rs.m_hstmt, kept) << "prepared once on the connection";
            EXPECT_EQ(names(rs), expected(from));
        }
    }

    // This recordset still holds the kept statement when the second opens the same text. Reading
    // the second to its end before the first shows that neither moves the other's position.
    CRecordsetU first(db.get());
    read(first, 10, CRecordset::none);
    CRecordsetU second(db.get());
    read(second, 20, CRecordset::useMultiRowFetch);
    EXPECT_NE(second.m_hstmt, first.m_hstmt) << "the kept statement is busy";
    EXPECT_EQ(names(second), expected(20));
    EXPECT_EQ(names(first), expected(10));
}

// The list holds pointers to the recordsets themselves, so one must leave it when it is destroyed;
// the inner block makes that happen before the last check.
TEST_F(RecordsetU, OpenRecordsetsAreListedOnTheirConnection)
{
    EXPECT_TRUE(db->OpenRecordsets().empty());
    {
        CRecordsetU rs(db.get());
        rs.Open(CRecordset::useDefaultType, "SELECT ID FROM T_MANY");
        ASSERT_EQ(db->OpenRecordsets().size(), 1u);
        EXPECT_EQ(db->OpenRecordsets().front(), &rs);
    }
    EXPECT_TRUE(db->OpenRecordsets().empty());
}

} // namespace
} // namespace zq::dbtest
