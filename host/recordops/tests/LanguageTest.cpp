// The default language of records: one language chosen for all records,
// Cancel in the choice, refused records.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/RecordLanguage.h"
#include "host/views/ViewsSupport.h"

#include "facade/CDynDatabase.h"

#include <algorithm>

using namespace zq::recopstest;
using zq::host::recordops::RID_SetLang;

namespace {

// What the row-selection slot was given, and the language it marks (0: the
// user cancels).
struct Offer {
    std::vector<QString> texts;
    std::vector<int> ticked;
    unsigned minCount = 0, maxCount = 0;
    int sort = 0;
    // Compared with each row's text, so it must match an offered name exactly. Left empty, it
    // makes the slot return 0.
    QString pick;
};
// Global because the slot is a plain function pointer with no argument to carry test state; SetUp
// clears it before each test.
Offer g_offer;

int ScriptedSelectRows(QList<s_SelectRow>* rows, unsigned minCount, unsigned maxCount, int sort)
{
    g_offer.minCount = minCount;
    g_offer.maxCount = maxCount;
    g_offer.sort = sort;
    for (s_SelectRow& row : *rows) {
        g_offer.texts.push_back(row.text);
        // The tick is recorded before the next line overwrites it, so the test sees what the
        // caller had preset.
        g_offer.ticked.push_back(row.ticked);
        // Clears the tick on rows that do not match, so at most the picked language is left
        // marked.
        row.ticked = row.text == g_offer.pick;
    }
    return g_offer.pick.isEmpty() ? 0 : 1;
}

class LanguageTest : public RecordOpsTest {
protected:
    void SetUp() override
    {
        RecordOpsTest::SetUp();
        g_offer = {};
        saved = zq::host::Services()->SelectRows;
        // The services table outlives the test, so the previous slot is kept in saved and put back
        // in TearDown.
        zq::host::Services()->SelectRows = ScriptedSelectRows;
    }
    void TearDown() override
    {
        zq::host::Services()->SelectRows = saved;
        RecordOpsTest::TearDown();
    }
    std::int64_t Language(std::int64_t rID)
    {
        return Count("SELECT DEFAULT_LANGUAGE FROM REGISTRATION WHERE ID = " + std::to_string(rID));
    }
    void Pick(const QString& name) { g_offer.pick = name; }

    decltype(s_DynServices::SelectRows) saved = nullptr;
};

// The refused record sits between two that succeed, so b can only change if the run goes on after
// the refusal. Picking "Deutsch" turns 1021 into 1022 for a and b.
TEST_F(LanguageTest, SetsTheChosenLanguageOnEveryRecord)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    const std::int64_t foreign = AddItem("foreign", Facade().m_currentUserID + 1000);
    ZqIDList list;
    for (std::int64_t id : {a, foreign, b})
        list.Add(id);
    Pick(QStringLiteral("Deutsch"));
    // Answers the one question, the refusal of foreign, so that the run continues.
    progress.answers = {1};

    zq::host::Services()->RID_SetLang(&list, 1);

    ASSERT_GE(zq::host::views::Languages(false).size(), 2u);
    // Every language, none marked, exactly one to be marked, shown sorted.
    EXPECT_EQ(g_offer.texts.size(), zq::host::views::Languages(false).size());
    EXPECT_TRUE(std::all_of(g_offer.ticked.begin(), g_offer.ticked.end(), [](int t) { return t == 0; }));
    EXPECT_EQ(g_offer.minCount, 1u);
    EXPECT_EQ(g_offer.maxCount, 1u);
    EXPECT_EQ(g_offer.sort, 1);
    // The caller's list shrinks to the changed records in their old order: {a, foreign, b} becomes
    // {a, b}.
    EXPECT_EQ(std::vector<std::int64_t>(list.begin(), list.end()), (std::vector<std::int64_t> {a, b}));
    EXPECT_EQ(Language(a), 1022);
    EXPECT_EQ(Language(b), 1022);
    EXPECT_EQ(Language(foreign), 1021);
    // Asserted, not just expected, because the next check indexes the first question.
    ASSERT_EQ(progress.Questions().size(), 1u);
    // Which right is missing, and whose record it is (a user row that is gone is named by its number).
    EXPECT_TRUE(progress.Questions()[0].text.startsWith(
        QStringLiteral("ERROR: Access denied. You may not change this record. It is owned by the user %1")
            .arg(Facade().m_currentUserID + 1000)))
        << progress.Questions()[0].text.toStdString();
    EXPECT_EQ(progress.shown[0].caption, QStringLiteral("Changing default language"));
}

TEST_F(LanguageTest, CancelledChoiceKeepsTheCallersList)
{
    const std::int64_t a = AddItem("a");
    ZqIDList list;
    list.Add(a);
    Pick(QString());  // cancelled

    RID_SetLang(&list, 0);

    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(Language(a), 1021);
    // The language is chosen before any progress window opens, so cancelling leaves none behind.
    EXPECT_EQ(progress.windows, 0);
}

} // namespace
