// The directory frame and tree against the sample database.
#include "FrameTestSupport.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CDirFrame.h"
#include "ui/frames/CSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordChange.h"

#include <QSplitter>

#include <gtest/gtest.h>

using namespace zq::frametest;
using namespace zq::frames;

namespace {

// The number is repeated in the ini section name VIEW-601 that the tests write and read, so the
// two must change together.
enum : int { ViewRight = 601 };

// Each test writes the root list to the ini file first and then calls Open, which builds a real
// directory frame over the fake host and the sample database. The database is shared by the whole
// process, so a test that changes rows has to put them back for the tests after it.
class DirTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zq::test::ensureApplication();
        scope = std::make_unique<FrameTestScope>();
        // Has to follow the scope, whose constructor replaces the host and would drop a view added
        // earlier.
        Host().AddView(ViewRight, QStringLiteral("Items"), &TestList::staticMetaObject);
    }
    void WriteRoots(const QString& roots, const QString& def = {})
    {
        CIniFile ini(scope->IniPath());
        ini.WriteString(QStringLiteral("ROOTELEMENTS"), roots, QStringLiteral("VIEW-601"));
        // Without a default the DEFROOT key is not written at all, rather than written empty.
        if (!def.isEmpty())
            ini.WriteString(QStringLiteral("DEFROOT"), def, QStringLiteral("VIEW-601"));
    }
    // Returns null when the frame cannot be created, which is why the tests assert on the result
    // before using it. The tree belongs to the frame held by the fixture, and a second call would
    // replace that frame.
    CTabDir3View* Open()
    {
        frame = std::make_unique<CDirFrame>(ViewRight);
        frame->resize(500, 300);
        if (!frame->Create())
            return nullptr;
        frame->show();
        CTabDir3View* tree = frame->Tree();
        tree->Setup(ItemTable, {}, TreeRelation, false, nullptr);
        return tree;
    }
    // With a null parent the top-level items of the tree are read, otherwise the children of the
    // parent, in the order shown.
    static QStringList Texts(QTreeWidgetItem* parent, QTreeWidget* tree)
    {
        QStringList out;
        const int n = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
        return out;
    }
    // Members are destroyed in reverse order, so the frame goes while the scope still has the
    // services and the frame data installed.
    std::unique_ptr<FrameTestScope> scope;
    std::unique_ptr<CDirFrame> frame;
    zq::MessageAnswerer answers {IDOK};
};

TEST_F(DirTreeTest, ShowsRootsSortedAndWritesThemBackInTheirOrder)
{
    // The list holds two entries that name no record, and Beta stands before Alpha, so that
    // sorting and skipping both show in the tree.
    WriteRoots(RidOf(Beta) + ";abc;0;" + RidOf(Alpha) + ";", RidOf(Beta));
    CTabDir3View* tree = Open();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Texts(nullptr, tree->TreeCtrl()), (QStringList {QStringLiteral(" Alpha"), QStringLiteral(" Beta *")}));
    EXPECT_EQ(tree->RootRIDs(), (QList<std::int64_t> {Alpha, Beta}));
    // The host's directory slots find the tree from any window of the frame.
    EXPECT_EQ(CTabDir3View::FromWindow(frame->RightPane()), tree);
    EXPECT_EQ(CTabDir3View::FromWindow(frame.get()), tree);
    QWidget stranger;
    EXPECT_EQ(CTabDir3View::FromWindow(&stranger), nullptr);
    // The default root is not only marked with a star, it is also the item selected after opening.
    EXPECT_EQ(tree->GetSelKey(), Beta);
    tree->onCommand(CmdSaveLayout);
    QString roots;
    CIniFile(scope->IniPath()).GetString(QStringLiteral("ROOTELEMENTS"), roots, QStringLiteral("VIEW-601"));
    // Saving keeps the order and the unusable entries of the stored list, although the tree shows
    // Alpha first and only two items.
    EXPECT_EQ(roots, RidOf(Beta) + ";abc;0;" + RidOf(Alpha) + ";");
}

