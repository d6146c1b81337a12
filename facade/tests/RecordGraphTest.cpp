// The record graph: collecting a record with its rows along EXPORT_PAIR,
// deleting it in reverse reference order in one transaction (a failure puts
// every row back), and the reference lists.
#include "FacadeFixture.h"

#include "facade/CDBObject.h"

#include <algorithm>

namespace zq::facadetest {
namespace {

// A SPECIALS record: its data row points (D) at a STRING and a STRING2 row,
// the STRING has a STRING_LOCAL version (U), and the record has a link row
// in OBJECT_RELATION2 (U of REGISTRATION) pointing at `linkTo` (R).
struct SpecialRecord {
    std::int64_t rID, dataID, stringID, string2ID, localID, linkID;
};

SpecialRecord MakeSpecial(zq::fb::FbSession& s, std::int64_t linkTo)
{
    SpecialRecord r {};
    r.rID = AddRegistration(s, "SPECIALS", 38);
    const std::string reg = std::to_string(r.rID);
    r.stringID = NextID(s);
    s.execute("INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\") VALUES (" + std::to_string(r.stringID) + ", " + reg + ", 1021)");
    r.string2ID = NextID(s);
    s.execute("INSERT INTO STRING2 (ID, REG_ID, \"LANGUAGE\") VALUES (" + std::to_string(r.string2ID) + ", " + reg + ", 1021)");
    r.localID = NextID(s);
    s.execute("INSERT INTO STRING_LOCAL (ID, STRING, \"LANGUAGE\", REG_ID) VALUES (" + std::to_string(r.localID) + ", " +
              std::to_string(r.stringID) + ", 1022, " + reg + ")");
    r.dataID = NextID(s);
    s.execute("INSERT INTO SPECIALS (ID, REG_ID, NAME, DESCRIPTION) VALUES (" + std::to_string(r.dataID) + ", " + reg + ", " +
              std::to_string(r.stringID) + ", " + std::to_string(r.string2ID) + ")");
    r.linkID = NextID(s);
    s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(r.linkID) + ", " +
              reg + ", " + (linkTo ? std::to_string(linkTo) : std::string("NULL")) + ", 1)");
    return r;
}

std::int64_t RowsOf(zq::fb::FbSession& s, const SpecialRecord& r)
{
    return Count(s, "SELECT (SELECT COUNT(*) FROM SPECIALS WHERE ID = " + std::to_string(r.dataID) +
                        ") + (SELECT COUNT(*) FROM STRING WHERE ID = " + std::to_string(r.stringID) +
                        ") + (SELECT COUNT(*) FROM STRING2 WHERE ID = " + std::to_string(r.string2ID) +
                        ") + (SELECT COUNT(*) FROM STRING_LOCAL WHERE ID = " + std::to_string(r.localID) +
                        ") + (SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE ID = " + std::to_string(r.linkID) +
                        ") FROM RDB$DATABASE");
}

using RecordGraph = FacadeTest;

TEST_F(RecordGraph, CollectsEveryRowThatHangsOnTheRecord)
{
    auto s = Session();
    const SpecialRecord r = MakeSpecial(s, 1121);
    UpdateCacheNow(F());
    CDBObject graph(&F());
    ASSERT_EQ(graph.LoadObject(r.rID, 2 | 8 | 16), 0) << answers.LastText().toStdString();
    CExtStringArray names;
    graph.GetTableNames(names);
    for (const char* t : {"REGISTRATION", "SPECIALS", "STRING", "STRING2", "STRING_LOCAL", "OBJECT_RELATION2"}) {
        SCOPED_TRACE(t);
        EXPECT_NE(std::find(names.begin(), names.end(), QString::fromLatin1(t)), names.end());
    }
    ASSERT_NE(graph.FindTable("STRING"), nullptr);
    EXPECT_EQ(graph.FindTable("STRING")->rows.size(), 1u); // reached twice (D and U), kept once
    EXPECT_NE(graph.FindTable("STRING_LOCAL")->FindRow(r.localID), nullptr);
    // The link to the language record is a reference (R), not part of the record.
    ASSERT_EQ(graph.items.size(), 1u);
    EXPECT_EQ(graph.items[0].kind, 'R');
    EXPECT_EQ(graph.items[0].ID, 1121);

    CExtIDArray refers;
    EXPECT_EQ(GetObjectRIDs(F(), r.rID, refers), 1);
    EXPECT_EQ(refers, CExtIDArray({1121}));
    // Without bit 2 the registration row set is dropped at the end.
    ASSERT_EQ(graph.LoadObject(r.rID, 8), 0);
    EXPECT_EQ(graph.FindTable("REGISTRATION"), nullptr);
}

TEST_F(RecordGraph, FindReferencingMatchesLinksAgainstTheRID)
{
    auto s = Session();
    const SpecialRecord target = MakeSpecial(s, 0);
    const SpecialRecord from = MakeSpecial(s, target.rID);
    UpdateCacheNow(F());
    CExtIDArray out;
    EXPECT_EQ(FindReferencing(F(), target.rID, out), 1);
    EXPECT_EQ(out, CExtIDArray({from.rID}));
}

TEST_F(RecordGraph, DeleteRemovesAllRowsButTheRegistration)
{
    auto s = Session();
    const SpecialRecord r = MakeSpecial(s, 1121);
    UpdateCacheNow(F());
    ASSERT_EQ(RowsOf(s, r), 5);
    EXPECT_EQ(CDBObject(&F()).DeleteObject(r.rID, true, false), 0) << answers.LastText().toStdString();
    EXPECT_EQ(RowsOf(s, r), 0);
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + std::to_string(r.rID)), 1);
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM LANGUAGE_DOMAIN WHERE ID = 1021"), 1); // only referred to
    EXPECT_FALSE(F().m_database.InTransaction());
}

TEST_F(RecordGraph, FailureOnALaterTableRollsEverythingBack)
{
    auto s = Session();
    const SpecialRecord r = MakeSpecial(s, 1121);
    UpdateCacheNow(F());
    // STRING comes after SPECIALS and STRING_LOCAL (which refer to it).
    s.runScript("CREATE EXCEPTION ZQ_TEST_KEEP 'kept';\n"
                "SET TERM ^ ;\n"
                "CREATE TRIGGER ZQ_TEST_KEEP FOR STRING BEFORE DELETE AS BEGIN EXCEPTION ZQ_TEST_KEEP; END^\n"
                "SET TERM ; ^\n");
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "loud");
        answers.Clear();
        EXPECT_EQ(CDBObject(&F()).DeleteObject(r.rID, true, quiet), -1);
        EXPECT_EQ(RowsOf(s, r), 5);
        EXPECT_FALSE(F().m_database.InTransaction());
        EXPECT_EQ(answers.Count(), quiet ? 0 : 1);
        EXPECT_FALSE(F().m_database.IsQuietError(-198));
        EXPECT_FALSE(F().m_database.IsQuietError(-297));
    }
    s.runScript("DROP TRIGGER ZQ_TEST_KEEP;\nDROP EXCEPTION ZQ_TEST_KEEP;\n");
}

TEST_F(RecordGraph, UnknownRidLoadsNothing)
{
    CDBObject graph(&F());
    EXPECT_EQ(graph.LoadObjectByRID("999999999999", 10), 0);
    EXPECT_TRUE(graph.tables.empty());
    EXPECT_EQ(graph.LoadObjectByRID("1' OR '1'='1", 10), 0);
}

} // namespace
} // namespace zq::facadetest
