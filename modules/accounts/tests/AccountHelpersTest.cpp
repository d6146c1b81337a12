// The shared helpers the account forms and lists use, on the host's real
// facade: index-list combos, the keyed combo's DeleteItem, RID lists, and one
// notice text saved in the record's default language.
#include "AccountsTestSupport.h"

#include "moduletables/CDAOTabAccount.h"

#include "facade/CDynDatabase.h"
#include "ui/CExtCombo.h"
#include "ui/FillComboFromIndexList.h"

#include <gtest/gtest.h>

namespace {

using zq::test::ModuleTestHost;
using namespace zq::accountstest;

// An index list of its own (a new database holds lists 4 and 5) with its
// elements stored out of VALUE order.
void SeedLegalForms(zq::fb::FbSession& s)
{
    s.execute("INSERT INTO LINDEX (ID, REG_ID, LINDEX, NAME, CODING) VALUES (97001, 0, 905, 'Legal form', 1)");
    const char* elements[] = {"97011, 'Plc', 2", "97012, 'Sole trader', 0", "97013, 'Partnership', 1",
                              "97014, 'Foundation', 3", "97015, 'Ltd', 2"};
    for (const char* e : elements)
        s.execute(std::string("INSERT INTO LINDEX_ELEM (ID, NAME, \"VALUE\", LINDEX) VALUES (") + e + ", 97001)");
}

class AccountHelpers : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_host = new ModuleTestHost(AccountsOptions(zq::test::ModuleHostOptions::Database::Embedded, SeedLegalForms));
        ASSERT_TRUE(s_host->Start()) << s_host->Error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_host;
        s_host = nullptr;
    }
    ModuleTestHost& Host() { return *s_host; }
    CDynDatabase& Facade() { return Host().Facade(); }

    static ModuleTestHost* s_host;
};

ModuleTestHost* AccountHelpers::s_host = nullptr;

QStringList Items(const CExtCombo& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << QStringLiteral("%1=%2").arg(combo.GetItemKey(i)).arg(combo.itemText(i));
    return items;
}

TEST_F(AccountHelpers, IndexListCombosListAllOneValueOrTheValuesOfABitSet)
{
    const struct {
        int list, value;
        bool mask;
        QStringList items;
    } cases[] = {
        // All, in VALUE order.
        {905, -1, false,
         {"0=Sole trader", "1=Partnership", "2=Plc", "2=Ltd", "3=Foundation"}},
        {905, 2, false, {"2=Plc", "2=Ltd"}},
        {905, 7, false, {}},
        // Mask 5: bits 0 and 2.
        {905, 5, true, {"0=Sole trader", "2=Plc", "2=Ltd"}},
        {905, 0, true, {}},
        // A list number no LINDEX row has fills nothing.
        {4711, -1, false, {}},
    };
    CExtCombo combo;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("list %1 value %2 mask %3").arg(c.list).arg(c.value).arg(c.mask).toStdString());
        combo.AddItem(QStringLiteral("left over"), 99);
        EXPECT_EQ(FillComboFromIndexList(Facade().m_tabLindex, Facade().m_database, c.list, combo, c.value, c.mask),
                  static_cast<int>(c.items.size()));
        // In VALUE order; elements of one VALUE in any order.
        QStringList items = Items(combo);
        for (int i = 1; i < items.size(); ++i)
            EXPECT_LE(items[i - 1].section(u'=', 0, 0).toInt(), items[i].section(u'=', 0, 0).toInt());
        QStringList expected = c.items;
        items.sort();
        expected.sort();
        EXPECT_EQ(items, expected);
    }
}

TEST_F(AccountHelpers, DeleteItemRemovesTheItemOfAKey)
{
    CExtCombo combo;
    combo.AddItem(QStringLiteral("a"), 10);
    combo.AddItem(QStringLiteral("b"), 20);
    combo.AddItem(QStringLiteral("c"), 30);
    EXPECT_TRUE(combo.DeleteItem(20));
    EXPECT_EQ(Items(combo), (QStringList {"10=a", "30=c"}));
    EXPECT_FALSE(combo.DeleteItem(20));
    EXPECT_FALSE(combo.DeleteItem(-1));
    EXPECT_EQ(combo.FindItem(30), 1);
}

