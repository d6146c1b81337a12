// The module-table objects and the classification table on a real database:
// rows and display texts, level arithmetic, and look-ups that give the same
// rows from memory and from the database.
#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabFile3.h"
#include "moduletables/CDAOTabGeographicClassification.h"
#include "moduletables/CDAOTabNote.h"
#include "moduletables/CDAOTabOpportunity.h"
#include "moduletables/CDAOTabOpportunityProduct.h"
#include "moduletables/CDAOTabProductCls.h"
#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"

#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>

namespace {

// The nine objects with the cache types of the program's caching start set,
// in the facade's table list as the edition module registers them.
void RegisterModuleTables(CDynDatabase& f)
{
    // Seven of the nine objects are built on this list. CDAOTabTaskRecurrence and
    // CDAOTabOpportunityProduct take no argument, yet the tests find them in the same list under
    // 117 and 41, so going through m_updater matters for them too.
    CDAODynamicTableList* list = &f.m_tableList;
    // Each table object is handed over here and the caller keeps no pointer to it. The tests fetch
    // the tables back from m_tableList by number.
    const auto add = [&](std::unique_ptr<CDataAccessObjectBase> table, int cacheType, int hashSize) {
        f.m_updater.Add(f.m_database, std::move(table), cacheType, hashSize, 500);
    };
    // The second argument is the cache type. EveryModuleTableShowsItsDisplayText repeats these
    // types in its table of cases, so a change here needs the same change there.
    add(std::make_unique<CDAOTabTask>(list), 3, 0);
    add(std::make_unique<CDAOTabTaskRecurrence>(), 0, 1);
    add(std::make_unique<CDAOTabNote>(list), 3, 0);
    add(std::make_unique<CDAOTabFile3>(list), 3, 0);
    // The look-up test relies on type 1: it expects all rows of this table in memory before its
    // first look-up.
    add(std::make_unique<CDAOTabGeographicClassification>(list), 1, 200);
    add(std::make_unique<CDAOTabAccount>(list), 3, 1000);
    add(std::make_unique<CDAOTabOpportunity>(list), 0, 10);
    add(std::make_unique<CDAOTabProductCls>(list), 0, 10);
    add(std::make_unique<CDAOTabOpportunityProduct>(), 0, 1);
}

QString ConnectString(const zq::test::ScratchDatabase& scratch)
{
    const zq::fb::Target t = scratch.target();
    return QString::fromStdString(zq::test::odbcConnectString(scratch));
}

// The order in which a look-up returns its ids is not compared, since memory and database may
// deliver them differently. The array is taken by value, so the caller's own stays as it was.
std::vector<std::int64_t> Sorted(CExtIDArray ids)
{
    std::vector<std::int64_t> v(ids.begin(), ids.end());
    std::sort(v.begin(), v.end());
    return v;
}

// The level follows from the length alone: up to 2 characters give 0, 3 or 4 give 1, 6 gives 2, 7
// to 10 give 3, and 11 gives 4, which equals the level count and so means too long. The parent
// drops the characters of the last level, 2 for levels 1 and 2 but 4 for level 3: "0102030405"
// becomes "010203", and the incomplete "0102030" becomes "010". Level 0 and codes that are too
// long have an empty parent.
TEST(Hierarchic, LevelsAndParentCodesFollowTheCoding)
{
    // Built without a table list or a connection, because the arithmetic on codes needs neither.
    CDAOTabGeographicClassification geo;
    EXPECT_EQ(geo.GetLevelCount(), 4);
    const struct {
        const char* code;
        int level;
        const char* parent;
    } cases[] = {{"", 0, ""},          {"0", 0, ""},        {"01", 0, ""},           {"010", 1, "0"},
                 {"0101", 1, "01"},    {"010203", 2, "0102"}, {"0102030", 3, "010"}, {"0102030405", 3, "010203"},
                 {"01020304050", 4, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(geo.GetLevel(QString::fromLatin1(c.code)), c.level);
        EXPECT_EQ(geo.GetParentCode(QString::fromLatin1(c.code)), QString::fromLatin1(c.parent));
    }
}

// The tests share one seeded database, but each gets a facade of its own. Rows a test inserts
// therefore stay for the tests after it, while cache types it changes do not.
class ModuleTables : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv as long as it lives, so these must be
        // static and not locals of this method.
        static int argc = 1;
        static char name[] = "moduletablestest";
        static char* argv[] = {name, nullptr};
        // A process may have only one application object, so an existing one is used.
        if (!QApplication::instance())
            new QApplication(argc, argv);
        s_scratch = new zq::test::ScratchDatabase();
        // The rows go in over a connection separate from the facade's, and before SetUp connects,
        // so that the caches find them when they load.
        auto s = s_scratch->attach();
        // The ids count up from 900001 in this order, and the expected results below name them:
        // "0101" is 900002, "ab" is 900009, "A%" is 900010. A new code belongs at the end, and it
        // changes the expected count of 11. The last four codes differ only in case or hold
        // characters that are wildcards in SQL LIKE.
        const char* codes[] = {"01", "0101", "0102", "010203", "0101020304", "02", "0201", "AB", "ab", "A%", "A_"};
        int id = 900001;
        for (const char* code : codes)
            s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE, NAME) VALUES (" + std::to_string(id++) + ", '" +
                      code + "', 0)");
        // DATE, like FROM in the NOTE row below, is a reserved word in SQL and needs the double
        // quotes.
        s.execute("INSERT INTO TASK (ID, SUBJECT, \"DATE\", PRIORITY) VALUES (910001, 'Call back', NULL, 3)");
        // The NULL subject is there to show that it is displayed as an empty text, as an unknown
        // id is.
        s.execute("INSERT INTO TASK (ID, SUBJECT) VALUES (910002, NULL)");
        s.execute("INSERT INTO JFILE3 (ID, NAME, COMPRESSED) VALUES (920001, 'a.txt', 1)");
        s.execute("INSERT INTO JFILE3 (ID, NAME, COMPRESSED) VALUES (920002, 'b.txt', NULL)");
        s.execute("INSERT INTO TASK_RECURRENCE (ID, TASK) VALUES (930001, 910001)");
        s.execute("INSERT INTO NOTE (ID, SUBJECT, \"FROM\", SET0) VALUES (931001, 'Minutes', 940001, 2)");
        s.execute("INSERT INTO OPPORTUNITY (ID, SUBJECT, CLIENT, STATUS) VALUES (932001, 'Big deal', 940001, 4)");
        s.execute("INSERT INTO PRODUCT_CLS (ID, NAME, CODE) VALUES (933001, 'Widgets', 'W1')");
        // The two numbers are the ids of the OPPORTUNITY and PRODUCT_CLS rows inserted just above.
        s.execute("INSERT INTO OPPORTUNITY_PRODUCT (ID, OPPORTUNITY, PRODUCT) VALUES (934001, 932001, 933001)");
    }
    static void TearDownTestSuite()
    {
        delete s_scratch;
        s_scratch = nullptr;
    }
    void SetUp() override
    {
        // The order counts: the tables are registered first, then the facade connects, and Init
        // comes last, so that it finds both the tables and an open database.
        m_facade = std::make_unique<CDynDatabase>(CExtDatabase::Firebird);
        // The display values read names from STRING.
        m_facade->m_updater.Add(m_facade->m_database, &m_facade->m_tabString, 3, 1000, 500, false);
        RegisterModuleTables(*m_facade);
        m_facade->Connect(ConnectString(*s_scratch));
        m_facade->m_updater.Init(m_facade->m_database);
    }
    void TearDown() override
    {
        // The list is reset while the facade, and with it the database, still exists.
        m_facade->m_tableList.Reset(true);
        m_facade.reset();
    }
    // The table must be registered under 81, since the pointer is dereferenced at once.
    CDAOTabGeographicClassification& Geo() { return *m_facade->m_tableList.Get<CDAOTabGeographicClassification>(81); }
    CExtDatabase& Db() { return m_facade->m_database; }

    static zq::test::ScratchDatabase* s_scratch;
    std::unique_ptr<CDynDatabase> m_facade;
};

