// The server routines as the module searches call them: STRINGLIKE and
// STRING2LIKE with an escaped pattern (function form in WHERE, procedure form
// in the FROM list with sl.RET), HASCHILD alone and in a select list,
// URELTMPFILL with members of members and a circle, NONULL of NULL.
#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using zq::fb::FbSession;
using zq::test::ScratchDatabase;

namespace {

// A text in the stored text encoding: every UTF-16 unit as two bytes (E1 lo
// for a unit below 0x100 with a non-zero low byte, E0 hi when the low byte is
// 0, else hi lo).
std::string Stored(const std::u16string& text)
{
    std::string out;
    for (const char16_t c : text) {
        const unsigned hi = c >> 8, lo = c & 0xFF;
        if (lo == 0) {
            out += '\xE0';
            out += static_cast<char>(hi);
        } else if (hi == 0) {
            out += '\xE1';
            out += static_cast<char>(lo);
        } else {
            out += static_cast<char>(hi);
            out += static_cast<char>(lo);
        }
    }
    return out;
}

// A text in the stored text encoding with its %, _ and \ bytes escaped with
// \ and its quotes doubled, for a pattern in a SQL literal.
std::string Escaped(const std::u16string& text)
{
    std::string out;
    for (const char b : Stored(text)) {
        if (b == '%' || b == '_' || b == '\\')
            out += '\\';
        out += b == '\'' ? std::string("''") : std::string(1, b);
    }
    return out;
}

// "Contains text": the escaped text wrapped in %, as a SQL literal.
std::string Contains(const std::u16string& text) { return "'%" + Escaped(text) + "%'"; }

// A pattern with wildcards, as a SQL literal: * stands for %, ? for _ _ (one
// two-byte character), every other character for itself.
std::string Wild(const std::u16string& pattern)
{
    std::string out;
    for (const char16_t c : pattern)
        out += c == u'*' ? std::string("%") : c == u'?' ? std::string("__") : Escaped(std::u16string(1, c));
    return "'" + out + "'";
}

class SearchRoutines : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = std::make_unique<ScratchDatabase>(); }
    static void TearDownTestSuite() { s_db.reset(); }
    static std::unique_ptr<ScratchDatabase> s_db;

    static void AddString(FbSession& s, const char* table, long long id, const std::u16string& text)
    {
        std::string literal;
        for (const char b : Stored(text))
            literal += b == '\'' ? std::string("''") : std::string(1, b);
        s.execute(std::string("INSERT INTO ") + table + " (ID, \"LANGUAGE\", NAME) VALUES (" + std::to_string(id) +
                  ", 1021, '" + literal + "')");
    }

    static void ExpectTextsMatchAsTyped(FbSession& s);

    // Runs `check` on the fixture's embedded database, or on a scratch
    // database of the shared server, whose engine runs the routines for
    // every client.
    static void Run(void (*check)(FbSession&), ScratchDatabase::Kind kind = ScratchDatabase::Kind::Embedded)
    {
        if (kind == ScratchDatabase::Kind::Embedded) {
            auto s = s_db->attach();
            check(s);
            return;
        }
        ZQ_REQUIRE_SERVER();
        ScratchDatabase server(kind);
        auto s = server.attach();
        check(s);
    }

    // The STRING rows with IDs in `range` that STRINGLIKE(ID, `langAndPattern`)
    // finds, asked as the text strings view does (the function in WHERE) and
    // as the geographic search on Firebird does (the procedure in the FROM
    // list with sl.RET).
    static void ExpectFoundInBothForms(FbSession& s, const std::string& langAndPattern, const std::string& range,
                                       const std::vector<std::string>& found)
    {
        EXPECT_EQ(s.queryColumn("SELECT ID FROM \"STRING\" WHERE STRINGLIKE(ID, " + langAndPattern +
                                ") > 0 AND ID BETWEEN " + range + " ORDER BY ID"),
                  found);
        EXPECT_EQ(s.queryColumn("SELECT t.ID FROM \"STRING\" t, STRINGLIKE(t.ID, " + langAndPattern +
                                ") sl WHERE sl.RET > 0 AND t.ID BETWEEN " + range + " ORDER BY t.ID"),
                  found);
    }
};
std::unique_ptr<ScratchDatabase> SearchRoutines::s_db;