TEST_F(AccountHelpers, RIDTextsBecomeRIDsInOrder)
{
    auto* accounts = Host().Table<CDAOTabAccount>(104);
    ASSERT_NE(accounts, nullptr);
    s_Account a, b;
    a.NAME = QStringLiteral("A");
    b.NAME = QStringLiteral("B");
    ASSERT_EQ(accounts->Add(Host().Database(), &a, Language, 1), 0);
    ASSERT_EQ(accounts->Add(Host().Database(), &b, Language, 1), 0);
    const QString ridA = Facade().rID2RID(a.REG_ID, false), ridB = Facade().rID2RID(b.REG_ID, false);
    ASSERT_FALSE(ridA.isEmpty());

    CExtStringArray rids;
    rids.push_back(ridB);
    rids.push_back(ridA);
    CExtIDArray out;
    EXPECT_TRUE(Facade().RIDs2rIDs(rids, out));
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out[0], b.REG_ID);
    EXPECT_EQ(out[1], a.REG_ID);

    // A text that is no RID is bound, not run, and found nowhere: it counts as
    // no record (0); only a database error stops the list.
    CExtStringArray odd;
    odd.push_back(ridA);
    odd.push_back(QStringLiteral("1' OR '1'='1"));
    odd.push_back(ridB);
    CExtIDArray converted;
    EXPECT_TRUE(Facade().RIDs2rIDs(odd, converted));
    ASSERT_EQ(converted.GetSize(), 3);
    EXPECT_EQ(converted[0], a.REG_ID);
    EXPECT_EQ(converted[1], 0);
    EXPECT_EQ(converted[2], b.REG_ID);
}

TEST_F(AccountHelpers, ANoticeIsSavedInTheRecordsDefaultLanguage)
{
    auto* accounts = Host().Table<CDAOTabAccount>(104);
    ASSERT_NE(accounts, nullptr);
    s_Account row;
    row.NAME = QStringLiteral("With notice");
    ASSERT_EQ(accounts->Add(Host().Database(), &row, Language, 4), 0);
    const std::int64_t stringID =
        Facade().SaveDefaultLanguageText(QStringLiteral("ACCOUNT"), row.ID, QStringLiteral("OTHER"), 10025,
                                         QStringLiteral("Meets on Fridays"));
    ASSERT_GT(stringID, 0);
    EXPECT_EQ(Value(Host(), "OTHER", "ACCOUNT WHERE ID = " + std::to_string(row.ID)), "=" + std::to_string(stringID));
    EXPECT_EQ(Count(Host(), "STRING2 WHERE ID = " + std::to_string(stringID)), 1);

    // A record without a default language: nothing written, -1, no message.
    s_Account bare;
    bare.NAME = QStringLiteral("No language");
    ASSERT_EQ(accounts->Add(Host().Database(), &bare, 0, 4), 0);
    Host().Answers().Clear();
    EXPECT_EQ(Facade().SaveDefaultLanguageText(QStringLiteral("ACCOUNT"), bare.ID, QStringLiteral("OTHER"), 10025,
                                               QStringLiteral("Lost?")),
              -1);
    EXPECT_EQ(Host().Answers().Count(), 0);
    EXPECT_EQ(Value(Host(), "OTHER", "ACCOUNT WHERE ID = " + std::to_string(bare.ID)), "<null>");
    // Nor for a row that does not exist.
    EXPECT_EQ(Facade().SaveDefaultLanguageText(QStringLiteral("ACCOUNT"), 999999999, QStringLiteral("OTHER"), 10025,
                                               QStringLiteral("x")),
              -1);
}

} // namespace
