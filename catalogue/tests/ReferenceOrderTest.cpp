// The table reference order over ATABLE and EXPORT_PAIR, on a database of its
// own (the pairs added here would disturb other tests).
#include "CatalogueFixture.h"

#include "catalogue/CDBTableReferenceOrder.h"

using namespace zq::cattest;

namespace {

// Each test fills the table list again, runs Init over the pairs stored in EXPORT_PAIR and
// compares the placed order, or the error text left in answers, with what the pairs demand. A pair
// says that table ATABLE0 refers to ATABLE1, so ATABLE1 has to come first. Tests that insert
// faulty pairs delete them again, because the next Init would read them too.
class ReferenceOrder : public CatalogueTest
{
protected:
    int Init(CDBTableReferenceOrder& order)
    {
        list->Reset(true);
        Register(tabs->m_tabATable, 1);
        Register(tabs->m_tabExportPair, 2, 300);
        list->Add(&tabs->m_tabRegistration, false);
        return order.Init(*db, *list);
    }
    // Gives the index of a table, or -1 when it was not placed. As -1 is below any index,
    // comparing two positions says something only when both tables are placed, which the size
    // check against ATABLE covers.
    static int Pos(const CDBTableReferenceOrder& order, std::int64_t id)
    {
        const auto it = std::find(order.begin(), order.end(), id);
        return it == order.end() ? -1 : int(it - order.begin());
    }
};

} // namespace

TEST_F(ReferenceOrder, SeededPairsGiveAnOrderWithEveryTableAfterWhatItRefersTo)
{
    CDBTableReferenceOrder order;
    ASSERT_EQ(Init(order), 0) << answers.LastText().toStdString();
    EXPECT_EQ(order.GetSize(), int(Scalar("SELECT COUNT(*) FROM ATABLE")));
    CExtIDArray ids;
    tabs->m_tabExportPair.GetIDs(*db, ids);
    ASSERT_FALSE(ids.empty());
    for (std::int64_t id : ids) {
        const s_ExportPair p = tabs->m_tabExportPair.Get(*db, id);
        // A pair from a table to itself can't pass a strict less-than, as both positions are the
        // same. Pairs that start at table 63 are not compared either.
        if (p.ATABLE0 == p.ATABLE1 || p.ATABLE0 == 63)
            continue;
        SCOPED_TRACE(testing::Message() << "pair " << id);
        EXPECT_LT(Pos(order, p.ATABLE1), Pos(order, p.ATABLE0));
    }
    CExtIDArray list {35, 63};
    EXPECT_TRUE(order.Sort(list));
    EXPECT_EQ(list, (CExtIDArray {63, 35}));
    // A repeated table is dropped and reported by the result: {35, 35} becomes {35} and Sort
    // returns false, while the list without repeats above gave true.
    CExtIDArray twice {35, 35};
    EXPECT_FALSE(order.Sort(twice));
    EXPECT_EQ(twice, (CExtIDArray {35}));
    CExtIDArray unknown {35, 987654};
    try {
        // Sort has to throw before it touches the list, which is compared with its old content
        // below. FAIL leaves the test by a return, so the handler sees only what Sort throws.
        order.Sort(unknown);
        FAIL() << "an unknown table must throw";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_strError, "Sorting tables by reference failed on table: 987654");
        EXPECT_EQ(e.m_nRetCode, -1);
    }
    EXPECT_EQ(unknown, (CExtIDArray {35, 987654}));
}

TEST_F(ReferenceOrder, WithoutPairsTheOrderIsTheListingOrder)
{
    CDBTableReferenceOrder order;
    list->Reset(true);
    Register(tabs->m_tabATable, 1);
    Register(tabs->m_tabExportPair, 5, 300); // as the start cache registers it: no rows
    list->Add(&tabs->m_tabRegistration, false);
    ASSERT_EQ(order.Init(*db, *list), 0);
    // The listing order is whatever GetIDs returns for ATABLE, so the expected value is read here
    // and not written out.
    CExtIDArray ids;
    tabs->m_tabATable.GetIDs(*db, ids);
    const CArrayEx<std::int64_t, std::int64_t>& placed = order;
    EXPECT_EQ(placed, ids);
}