// The typed texts of a search against a few strings, in both call forms.
void SearchRoutines::ExpectTextsMatchAsTyped(FbSession& s)
{
    AddString(s, "STRING", 61001, u"Łódź");
    AddString(s, "STRING", 61002, u"šuma");
    AddString(s, "STRING", 61003, u"50% off");
    AddString(s, "STRING", 61004, u"500 off");
    AddString(s, "STRING", 61005, u"a_b");
    AddString(s, "STRING", 61006, u"axb");
    AddString(s, "STRING", 61007, u"Berlin");
    AddString(s, "STRING2", 61008, u"a_b long");
    AddString(s, "STRING2", 61009, u"axb long");

    struct Case {
        const char16_t* text;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases = {
        {u"š", {"61002"}},          // not Ł (U+0141), whose bytes UPPER would make of it
        {u"Ł", {"61001"}},
        {u"50%", {"61003"}},        // % is a character, not a wildcard
        {u"a_b", {"61005"}},        // so is _
        {u"BERLIN", {"61007"}},     // Latin letters without regard to case
        {u"erl", {"61007"}},
        {u"off", {"61003", "61004"}},
        {u"\\", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Stored(c.text)));
        ExpectFoundInBothForms(s, "1021, " + Contains(c.text), "61001 AND 61007", c.found);
    }
    EXPECT_EQ(s.queryColumn("SELECT ID FROM STRING2 WHERE STRING2LIKE(ID, 1021, " + Contains(u"a_b") +
                            ") > 0 AND ID BETWEEN 61008 AND 61009"),
              std::vector<std::string>{"61008"});
    EXPECT_EQ(s.queryColumn("SELECT t.ID FROM STRING2 t, STRING2LIKE(t.ID, 1021, " + Contains(u"A_B") +
                            ") sl WHERE sl.RET > 0 AND t.ID BETWEEN 61008 AND 61009"),
              std::vector<std::string>{"61008"});
    s.execute("DELETE FROM STRING WHERE ID BETWEEN 61001 AND 61007");
    s.execute("DELETE FROM STRING2 WHERE ID BETWEEN 61008 AND 61009");
}

TEST_F(SearchRoutines, StringLikeMatchesTheTextAsTypedInBothForms) { Run(ExpectTextsMatchAsTyped); }

TEST_F(SearchRoutines, StringLikeMatchesTheTextAsTypedOnTheServer)
{
    Run(ExpectTextsMatchAsTyped, ScratchDatabase::Kind::Server);
}