zq::test::ScratchDatabase* ModuleTables::s_scratch = nullptr;

TEST_F(ModuleTables, LookUpsGiveTheSameRowsFromMemoryAndFromTheDatabase)
{
    // These two checks guard the comparison. Were the table not held in memory, both runs would
    // read the database and agree without proving anything.
    ASSERT_EQ(Geo().GetCacheType(), 1);
    ASSERT_EQ(Geo().GetCachedCount(), 11);
    // The answers of one run; the array sizes match the numbers of masks, prefixes and codes
    // below.
    struct Result {
        std::vector<std::int64_t> byLevel[3], byPrefix[6];
        std::int64_t found[4];
    };
    // Bit n of a mask asks for level n: 2 asks for level 1, 0 for no level, and 255 covers every
    // level the seeded codes have.
    const int masks[3] = {0, 2, 255};
    // The empty prefix and "x" have no expected list further down; for them it only counts that
    // memory and database agree.
    const char* prefixes[6] = {"01", "", "A%", "A_", "ab", "x"};
    const char* codes[4] = {"0101", "ab", "A%", "zz"};
    // The same calls serve both runs. Only the cache type set on the table decides where the
    // answers come from.
    auto run = [&] {
        Result r;
        for (int i = 0; i < 3; ++i) {
            CExtIDArray ids;
            Geo().GetIDsByLevel(Db(), masks[i], ids);
            r.byLevel[i] = Sorted(ids);
        }
        for (int i = 0; i < 6; ++i) {
            CExtIDArray ids;
            Geo().FindByPrefix(Db(), QString::fromLatin1(prefixes[i]), ids);
            r.byPrefix[i] = Sorted(ids);
        }
        for (int i = 0; i < 4; ++i)
            r.found[i] = Geo().Find(Db(), QString::fromLatin1(codes[i]));
        return r;
    };
    // This run must come before the change of cache type below.
    const Result memory = run();
    Geo().SetCacheType(0, 3);  // every look-up now reads the database
    const Result database = run();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(memory.byLevel[i], database.byLevel[i]) << "mask " << masks[i];
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(memory.byPrefix[i], database.byPrefix[i]) << "prefix " << prefixes[i];
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(memory.found[i], database.found[i]) << "code " << codes[i];

    // The literal checks look at the memory result only; through the comparisons above they hold
    // for the database as well.
    EXPECT_TRUE(memory.byLevel[0].empty());
    EXPECT_EQ(memory.byLevel[1], (std::vector<std::int64_t> {900002, 900003, 900007}));  // 3 or 4 characters
    EXPECT_EQ(memory.byLevel[2].size(), 11u);
    EXPECT_EQ(memory.byPrefix[0], (std::vector<std::int64_t> {900001, 900002, 900003, 900004, 900005}));
    EXPECT_EQ(memory.byPrefix[2], (std::vector<std::int64_t> {900010}));  // no wildcard: only "A%"
    // Used as a LIKE pattern, "A_" would also match "A%".
    EXPECT_EQ(memory.byPrefix[3], (std::vector<std::int64_t> {900011}));
    EXPECT_EQ(memory.byPrefix[4], (std::vector<std::int64_t> {900009}));  // case-sensitive
    EXPECT_EQ(memory.found[0], 900002);
    EXPECT_EQ(memory.found[1], 900009);
    EXPECT_EQ(memory.found[2], 900010);
    // A code without a row gives 0, whereas a failed query gives -1, as the next test shows.
    EXPECT_EQ(memory.found[3], 0);
}

