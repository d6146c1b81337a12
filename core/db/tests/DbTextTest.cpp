// The parts of the connection that need no database: native error numbers
// and their Firebird mapping, the quiet set, the SQL texts of each dialect,
// the statement log line with its redaction, Text2DB and CIDString, the
// wording of a held-up write and of a connect to a database shut down.
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "core/db/DatabaseShut.h"
#include "core/db/HeldUpWrite.h"
#include "core/db/NativeErrorMap.h"

#include "core/AppMessageBox.h"

#include <gtest/gtest.h>

namespace {

TEST(NativeNumber, ReadsTheWholeNumberAfterTheFirstNativePart)
{
    struct Case { const char* text; int expected; };
    // Blanks after the colon are skipped and the first part decides, so the fourth text gives 17
    // and not -5. A part without digits gives 0, while a text without the part gives -1, which
    // keeps "no number given" apart from "no number found".
    const Case cases[] = {
        {"State:42000,Native:-210,Origin:[x]\n", -210},
        {"State:42000,Native:-1234,Origin:[x]\n", -1234},  // not -123: -2101 must not read as -210
        {"State:HY000,Native:-2101,Origin:\n", -2101},
        {"State:01000,Native:  17,Origin:\nState:X,Native:-5,Origin:\n", 17},
        {"State:01000,Native:,Origin:\n", 0},
        {"State:01000,Origin:\n", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zq::db::ParseNativeNumber(QString::fromLatin1(c.text)), c.expected);
    }
}

// For type 3 the native number is not enough: -901 becomes -210 when the text carries GDS
// 335544345 or 335544510, but stays -901 with 335544351. Type 1 numbers already are the system's
// own and pass unchanged, so -530 stays -530 there and becomes -198 for type 3.
TEST(NativeNumber, FirebirdNumbersMapToTheSystemsNumbers)
{
    struct Case { int dbType; int native; const char* text; int expected; };
    const Case cases[] = {
        {3, -530, "violation of FOREIGN KEY constraint (GDS 335544466)", -198},
        {3, -836, "exception 1 (GDS 335544517)", -297},
        {3, -913, "deadlock (GDS 335544336)", -210},
        {3, -901, "lock conflict on no wait transaction (GDS 335544345)", -210},
        {3, -901, "lock time-out on wait transaction (GDS 335544510)", -210},
        {3, -901, "unsuccessful metadata update (GDS 335544351)", -901},
        {3, -204, "Table unknown", -204},
        {1, -530, "", -530},
        {1, -210, "", -210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zq::db::MapNativeError(c.dbType, c.native, QString::fromLatin1(c.text)), c.expected);
    }
}

// The server's own lock error names no record: the held-up message names the
// record of the innermost unit of work that says which it writes; the
// database's ZQ_RECORD_HELD names its own.
TEST(HeldUpWrite, NamesTheRecordTheUnitOfWorkWritesWhereTheDatabaseNamesNone)
{
    const QString conflict = QStringLiteral("[ZqFirebird][Firebird]deadlock; update conflicts with concurrent update; "
                                            "concurrent transaction number is 615 (GDS 335544336, 335544451, 335544878)");
    const QString raised = QStringLiteral("[ZqFirebird][Firebird]exception 6; ZQ_RECORD_HELD; The record 1000010005 is "
                                          "in use by another connection's unfinished work. Try again in a moment.; At "
                                          "procedure 'ZQ_HELD' line: 6, col: 3 (GDS 335544517, 335544842)");
    // An empty result means that the error is not a held-up write. The texts are compared as
    // std::string, which a failed check prints readably.
    const auto said = [&](const QString& state, const QString& error) {
        return zq::db::HeldUpWrite(state, error).toStdString();
    };
    // No HeldUpRecord is alive yet, so the wording without a record is expected.
    EXPECT_EQ(said(QStringLiteral("40001"), conflict), zq::db::HeldUpWriteText().toStdString());
    {
        // The object names the record for as long as it lives. The blank at the end of the ID must
        // not reach the message.
        const zq::db::HeldUpRecord saved(QStringLiteral("1000012345 "));
        EXPECT_EQ(said(QStringLiteral("40001"), conflict), "The record 1000012345 is in use by another connection's "
                                                          "unfinished work. Try again in a moment.");
        {
            // The inner object hides the outer one until its block ends; after that the outer
            // record 1000012345 has to be named again, so the objects must nest like the units of
            // work.
            const zq::db::HeldUpRecord inner(QStringLiteral("1000012346"));
            EXPECT_EQ(said(QStringLiteral("40001"), conflict),
                      zq::db::HeldUpWriteText(QStringLiteral("1000012346")).toStdString());
        }
        EXPECT_EQ(said(QStringLiteral("40001"), conflict),
                  zq::db::HeldUpWriteText(QStringLiteral("1000012345")).toStdString());
        // The raised error carries its own record, 1000010005, and that wins over 1000012345,
        // which is still in scope.
        EXPECT_EQ(said(QStringLiteral("HY000"), raised),
                  zq::db::HeldUpWriteText(QStringLiteral("1000010005")).toStdString());
        // A record in scope must not turn an unrelated error into a held-up write.
        EXPECT_EQ(said(QStringLiteral("HY000"), QStringLiteral("violation of FOREIGN KEY constraint")), "");
    }
    // With the last object gone nothing may linger from the earlier units of work.
    EXPECT_EQ(said(QStringLiteral("40001"), conflict), zq::db::HeldUpWriteText().toStdString());
}

// A connect refused by a database an upgrade shut, or is shutting, is said
// in the program's words; other errors, and a connection ended later, are
// not.
TEST(DatabaseShut, AConnectRefusedByAShutDatabaseIsSaidInTheProgramsWords)
{
    // Both the state and the error text matter. The last case carries 335544528 just like the
    // first, but its state 08S01 belongs to a connection that was already open; the I/O error has
    // the connect state 08001 but no shutdown number.
    const struct {
        const char* state;
        const char* error;
        bool said;
    } cases[] = {
        {"08001", "[ZqFirebird][Firebird]connect: database /srv/office.fdb shutdown (GDS 335544528)", true},
        {"08001", "[ZqFirebird][Firebird]connect: database /srv/office.fdb shutdown in progress; IProvider::"
                  "attachDatabase failed when loading mapping cache (GDS 335544506, 335545092)", true},
        {"08001", "[ZqFirebird][Firebird]connect: I/O error during \"open\" operation (GDS 335544344, 335544734)", false},
        {"28000", "[ZqFirebird][Firebird]connect: Your user name and password are not defined (GDS 335544472)", false},
        {"08S01", "[ZqFirebird][Firebird]connection shutdown (GDS 335544856, 335544528)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(zq::db::DatabaseShutText(QString::fromLatin1(c.state), QString::fromLatin1(c.error)),
                  c.said ? zq::db::DatabaseShutRefusal() : QString());
    }
}

TEST(QuietErrors, AreASetNotAStack)
{
    // The object is never opened: the quiet set works without a connection.
    CExtDatabase db(3);
    db.PushQuietError(-297);
    // The second push of the same number adds nothing, so a single pop ends the quiet for everyone
    // who pushed it. Code that nests pushes of one number has to reckon with the inner pop.
    db.PushQuietError(-297);
    EXPECT_TRUE(db.IsQuietError(-297));
    EXPECT_EQ(db.quietErrors.size(), 1u);
    db.PopQuietError(-297);
    EXPECT_FALSE(db.IsQuietError(-297));
    db.PushQuietError(-198);
    // Reset empties the set, so a number pushed before it is reported again without a pop.
    db.Reset();
    EXPECT_FALSE(db.IsQuietError(-198));
}

TEST(DialectSql, StatementsOfEachDatabaseType)
{
    using namespace zq::db;
    EXPECT_EQ(NowStatement(1), "SELECT NOW(*)");
    EXPECT_EQ(NowStatement(3), "SELECT CAST('NOW' AS TIMESTAMP) FROM RDB$DATABASE;");
    // Type 2 has no statement for the time; the caller gets an empty text and must not run it.
    EXPECT_EQ(NowStatement(2), "");
    // The table name does not show up in the statement: TASK and NOTE both draw from the one
    // GLOBAL sequence.
    EXPECT_EQ(GenerateIDStatement(1, "TASK"), "SELECT NEXTVAL('GLOBAL')");
    EXPECT_EQ(GenerateIDStatement(3, "NOTE"), "SELECT AVAL FROM NEXTVAL('GLOBAL')");
    EXPECT_EQ(UserStatement(1), "SELECT USER;");
    EXPECT_EQ(UserStatement(3), "SELECT USER FROM RDB$DATABASE;");
    EXPECT_EQ(ConnPropertyStatement("Number", QString()), "select connection_property ('Number')");
    // The connection number goes in bare, as a number, while the property name is quoted. An empty
    // number drops the second argument together with its comma.
    EXPECT_EQ(ConnPropertyStatement("BlockedOn", "12"), "select connection_property ('BlockedOn', 12)");
    EXPECT_EQ(DBPropertyStatement("Name"), "select db_property ('Name')");
    // The quotes are needed because table names may be reserved words, as TABLE is.
    EXPECT_EQ(RowCountStatement("TABLE"), "SELECT COUNT(*) FROM \"TABLE\"");
}

TEST(DialectSql, UnknownTypeShowsTodo)
{
    // Must exist before the calls below, since it answers the message boxes they would otherwise
    // open.
    zq::MessageAnswerer answers;
    CExtDatabase db(2);
    EXPECT_EQ(db.GetConnProperty("Number"), "");
    EXPECT_EQ(db.GetUser(), "");
    EXPECT_EQ(db.GetDBProperty("Name"), "");
    // Three calls but two messages: one of the three returns its empty text without a box. The
    // count is asserted first so that LastText has a message to return.
    ASSERT_EQ(answers.Count(), 2);
    EXPECT_EQ(answers.LastText(), "TODO");
}

TEST(StatementLog, KeepsPercentSignsAndHidesPasswords)
{
    using zq::db::StatementLogLine;
    // The percent signs would be damaged if the statement were ever used as a format string. With
    // no connection number the line starts with "SQL:", with one it starts with "SQL (7):".
    EXPECT_EQ(StatementLogLine(3, {}, "SELECT ID FROM T WHERE NAME LIKE '%ab%'", false),
              "SQL: SELECT ID FROM T WHERE NAME LIKE '%ab%'");
    EXPECT_EQ(StatementLogLine(1, "7", "SELECT 1", false), "SQL (7): SELECT 1");
    // With the last argument false, the literal after IDENTIFIED BY or PASSWORD is hidden, while
    // ordinary ones such as '%ab%' above stay readable.
    EXPECT_EQ(StatementLogLine(1, "7", "GRANT CONNECT TO u IDENTIFIED BY 'secret'", false),
              "SQL (7): GRANT CONNECT TO u IDENTIFIED BY '***'");
    // The doubled quote is part of the literal. Ending at the first quote inside it would leave
    // the rest of the password in the log.
    EXPECT_EQ(StatementLogLine(3, {}, "CREATE USER u PASSWORD 'it''s'", false), "SQL: CREATE USER u PASSWORD '***'");
    // With the last argument true each literal is hidden, whatever precedes it, and the shape of
    // the statement remains.
    EXPECT_EQ(StatementLogLine(3, {}, "UPDATE T SET K = 'abc' WHERE X = 'y'", true),
              "SQL: UPDATE T SET K = '***' WHERE X = '***'");
}

TEST(Text2DB, GivesTheStoredBytesOneCharacterPerByte)
{
    // Each UTF-16 unit gives two characters, high byte first, and a zero high byte is given as E1:
    // "a" (U+0061) becomes E1 61, so "abc" takes six characters. The literal is cut into pieces
    // because a, b and c are hex digits and would otherwise be read as part of the \xA1 escape.
    EXPECT_EQ(CExtDatabase::Text2DB("abc"), QString::fromUtf8("\xC3\xA1" "a" "\xC3\xA1" "b" "\xC3\xA1" "c"));
    EXPECT_EQ(CExtDatabase::Text2DB(""), "");
    // U+4E2D is stored as the bytes 4E 2D: "N-".
    EXPECT_EQ(CExtDatabase::Text2DB(QString(QChar(0x4E2D))), "N-");
}

TEST(ErrorText, LosesEveryTrailingLineEnd)
{
    // More than one line end in a row has to go, carriage returns included.
    QString t = "failed\r\n\r\n";
    zq::db::StripTrailingLineEnds(t);
    EXPECT_EQ(t, "failed");
    // Line ends inside the text stay; the cut stops at the first other character from the end.
    t = "a\r\nb\n";
    zq::db::StripTrailingLineEnds(t);
    EXPECT_EQ(t, "a\r\nb");
}

TEST(CIDStringTest, ZeroIsTheEmptyText)
{
    CIDString s;
    std::int64_t big = 1234567890123LL, zero = 0;
    int seven = 7;
    EXPECT_EQ(s.SetInt64(big), "1234567890123");
    // Zero stands for "no ID" and gives an empty text, not "0". The same object held 1234567890123
    // before, so this also shows that the old digits are dropped.
    EXPECT_EQ(s.SetInt64(zero), "");
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.SetInt(seven), "7");
}