// The routines test UPPER(text) LIKE UPPER(pattern) before they fold: a
// text that test rejects must be one the folded pattern rejects too. Raw
// patterns with wildcards anywhere, a fixed start, escapes, the language's
// version and its fallback show that the quick test keeps every match and
// that the fold still decides (UPPER alone would let "š" match "Ł").
TEST_F(SearchRoutines, StringLikeQuickTestKeepsEveryMatchOfTheFoldedPattern)
{
    auto s = s_db->attach();
    long long id = 62001;
    for (const char16_t* text : {u"Berlin", u"šuma", u"Łódź", u"ab%cd", u"Paris"})
        AddString(s, "STRING", id++, text);
    AddString(s, "STRING2", 62006, u"Long text");
    // 62001 has a version in 1022; 62005's version in 1022 has no text, so
    // the original stands; 62006 (STRING2) has one in 1022.
    s.execute("INSERT INTO STRING_LOCAL (ID, STRING, \"LANGUAGE\", NAME) VALUES (62101, 62001, 1022, " +
              Wild(u"Berlino") + ")");
    s.execute("INSERT INTO STRING_LOCAL (ID, STRING, \"LANGUAGE\", NAME) VALUES (62102, 62005, 1022, NULL)");
    s.execute("INSERT INTO STRING_LOCAL2 (ID, STRING, \"LANGUAGE\", NAME) VALUES (62103, 62006, 1022, " +
              Wild(u"Langer Text") + ")");

    struct Case {
        const char* lang;
        const char16_t* pattern;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases = {
        {"1021", u"*", {"62001", "62002", "62003", "62004", "62005"}}, // no fixed part at all
        {"1021", u"berl*", {"62001"}},                                  // a fixed start, no leading %
        {"1022", u"berl*", {"62001"}},
        {"1021", u"*?IN", {"62001"}},                                   // a fixed end after a wildcard
        {"1022", u"*?IN", {}},                                          // the version "Berlino" stands
        {"1022", u"*L?NO", {"62001"}},
        {"1021", u"B*L*N", {"62001"}},
        {"1022", u"PAR*", {"62005"}},                                   // a version without text: the original
        {"1021", u"*š*", {"62002"}},                                    // the fold decides, not UPPER
        {"1021", u"*Ł*", {"62003"}},
        {"1021", u"*Š*", {}},                                           // only a-z are folded
        {"1021", u"*B%C*", {"62004"}},                                  // an escaped % among letters
        {"1021", u"?B%CD", {"62004"}},
        {"1021", u"*b_c*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + Stored(c.pattern));
        ExpectFoundInBothForms(s, std::string(c.lang) + ", " + Wild(c.pattern), "62001 AND 62005", c.found);
    }
    struct Long {
        const char* lang;
        const char16_t* pattern;
        const char* expected;
    };
    for (const Long& c : {Long{"1022", u"*TEXT", "1"}, Long{"1021", u"*TEXT", "1"}, Long{"1022", u"LONG*", "0"},
                          Long{"1021", u"LONG*", "1"}}) {
        SCOPED_TRACE(std::string(c.lang) + " " + Stored(c.pattern));
        EXPECT_EQ(s.queryValue("SELECT STRING2LIKE(62006, " + std::string(c.lang) + ", " + Wild(c.pattern) +
                               ") FROM RDB$DATABASE"),
                  c.expected);
    }
    s.execute("DELETE FROM STRING_LOCAL WHERE ID IN (62101, 62102)");
    s.execute("DELETE FROM STRING_LOCAL2 WHERE ID = 62103");
    s.execute("DELETE FROM STRING WHERE ID BETWEEN 62001 AND 62005");
    s.execute("DELETE FROM STRING2 WHERE ID = 62006");
}

// FOLDLATIN as the 26 replacements of the pairs E1 61..7A define it, over
// an expression `text` (the fold takes a shortcut for most texts; its result
// must never differ from this).
std::string FoldByReplacements(const std::string& text)
{
    std::string sql = text;
    static const char hex[] = "0123456789ABCDEF";
    for (int c = 0x61; c <= 0x7A; ++c) {
        const int up = c - 0x20;
        sql = "REPLACE(" + sql + ", x'E1" + hex[c >> 4] + hex[c & 15] + "', x'E1" + hex[up >> 4] + hex[up & 15] + "')";
    }
    return sql;
}

// Texts where the shortcut and the replacements could part: small-letter
// bytes at the start, after a byte other than E1 (the second half of "š",
// the first half of a CJK character), after several E1 bytes, the bounds of
// a-z, a NULL, and texts on both sides of the length the shortcut stops at.
TEST_F(SearchRoutines, FoldLatinChangesOnlyTheSmallLatinLettersWhateverTheText)
{
    auto s = s_db->attach();
    const std::string pairs2050 = "LPAD('', 2050, x'E161')", pairs2052 = "LPAD('', 2052, x'E161')";
    struct Case {
        std::string text, folded;
    };
    const std::vector<Case> cases = {
        {"x''", "x''"},
        {"x'E161'", "x'E141'"},
        {"x'61'", "x'61'"},
        {"x'0161E162'", "x'0161E142'"},       // "šb"
        {"x'6162E163'", "x'6162E143'"},       // a character U+6162, then "c"
        {"x'E1E1E161'", "x'E1E1E141'"},
        {"x'E160E17BE140E15BE17A'", "x'E160E17BE140E15BE15A'"},
        {"x'E1' || ASCII_CHAR(0) || 'a'", "x'E1' || ASCII_CHAR(0) || 'a'"},
        {pairs2050, "LPAD('', 2050, x'E141')"},
        {pairs2050 + " || x'0161'", "LPAD('', 2050, x'E141') || x'0161'"},
        {pairs2052, "LPAD('', 2052, x'E141')"},
        {"x'61' || " + pairs2052, "x'61' || LPAD('', 2052, x'E141')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.queryValue("SELECT IIF(FOLDLATIN(" + c.text + ") = " + c.folded + ", 'same', 'differs') FROM RDB$DATABASE"),
                  "same");
        EXPECT_EQ(s.queryValue("SELECT IIF(FOLDLATIN(" + c.text + ") = " + FoldByReplacements(c.text) +
                               ", 'same', 'differs') FROM RDB$DATABASE"),
                  "same");
    }
    EXPECT_EQ(s.queryValue("SELECT IIF(FOLDLATIN(NULL) IS NULL, 'null', 'text') FROM RDB$DATABASE"), "null");

    // A long text (over 2050 bytes) is folded by the replacements in the
    // search too: Latin letters without regard to case, "š" not "Ł".
    s.execute("INSERT INTO STRING2 (ID, \"LANGUAGE\", NAME) VALUES (64001, 1021, LPAD('', 2100, x'E178') || '" +
              Stored(u"šuma Berlin") + "')");
    for (const auto& [pattern, expected] : std::vector<std::pair<std::u16string, std::string>>{
             {u"BERLIN", "1"}, {u"š", "1"}, {u"Ł", "0"}, {u"XŠ", "0"}}) {
        SCOPED_TRACE(Stored(pattern));
        EXPECT_EQ(s.queryValue("SELECT STRING2LIKE(64001, 1021, " + Contains(pattern) + ") FROM RDB$DATABASE"), expected);
    }
    s.execute("DELETE FROM STRING2 WHERE ID = 64001");

    // 20,000 short texts of bytes drawn with a fixed seed, most of them E1
    // and small letters: the fold and the replacements agree on every one.
    const std::string block =
        "EXECUTE BLOCK RETURNS (RESULT VARCHAR(30)) AS DECLARE N INTEGER = 0; DECLARE DIFFERENT INTEGER = 0; "
        "DECLARE X BIGINT = 20261213; DECLARE L INTEGER; DECLARE B INTEGER; "
        "DECLARE T VARCHAR(40) CHARACTER SET NONE; "
        "BEGIN "
        "  WHILE (N < 20000) DO BEGIN "
        "    X = MOD(X * 1103515245 + 12345, 2147483648); L = MOD(X / 65536, 13); T = ''; "
        "    WHILE (L > 0) DO BEGIN "
        "      X = MOD(X * 1103515245 + 12345, 2147483648); B = MOD(X / 65536, 512); "
        "      IF (B < 150) THEN B = 225; ELSE IF (B < 330) THEN B = 97 + MOD(B, 26); "
        "      ELSE IF (B < 360) THEN B = 65 + MOD(B, 26); ELSE IF (B < 380) THEN B = 96 + 27 * MOD(B, 2); "
        "      ELSE B = MOD(B, 256); "
        "      T = T || ASCII_CHAR(B); L = L - 1; END "
        "    IF (FOLDLATIN(T) IS DISTINCT FROM " + FoldByReplacements("T") + ") THEN DIFFERENT = DIFFERENT + 1; "
        "    N = N + 1; END "
        "  RESULT = N || ' ' || DIFFERENT; SUSPEND; END";
    EXPECT_EQ(s.queryValue(block), "20000 0");
}

// Texts and patterns drawn with a fixed seed from the bytes where the
// routines' shortcuts could part from the fold: E1 pairs, small and capital
// letter bytes alone, E1 bytes alone, wildcards, escaped wildcards, other
// bytes. Each search answers as matching the folded version (else the
// folded original) against the folded pattern does, in both routines.
std::string HexLiteral(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "x'";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out + "'";
}

void ExpectFoldedMatchOnDrawnTexts(FbSession& s)
{
    std::uint32_t seed = 20261213;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const auto letter = [&next] { return static_cast<char>(next(2) ? 'a' + next(26) : 'A' + next(26)); };
    // A text: mostly Latin pairs, with lone letters, lone E1 bytes and others.
    const auto text = [&] {
        std::string t;
        for (std::uint32_t n = next(9); n > 0; --n) {
            switch (next(6)) {
            case 0: t += '\x01'; t += letter(); break; // "š", "Ł" and their like
            case 1: t += letter(); t += static_cast<char>(next(256)); break;
            case 2: t += static_cast<char>(next(256)); t += '\xE1'; break;
            default: t += '\xE1'; t += letter(); break;
            }
        }
        return t;
    };
    // A pattern: the same pieces, wildcards and escaped wildcards.
    const auto pattern = [&] {
        std::string p;
        for (std::uint32_t n = 1 + next(5); n > 0; --n) {
            switch (next(8)) {
            case 0: p += '%'; break;
            case 1: p += '_'; break;
            case 2: p += next(2) ? "\xE1\\%" : "\xE1\\_"; break;
            case 3: p += '\x01'; p += letter(); break;
            case 4: p += letter(); break;
            case 5: p += '\xE1'; break;
            default: p += '\xE1'; p += letter(); break;
            }
        }
        return next(3) ? "%" + p + "%" : p;
    };
    for (const char* table : {"STRING", "STRING2"}) {
        SCOPED_TRACE(table);
        const std::string local = std::string(table) == "STRING" ? "STRING_LOCAL" : "STRING_LOCAL2";
        const std::string routine = std::string(table) == "STRING" ? "STRINGLIKE" : "STRING2LIKE";
        std::string block = "EXECUTE BLOCK AS BEGIN\n";
        for (int i = 0; i < 150; ++i) {
            const std::string id = std::to_string(65001 + i);
            block += "INSERT INTO " + std::string(table) + " (ID, \"LANGUAGE\", NAME) VALUES (" + id + ", 1021, " +
                     HexLiteral(text()) + ");\n";
            if (i % 3 == 0)
                block += "INSERT INTO " + local + " (ID, STRING, \"LANGUAGE\", NAME) VALUES (" +
                         std::to_string(66001 + i) + ", " + id + ", 1022, " + HexLiteral(text()) + ");\n";
        }
        s.execute(block + "END");
        const std::string shown = FoldByReplacements(
            "COALESCE((SELECT FIRST 1 l.NAME FROM " + local +
            " l WHERE l.STRING = t.ID AND l.\"LANGUAGE\" = 1022 AND l.NAME IS NOT NULL), t.NAME)");
        for (int i = 0; i < 80; ++i) {
            const std::string p = HexLiteral(pattern());
            SCOPED_TRACE(p);
            EXPECT_EQ(s.queryColumn("SELECT t.ID FROM " + std::string(table) + " t WHERE " + routine +
                                    "(t.ID, 1022, " + p + ") > 0 AND t.ID BETWEEN 65001 AND 65150 ORDER BY t.ID"),
                      s.queryColumn("SELECT t.ID FROM " + std::string(table) + " t WHERE " + shown + " LIKE " +
                                    FoldByReplacements(p) + " ESCAPE '\\' AND t.ID BETWEEN 65001 AND 65150 ORDER BY t.ID"));
        }
        s.execute("DELETE FROM " + local + " WHERE ID BETWEEN 66001 AND 66150");
        s.execute("DELETE FROM " + std::string(table) + " WHERE ID BETWEEN 65001 AND 65150");
    }
}

TEST_F(SearchRoutines, StringLikeAnswersAsTheFoldedTextMatchesTheFoldedPattern) { Run(ExpectFoldedMatchOnDrawnTexts); }

TEST_F(SearchRoutines, StringLikeAnswersAsTheFoldedTextMatchesTheFoldedPatternOnTheServer)
{
    Run(ExpectFoldedMatchOnDrawnTexts, ScratchDatabase::Kind::Server);
}

// A database made before a change of the routines gets the new ones by
// running their script again: it only creates or alters.
TEST(SearchRoutinesScript, RunningTheScriptAgainBringsAnExistingDatabaseUpToDate)
{
    ScratchDatabase db;
    auto s = db.attach();
    // The fold as an older database holds it.
    s.runScript("SET TERM ^ ;\nCREATE OR ALTER FUNCTION FOLDLATIN (T VARCHAR(20050) CHARACTER SET NONE) "
                "RETURNS VARCHAR(20050) CHARACTER SET NONE DETERMINISTIC AS BEGIN RETURN " +
                FoldByReplacements("T") + "; END^\nSET TERM ; ^\n");
    s.runScript(zq::test::readFile(zq::test::schemaDir() / "400_routines.sql"));
    EXPECT_EQ(s.queryValue("SELECT IIF(RDB$FUNCTION_SOURCE CONTAINING 'SIMILAR TO', 'new', 'old') FROM RDB$FUNCTIONS "
                           "WHERE RDB$FUNCTION_NAME = 'FOLDLATIN'"),
              "new");
    s.execute("INSERT INTO STRING (ID, \"LANGUAGE\", NAME) VALUES (63001, 1021, '" + Stored(u"Berlin") + "')");
    EXPECT_EQ(s.queryValue("SELECT STRINGLIKE(63001, 1021, " + Contains(u"ERL") + ") FROM RDB$DATABASE"), "1");
    EXPECT_EQ(s.queryValue("SELECT sl.RET FROM STRINGLIKE(63001, 1021, " + Contains(u"x") + ") sl"), "0");
}

TEST_F(SearchRoutines, HasChildAndTheMemberListAnswerTheTreeAndTheAccountSearch)
{
    auto s = s_db->attach();
    // Group 71 holds 72 and 73; 72 holds 74; 74 holds 71 again (a circle).
    for (int rID = 71; rID <= 74; ++rID)
        s.execute(zq::test::RegisterIfMissing(rID));
    for (const char* link : {"71, 72", "71, 73", "72, 74", "74, 71"})
        s.execute(std::string("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX) VALUES (") + link +
                  ", 10405)");
    struct HasChild {
        const char* args;
        const char* expected;
    };
    for (const auto& c : {HasChild{"73, 10405, 0", "0"}, HasChild{"73, 10405, 1", "1"}, HasChild{"71, 10405, 0", "1"},
                          HasChild{"71, 99, 0", "0"}}) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(s.queryValue(std::string("SELECT RET FROM HASCHILD(") + c.args + ")"), c.expected);
    }
    // The tree's children statement: HASCHILD as a subselect per row.
    EXPECT_EQ(s.queryColumn("SELECT rel.LINK_REG_ID || ':' || (SELECT RET FROM HASCHILD(rel.LINK_REG_ID, 10405, 0)) "
                            "FROM OBJECT_RELATION2 rel WHERE rel.REG_ID = 71 AND rel.REL_INDEX = 10405 ORDER BY 1"),
              (std::vector<std::string>{"72:1", "73:0"}));

    s.execute("EXECUTE PROCEDURE URELTMPFILL(71, 10405, 0)");
    EXPECT_EQ(s.queryColumn("SELECT ID FROM CONNTMP ORDER BY ID"), (std::vector<std::string>{"72", "73", "74"}))
        << "members of members, each once, the circle ended";
    s.execute("DELETE FROM OBJECT_RELATION2 WHERE REG_ID IN (71, 72, 74) AND REL_INDEX = 10405");

    EXPECT_EQ(s.queryValue("SELECT CASE WHEN NONULL(NULL) = '' THEN 'empty' ELSE 'other' END FROM RDB$DATABASE"),
              "empty");
    EXPECT_EQ(s.queryValue("SELECT NONULL('x') FROM RDB$DATABASE"), "x");
}

} // namespace