TEST_F(ModuleTables, ADatabaseErrorIsShownAndEndsTheLookUp)
{
    // With its registered type 1 the table could answer from memory and would never notice the
    // closed database.
    Geo().SetCacheType(0, 3);
    QString shown;
    const int mode = zq::GetMessageMode();
    zq::SetMessageMode(zq::MessageCollect);
    // The collector points to a local variable, so it has to be taken away again before this test
    // ends. For that reason only EXPECT checks stand in between: a failing ASSERT would return
    // early and leave pointer and mode behind.
    zq::SetMessageCollector(&shown);
    Db().Close();
    EXPECT_EQ(Geo().Find(Db(), QStringLiteral("01")), -1);
    CExtIDArray ids {1};
    Geo().FindByPrefix(Db(), QStringLiteral("01"), ids);
    EXPECT_EQ(ids.size(), 1u);  // what was there before stays
    zq::SetMessageCollector(nullptr);
    zq::SetMessageMode(mode);
    // Find fails first, so its message leads the collected text. It carries the name
    // CDAOTabHierarchic although the object is a CDAOTabGeographicClassification.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("CDAOTabHierarchic::Find: "))) << shown.toStdString();
}

TEST_F(ModuleTables, ModuleTablesReadRowsAndDisplayTexts)
{
    auto* tasks = m_facade->m_tableList.Get<CDAOTabTask>(35);
    ASSERT_NE(tasks, nullptr);
    const s_Task task = tasks->Get(Db(), 910001);
    EXPECT_EQ(task.SUBJECT, QStringLiteral("Call back"));
    EXPECT_EQ(task.PRIORITY, 3);
    EXPECT_TRUE(task.DATE.IsNull());
    EXPECT_EQ(tasks->GetDisplayValue(Db(), 910001, 0, 0).GetText(), QStringLiteral("Call back"));
    // A row with a NULL subject and an id without a row both give an empty text and not an error.
    EXPECT_TRUE(tasks->GetDisplayValue(Db(), 910002, 0, 0).GetText().isEmpty());
    EXPECT_TRUE(tasks->GetDisplayValue(Db(), 999999, 0, 0).GetText().isEmpty());

    auto* files = m_facade->m_tableList.Get<CDAOTabFile3>(101);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->Get(Db(), 920001).COMPRESSED, 1);
    // NULL in the column is read as 0.
    EXPECT_EQ(files->Get(Db(), 920002).COMPRESSED, 0);
    EXPECT_EQ(files->GetDisplayValue(Db(), 920001, 0, 0).GetText(), QStringLiteral("a.txt"));

    // GetBase is enough for what all tables offer, such as the display text; reading the record
    // itself needs the typed Get below.
    auto* recurrences = m_facade->m_tableList.GetBase(117);
    EXPECT_TRUE(recurrences->GetDisplayValue(Db(), 930001, 0, 0).GetText().isEmpty());
    EXPECT_EQ(m_facade->m_tableList.Get<CDAOTabTaskRecurrence>(117)->Get(Db(), 930001).TASK, 910001);
}