TEST(PrefixColumnsTest, QualifiesEveryItemAndKeepsTheSeparators)
{
    struct Case { const char* columns; const char* prefix; const char* separator; const char* expected; };
    // Blanks and tabs after a separator are dropped, so "ID,\t REG_ID" becomes "r.ID,r.REG_ID",
    // and quotes around a name stay. An empty list stays empty instead of becoming a bare prefix,
    // which would be invalid SQL.
    const Case cases[] = {
        {"\"ID\", \"CREATE_TIME\", \"FROM\"", "n.", ",", "n.\"ID\",n.\"CREATE_TIME\",n.\"FROM\""},
        {"ID,\t REG_ID,  \"DATE\"", "r.", ",", "r.ID,r.REG_ID,r.\"DATE\""},
        {"ID", "t.", ",", "t.ID"},
        {"A;B", "x.", ";", "x.A;x.B"},
        {"", "t.", ",", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(CExtDatabase::PrefixColumns(QString::fromLatin1(c.columns), QString::fromLatin1(c.prefix),
                                              QString::fromLatin1(c.separator)),
                  QString::fromLatin1(c.expected));
    }
}

} // namespace

namespace {

TEST(PrefixColumns, EveryItemGetsThePrefixAndLosesItsLeadingBlanks)
{
    const struct {
        QString columns, prefix, separator, result;
    } cases[] = {
        {QStringLiteral("ID, CREATE_TIME,\t\"DATE\""), QStringLiteral("n."), QStringLiteral(","),
         QStringLiteral("n.ID,n.CREATE_TIME,n.\"DATE\"")},
        {QStringLiteral("\"ID\", \"TABLE\""), QStringLiteral("r."), QStringLiteral(","), QStringLiteral("r.\"ID\",r.\"TABLE\"")},
        {QStringLiteral("ID"), QStringLiteral("rel."), QStringLiteral(","), QStringLiteral("rel.ID")},
        {QString(), QStringLiteral("n."), QStringLiteral(","), QString()},
        {QStringLiteral("A; B"), QStringLiteral("x."), QStringLiteral(";"), QStringLiteral("x.A;x.B")},
        // No delimiter in the list: the prefix and the whole list.
        {QStringLiteral("ID NAME"), QStringLiteral("n."), QStringLiteral(","), QStringLiteral("n.ID NAME")},
        // A trailing delimiter gives a last item that is the bare prefix.
        {QStringLiteral("ID, NAME,"), QStringLiteral("n."), QStringLiteral(","), QStringLiteral("n.ID,n.NAME,n.")},
        // Expressions are not looked into: IFNULL's arguments are prefixed too.
        {QStringLiteral("ID,IFNULL(PICTURE,0,1)"), QStringLiteral("n."), QStringLiteral(","),
         QStringLiteral("n.ID,n.IFNULL(PICTURE,n.0,n.1)")},
    };
    // There is no trace scope here, so the column list is added to the message to tell which case
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(CExtDatabase::PrefixColumns(c.columns, c.prefix, c.separator), c.result) << c.columns.toStdString();
}

} // namespace
