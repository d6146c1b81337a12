// The table list: lookup by table ID, refusals, reset and the usage lines.
#include "CatalogueFixture.h"

#include "core/CResourceException.h"

#include "core/CZQException.h"

using namespace zq::cattest;

// GetBase is the strict lookup: for an ID that is not in the list it throws and writes one Error
// entry. Exists and GetTableName answer the same ID with FALSE and an empty text.
TEST_F(CatalogueTest, UnregisteredTableIsLoggedAndRefused)
{
    // The object exists but is not registered yet.
    EXPECT_FALSE(list->Exists(14));
    try {
        list->GetBase(14);
        FAIL() << "GetBase of an unregistered table must throw";
    } catch (const CResourceException& e) {
        EXPECT_EQ(e.GetMessage(), "Database table with ID 14 does not exist");
    }
    const auto entries = NewLogEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, "CDAODynamicTableList::GetBase");
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    EXPECT_EQ(list->GetTableName(14), "");
    // NewLogEntries does not use up what it returns. The count still includes the GetBase entry,
    // so 1 here means that nothing was added.
    EXPECT_EQ(NewLogEntries().size(), 1u) << "GetTableName of an unknown ID logs nothing";
    Register(tabs->m_tabObject, 1);
    EXPECT_EQ(list->GetBase(14), &tabs->m_tabObject);
    EXPECT_EQ(list->GetTableName(14), "OBJECT");
}

TEST_F(CatalogueTest, AddRefusesNullAndDuplicates)
{
    EXPECT_THROW(list->Add(nullptr, false), CMemoryException);
    list->Add(&tabs->m_tabAOption, false);
    // A different object for the same table: the refusal cannot rest on comparing pointers.
    CDAOTabAOption second;
    try {
        list->Add(&second, false);
        FAIL() << "a second AOPTION must be refused";
    } catch (const CZQException& e) {
        EXPECT_EQ(e.GetMessage(), "CDAODynamicTableList::Add: Table 'AOPTION' is already added");
    }
    EXPECT_EQ(list->GetSize(), 1);
    // The refused Add leaves the first object in place, so ID 114 does not lead to second.
    EXPECT_EQ(list->GetBase(114), &tabs->m_tabAOption);
    // An owned module table goes with the list.
    struct ModuleTable : CDAOTabLindexElem {
        // The flag lives outside the object, so it can still be read after the destructor has run.
        explicit ModuleTable(bool* gone) : m_gone(gone) {}
        ~ModuleTable() override { *m_gone = true; }
        bool* m_gone;
    };
    bool gone = false;
    list->Add(std::make_unique<ModuleTable>(&gone));
    EXPECT_EQ(list->GetSize(), 2);
    list->Reset(true);
    EXPECT_TRUE(gone);
    // Resetting a list that is already empty must work too.
    list->Reset(true);
    EXPECT_EQ(list->GetSize(), 0);
}

TEST_F(CatalogueTest, ResetWithoutRemoveEmptiesEveryCache)
{
    Register(tabs->m_tabAOption, 1);
    Register(tabs->m_tabATable, 2);
    // Without rows in the cache the zero counts below would prove nothing.
    ASSERT_GT(tabs->m_tabATable.GetCachedCount(), 0);
    list->Reset(false);
    EXPECT_EQ(list->GetSize(), 2);
    // The casts give both elements one type, which the braced list needs.
    for (CDataAccessObjectBase* t : {static_cast<CDataAccessObjectBase*>(&tabs->m_tabAOption),
                                     static_cast<CDataAccessObjectBase*>(&tabs->m_tabATable)}) {
        EXPECT_EQ(t->GetCachedCount(), 0);
        EXPECT_EQ(t->GetBucketCount(), 1);
        EXPECT_EQ(t->GetElementCount(), 0);
    }
    EXPECT_EQ(tabs->m_tabAOption.Get(*db, 1001).ID, 0) << "type 1 finds nothing until loaded again";
}

TEST_F(CatalogueTest, UsageLinesFollowTheConsoleFormat)
{
    // An empty list writes no line at all.
    list->LogUsage(*db);
    EXPECT_TRUE(NewLogEntries().empty());
    auto& opt = tabs->m_tabAOption;
    list->Add(&opt, false);
    opt.SetCacheType(3, 17);
    s_AOption row;
    for (std::int64_t id : {1001, 1002, 1003})
        opt.GetElement(*db, id, row);
    // 1001 is asked a second time and comes from the cache. That makes 4 GetElement calls, 3
    // database reads and 3 rows held, the figures in the line below.
    opt.GetElement(*db, 1001, row);
    const int dbRows = int(Scalar("SELECT COUNT(*) FROM AOPTION"));
    const int size = int(sizeof(s_AOption));
    list->LogUsage(*db);
    const auto entries = NewLogEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::Info);
    EXPECT_EQ(entries[0].source, "");
    EXPECT_EQ(entries[0].text, QStringLiteral("GetElement: 4\t\t3\t\t(AOPTION, cache type 3), element: %1\tloaded 3\\%2\t(%3 bytes)")
                                   .arg(size).arg(dbRows).arg(3 * size));
}