TEST_F(DirTreeTest, ExpandsLazilyAndForgetsChildrenOnCollapse)
{
    WriteRoots(RidOf(Alpha) + ";");
    CTabDir3View* tree = Open();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* alpha = tree->TreeCtrl()->topLevelItem(0);
    // Nothing is read below a root until it is expanded; the indicator alone tells that there is
    // something to read.
    EXPECT_EQ(alpha->childCount(), 0);
    EXPECT_EQ(alpha->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    alpha->setExpanded(true);
    EXPECT_EQ(Texts(alpha, tree->TreeCtrl()),
              (QStringList {QStringLiteral(" Apple"), QStringLiteral(" Apricot"), QStringLiteral(" Avocado")}));
    QTreeWidgetItem* apple = alpha->child(0);
    EXPECT_EQ(apple->childCount(), 0);  // not expanded yet, but it shows it has children
    EXPECT_EQ(apple->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Avocado has no links of its own in the sample data, so it gets no indicator, unlike Apple,
    // which links to Acorn.
    EXPECT_EQ(alpha->child(2)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    alpha->setExpanded(false);
    EXPECT_EQ(alpha->childCount(), 0);
    alpha->setExpanded(true);
    // The children are read anew after the collapse dropped them, and the count shows that none is
    // missing or doubled.
    EXPECT_EQ(alpha->childCount(), 3);
}

TEST_F(DirTreeTest, FollowsRecordChangesWithoutTouchingDeletedItems)
{
    WriteRoots(RidOf(Alpha) + ";");
    CTabDir3View* tree = Open();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* alpha = tree->TreeCtrl()->topLevelItem(0);
    alpha->setExpanded(true);
    ASSERT_EQ(alpha->childCount(), 3);
    tree->TreeCtrl()->setCurrentItem(alpha->child(1));  // Apricot, about to go
    // The item about to be removed is both current and bold, so the tree holds more than one
    // reference to it when the notice arrives.
    tree->SetBoldItem(Apricot);
    Execute("UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = 5006");
    s_RecordChange change;
    // Read after the update, so that the notice carries the record's new TYPE of 1.
    Data()->GetRegistration(Apricot, change.registration);
    change.objectType.OID = ItemTable;
    zq::win::sendMsg(tree, zq::win::WM_RECORD_CHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    EXPECT_EQ(Texts(alpha, tree->TreeCtrl()), (QStringList {QStringLiteral(" Apple"), QStringLiteral(" Avocado")}));
    // The bold item must be forgotten along with the removed tree item, or the tree would keep a
    // pointer to a deleted object.
    EXPECT_EQ(tree->BoldItem(), nullptr);
    // Marked deleted, Apricot went with its link: both back for what follows.
    Execute("UPDATE REGISTRATION SET \"TYPE\" = 0 WHERE ID = 5006");
    // 7003 is the ID the seed gave the link from Alpha to Apricot, so this restores the row as it
    // was.
    Execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (7003, 5001, 5006, 10)");
    // A new link shows under the expanded parent at the parent's next notice.
    Execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (7100, 5001, 5002, 10)");
    Data()->GetRegistration(Alpha, change.registration);
    zq::win::sendMsg(tree, zq::win::WM_RECORD_CHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    Execute("DELETE FROM OBJECT_RELATION2 WHERE ID = 7100");
    // Alpha is a root: its own rebuild reconciles its children.
    EXPECT_EQ(alpha->childCount(), 4);
    // A change of another table is not this tree's business.
    change.objectType.OID = 35;
    // Link 7100 was deleted without a notice, which left Beta on show as the fourth child; the
    // full refresh reads the links again and leaves three.
    tree->RefreshAll();
    EXPECT_EQ(alpha->childCount(), 3);
}

TEST_F(DirTreeTest, MarksAnItemLinkedFromAFlaggedRecord)
{
    // Beta (object type 1) links to Apple with index 4 and its COMMON row is flagged.
    Execute("INSERT INTO COMMON (ID, REG_ID, WHAT, SET0) VALUES (8001, 5002, '', 1)");
    // The link uses index 4, not the tree's index 10, so it affects Apple's overlay without making
    // Apple a child of Beta.
    Execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (7200, 5002, 5003, 4)");
    WriteRoots(RidOf(Alpha) + ";");
    CTabDir3View* tree = Open();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* alpha = tree->TreeCtrl()->topLevelItem(0);
    alpha->setExpanded(true);
    EXPECT_EQ(tree->Overlay(alpha), 0);
    EXPECT_EQ(tree->Overlay(alpha->child(0)), 1);
    // Both rows go again because later tests use the same database.
    Execute("DELETE FROM OBJECT_RELATION2 WHERE ID = 7200");
    Execute("DELETE FROM COMMON WHERE ID = 8001");
}

TEST_F(DirTreeTest, DefaultRootOnlyFromATopLevelItem)
{
    WriteRoots(RidOf(Alpha) + ";" + RidOf(Beta) + ";", RidOf(Alpha));
    CTabDir3View* tree = Open();
    ASSERT_NE(tree, nullptr);
    QTreeWidget* t = tree->TreeCtrl();
    EXPECT_EQ(t->topLevelItem(0)->text(0), QStringLiteral(" Alpha *"));
    // The three cases run from no item over a child to a root. The first two must only bring up a
    // message, and the star moves with the third.
    tree->SetClickedItem(nullptr);
    tree->onCommand(CmdDirDefaultRoot);
    EXPECT_EQ(answers.LastText(), QStringLiteral("No item selected"));
    t->topLevelItem(0)->setExpanded(true);
    tree->SetClickedItem(t->topLevelItem(0)->child(0));
    tree->onCommand(CmdDirDefaultRoot);
    EXPECT_EQ(answers.LastText(), QStringLiteral("Selected item is not a root item"));
    tree->SetClickedItem(t->topLevelItem(1));
    tree->onCommand(CmdDirDefaultRoot);
    EXPECT_EQ(t->topLevelItem(0)->text(0), QStringLiteral(" Alpha"));
    EXPECT_EQ(t->topLevelItem(1)->text(0), QStringLiteral(" Beta *"));
    QString def;
    CIniFile(scope->IniPath()).GetString(QStringLiteral("DEFROOT"), def, QStringLiteral("VIEW-601"));
    // The new default is in the ini file at once, without a save command in between.
    EXPECT_EQ(def, RidOf(Beta));
    // "Change root" changes nothing; "Open record" opens the clicked item.
    tree->onCommand(CmdDirChangeRoot);
    tree->onCommand(CmdDirOpen);
    // The count of one also proves that the change root command opened nothing, and the assertion
    // keeps back() from being called on an empty list.
    ASSERT_EQ(Host().CallCount("RID_Open"), 1);
    EXPECT_EQ(Host().calls.back().current, Beta);
}

} // namespace
