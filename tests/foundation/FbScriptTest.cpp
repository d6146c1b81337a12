// Splitting of schema scripts into statements.
#include "platform/fbcreate/FbScript.h"

#include <gtest/gtest.h>

using zq::fb::splitScript;

// Runs splitScript over a table of short scripts and compares the returned statements, in order
// and character for character, with the expected list.
TEST(FbScript, SplitsAsIsqlDoes)
{
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> expected;
    };
    // In the set term case ^ ends statements, so the semicolons after X and Y stay inside the
    // procedure; the second SET TERM makes the semicolon end Z again, and neither SET TERM line is
    // returned.
    const Case cases[] = {
        {"plain", "A; B ;\n C", {"A", "B", "C"}},
        {"quoted terminator", "INSERT INTO T VALUES ('a;b'); X", {"INSERT INTO T VALUES ('a;b')", "X"}},
        {"doubled quote", "SELECT 'it''s;' FROM R; Y", {"SELECT 'it''s;' FROM R", "Y"}},
        {"identifier", "CREATE TABLE \"A;B\" (X INT);", {"CREATE TABLE \"A;B\" (X INT)"}},
        {"line comment", "-- a; b\nA;", {"A"}},
        {"block comment kept", "/* x; */ A;", {"/* x; */ A"}},
        {"set term", "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X; Y; END^\nSET TERM ; ^\nZ;",
         {"CREATE PROCEDURE P AS BEGIN X; Y; END", "Z"}},
        {"empty", " ; ;\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitScript(c.script), c.expected);
    }
}
