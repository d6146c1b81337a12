// The default language of records: one language chosen for all records,
// Cancel in the choice, refused records.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/LanguageChoiceDlg.h"
#include "host/recordops/RecordLanguage.h"
#include "host/views/ViewsSupport.h"

#include "core/facade/CDynDatabase.h"

#include <QListWidget>
#include <QPushButton>

#include <algorithm>

using namespace zq::recopstest;
using zq::host::recordops::LanguageChoiceDlg;
using zq::host::recordops::RID_SetLang;

namespace {

class LanguageTest : public RecordOpsTest {
protected:
    std::int64_t Language(std::int64_t rID)
    {
        return Count("SELECT DEFAULT_LANGUAGE FROM REGISTRATION WHERE ID = " + std::to_string(rID));
    }
    // Marks the language named `name` in the choice.
    void Pick(const QString& name)
    {
        prepareDialog = [this, name](QDialog& dialog) {
            auto& choice = dynamic_cast<LanguageChoiceDlg&>(dialog);
            offered.clear();
            okBeforePick = choice.ok->isEnabled();
            for (int i = 0; i < choice.list->count(); ++i) {
                offered.push_back(choice.list->item(i)->text());
                if (choice.list->item(i)->text() == name)
                    choice.list->item(i)->setSelected(true);
            }
        };
    }
    std::vector<QString> offered;
    bool okBeforePick = true;
};

TEST_F(LanguageTest, SetsTheChosenLanguageOnEveryRecord)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    const std::int64_t foreign = AddItem("foreign", Facade().m_currentUserID + 1000);
    ZqIDList list;
    for (std::int64_t id : {a, foreign, b})
        list.Add(id);
    Pick(QStringLiteral("Deutsch"));
    progress.answers = {1};

    zq::host::Services()->RID_SetLang(&list, 1);

    ASSERT_GE(zq::host::views::Languages(false).size(), 2u);
    EXPECT_FALSE(okBeforePick) << "OK needs one language marked";
    ASSERT_GE(offered.size(), 2u);
    EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end()));
    EXPECT_EQ(std::vector<std::int64_t>(list.begin(), list.end()), (std::vector<std::int64_t> {a, b}));
    EXPECT_EQ(Language(a), 1022);
    EXPECT_EQ(Language(b), 1022);
    EXPECT_EQ(Language(foreign), 1021);
    ASSERT_EQ(progress.Questions().size(), 1u);
    EXPECT_TRUE(progress.Questions()[0].text.startsWith(QStringLiteral("ERROR: Access denied")));
    EXPECT_EQ(progress.shown[0].caption, QStringLiteral("Changing default language"));
}

TEST_F(LanguageTest, CancelledChoiceKeepsTheCallersList)
{
    const std::int64_t a = AddItem("a");
    ZqIDList list;
    list.Add(a);
    dialogAnswer = QDialog::Rejected;

    RID_SetLang(&list, 0);

    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(Language(a), 1021);
    EXPECT_EQ(progress.windows, 0);
}

} // namespace