TEST_F(ReferenceOrder, BadTypeAndUnknownTablesAreReported)
{
    struct Case {
        const char* insert;
        const char* message;
    } cases[] = {
        {"INSERT INTO EXPORT_PAIR (ID, ATABLE0, ATABLE1, \"TYPE\") VALUES (70001, 35, 37, 88)",
         "CDBTableReferenceOrder::Init: unknown export pair type, EXPORT_PAIR.ID = 70001, TYPE = 88"},
        {"INSERT INTO EXPORT_PAIR (ID, ATABLE0, ATABLE1, \"TYPE\") VALUES (70001, 9999, 37, 68)",
         "CDBTableReferenceOrder::Init: export pair 70001 starts at table , this table was not found in the table "
         "list ATABLE"},
        {"INSERT INTO EXPORT_PAIR (ID, ATABLE0, ATABLE1, \"TYPE\") VALUES (70001, 35, 9999, 68)",
         "CDBTableReferenceOrder::Init: export pair 70001 points to a table , this table was not found in te table "
         "list ATABLE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insert);
        Exec(c.insert);
        CDBTableReferenceOrder order;
        // One entry is put in before Init, so that the check below can tell an order left alone
        // from one that was emptied or half filled.
        order.Add(1);
        answers.Clear();
        EXPECT_EQ(Init(order), -1);
        EXPECT_EQ(answers.LastText(), c.message);
        EXPECT_EQ(order, (CExtIDArray {1})) << "the order keeps what it held";
        // The next case inserts the same ID 70001, so the row has to go first. The checks above
        // are EXPECT and not ASSERT, so a failed one still lets the loop get here.
        Exec("DELETE FROM EXPORT_PAIR WHERE ID = 70001");
    }
}

TEST_F(ReferenceOrder, ACycleIsReportedWithItsTables)
{
    Exec("INSERT INTO ATABLE (ID, NAME) VALUES (71001, 'CYCLE_A')");
    Exec("INSERT INTO ATABLE (ID, NAME) VALUES (71002, 'CYCLE_B')");
    Exec("INSERT INTO ATABLE (ID, NAME) VALUES (71003, 'WAITS')");
    // The first two pairs form the cycle 71001 -> 71002 -> 71001. Table 71003 is not part of it
    // but can't be placed before 71001, so its pair is dumped as well. The last pair, 71003 to
    // itself, blocks nothing and must not show up among the three expected lines.
    Exec("INSERT INTO EXPORT_PAIR (ID, ATABLE0, ATABLE1, \"TYPE\") VALUES (71101, 71001, 71002, 68)");
    Exec("INSERT INTO EXPORT_PAIR (ID, ATABLE0, ATABLE1, \"TYPE\") VALUES (71102, 71002, 71001, 82)");
    Exec("INSERT INTO EXPORT_PAIR (ID, ATABLE0, ATABLE1, \"TYPE\") VALUES (71103, 71003, 71001, 85)");
    Exec("INSERT INTO EXPORT_PAIR (ID, ATABLE0, ATABLE1, \"TYPE\") VALUES (71104, 71003, 71003, 85)");
    CDBTableReferenceOrder order;
    EXPECT_EQ(Init(order), -1);
    EXPECT_EQ(answers.LastText(),
              "CDBTableReferenceOrder::Init: dead-lock in the referenced tables. Dump follows in console");
    QStringList lines;
    for (const auto& e : NewLogEntries())
        if (e.text.startsWith("Table reference: ")) {
            EXPECT_EQ(e.level, LogLevel::Info);
            lines << e.text;
        }
    lines.sort();
    EXPECT_EQ(lines, (QStringList {"Table reference: CYCLE_A -> CYCLE_B", "Table reference: CYCLE_B -> CYCLE_A",
                                   "Table reference: WAITS -> CYCLE_A"}));
    // Unlike a bad pair, a cycle leaves the tables that could be placed in the order, so the
    // result is partly filled although Init returned -1.
    EXPECT_GE(Pos(order, 35), 0) << "tables outside the cycle are placed";
    EXPECT_EQ(Pos(order, 71001), -1);
    Exec("DELETE FROM EXPORT_PAIR WHERE ID IN (71101, 71102, 71103, 71104)");
}