TEST_F(ModuleTables, EveryModuleTableShowsItsDisplayText)
{
    // ACCOUNT is left to its own test, which inserts its rows. An empty text is expected for the
    // two link tables and for the classification row, whose NAME was seeded as 0.
    const struct {
        std::int64_t table, id;
        const char* name;
        const char* text;
        int cacheType;
    } cases[] = {{35, 910001, "TASK", "Call back", 3},          {117, 930001, "TASK_RECURRENCE", "", 0},
                 {103, 931001, "NOTE", "Minutes", 3},            {101, 920001, "JFILE3", "a.txt", 3},
                 {37, 932001, "OPPORTUNITY", "Big deal", 0},     {45, 933001, "PRODUCT_CLS", "Widgets", 0},
                 {41, 934001, "OPPORTUNITY_PRODUCT", "", 0},     {81, 900001, "GEOGRAPHIC_CLASSIFICATION", "", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDataAccessObjectBase* table = m_facade->m_tableList.GetBase(c.table);
        EXPECT_EQ(table->GetTableName(), QString::fromLatin1(c.name));
        EXPECT_EQ(table->GetCacheType(), c.cacheType);
        EXPECT_EQ(table->GetDisplayValue(Db(), c.id, 0, 0).GetText(), QString::fromLatin1(c.text));
        EXPECT_TRUE(table->GetDisplayValue(Db(), 999999, 0, 0).GetText().isEmpty());
    }
    auto* notes = m_facade->m_tableList.Get<CDAOTabNote>(103);
    EXPECT_EQ(notes->Get(Db(), 931001).FROM, 940001);
    EXPECT_EQ(notes->Get(Db(), 931001).SET0, 2);
    EXPECT_EQ(m_facade->m_tableList.Get<CDAOTabOpportunityProduct>(41)->Get(Db(), 934001).PRODUCT, 933001);
    // Search columns: the classification offers four, PRODUCT_CLS none.
    const s_SearchColumn* geo = m_facade->m_tableList.GetBase(81)->GetSearchColumns();
    // The entries are read next, so a null pointer has to end the test here.
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ(QString::fromUtf16(geo[3].column), QStringLiteral("INTERNATIONAL_TEL_PREFIX"));
    // The entry after the fourth column has id 0, which marks the end of the list.
    EXPECT_EQ(geo[4].id, 0);
    const std::int64_t kinds[] = {3, 1, 4, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(geo[i].kind, kinds[i]) << geo[i].id;
    EXPECT_EQ(m_facade->m_tableList.GetBase(45)->GetSearchColumns(), nullptr);
    EXPECT_EQ(QString::fromUtf16(m_facade->m_tableList.GetBase(104)->GetSearchColumns()[2].label), QStringLiteral("City"));
}

TEST_F(ModuleTables, AccountReadsThePictureFlagWithoutThePicture)
{
    // These rows are inserted after Init has run, so the accounts must be found although they were
    // not there when the caches loaded.
    auto s = s_scratch->attach();
    s.execute("INSERT INTO ACCOUNT (ID, NAME, NAME_DETAIL) VALUES (940001, 'Smith', 'Ltd')");
    s.execute("INSERT INTO ACCOUNT (ID, NAME, PICTURE) VALUES (940002, 'Jones', 'xyz')");
    auto* accounts = m_facade->m_tableList.Get<CDAOTabAccount>(104);
    ASSERT_NE(accounts, nullptr);
    // PICTURE in the record is a flag, 0 for NULL and 1 for a stored picture, and not the content
    // 'xyz'.
    EXPECT_EQ(accounts->Get(Db(), 940001).PICTURE, 0);
    EXPECT_EQ(accounts->Get(Db(), 940002).PICTURE, 1);
    // The detail follows the name after a comma. Without a detail, as for 'Jones', the comma is
    // left out too.
    EXPECT_EQ(accounts->GetDisplayValue(Db(), 940001, 0, 0).GetText(), QStringLiteral("Smith, Ltd"));
    EXPECT_EQ(accounts->GetDisplayValue(Db(), 940002, 0, 0).GetText(), QStringLiteral("Jones"));
}

} // namespace
