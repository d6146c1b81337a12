// The key lookups of the keyed and the coloured list box, and the check
// state of a tree item.
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CColorListBox.h"
#include "ui/CExtList.h"
#include "ui/CTreeEdit.h"

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {

// Checks how rows are found, selected and deleted by the integer key they were added with, in a
// keyed and a coloured list box, and how a tree item's tick reads as a number. FindKey answers a
// missing key with -1 and SelectKey with false. Each test builds its own widgets once SetUp has
// ensured the application object they need.
class ListKeys : public ::testing::Test {
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};

// Rows come out in ascending order, whatever the order of selecting.
std::vector<int> SelectedRows(const QListWidget& list)
{
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

} // namespace

TEST_F(ListKeys, FindSelectAndDeleteByKey)
{
    CExtList list;
    list.AddItem("a", 10);
    list.AddItem("b", 20);
    list.AddItem("c", 10);   // a second item with the same key
    list.AddItem("d", 30, 0);  // inserted first
    // Putting d at index 0 makes the order d, a, b, c, so key 10 sits at rows 1 and 3.
    EXPECT_EQ(list.FindKey(10), 1) << "the first in list order";
    EXPECT_EQ(list.FindKey(30), 0);
    EXPECT_EQ(list.FindKey(99), -1);

    struct Case { QAbstractItemView::SelectionMode mode; std::vector<int> selected; };
    for (const Case& c : {Case {QAbstractItemView::MultiSelection, {0, 2}}, Case {QAbstractItemView::ExtendedSelection, {0, 2}},
                          Case {QAbstractItemView::SingleSelection, {2}}}) {
        SCOPED_TRACE(int(c.mode));
        list.setSelectionMode(c.mode);
        // One list serves all three modes, so rows left selected by one would be counted in the
        // next.
        list.clearSelection();
        EXPECT_TRUE(list.SelectKey(30));
        EXPECT_TRUE(list.SelectKey(20));
        EXPECT_FALSE(list.SelectKey(99));
        EXPECT_EQ(SelectedRows(list), c.selected) << "a multiple selection keeps what it had";
        if (c.mode == QAbstractItemView::SingleSelection) {
            EXPECT_EQ(list.GetCaretKey(), 20) << "the item becomes current";
        }
    }

    // Only a at row 1 goes; d, b, c remain, and c moves from row 3 to row 2.
    list.DeleteKey(10);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.FindKey(10), 2) << "the other item with that key stays";
    list.DeleteKey(99);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.GetItemKey(0), 30);
}

TEST_F(ListKeys, ColourListAddsInWindowColoursAndSelectsByKey)
{
    CColorListBox list;
    EXPECT_EQ(list.AddItem("first", 1), 0);
    EXPECT_EQ(list.AddItem("second", 2), 1);
    EXPECT_EQ(list.AddItem("zero", 3, 0), 0) << "inserted at the index";
    EXPECT_EQ(list.item(0)->text(), "zero");
    EXPECT_EQ(list.GetItemKey(0), 3);
    EXPECT_EQ(list.GetItemKey(2), 2);
    // Row 1 is "first", pushed down by the insertion at 0.
    EXPECT_EQ(list.item(1)->foreground().color(), zq::win::toQColor(zq::win::sysColor(zq::win::SysColor::WindowText)));
    EXPECT_EQ(list.item(1)->background().color(), zq::win::toQColor(zq::win::sysColor(zq::win::SysColor::Window)));

    list.setSelectionMode(QAbstractItemView::MultiSelection);
    EXPECT_TRUE(list.SelectKey(3));
    EXPECT_TRUE(list.SelectKey(2));
    EXPECT_FALSE(list.SelectKey(7));
    EXPECT_EQ(SelectedRows(list), (std::vector<int> {0, 2}));
}

TEST_F(ListKeys, TreeCheckStates)
{
    CTreeEdit tree;
    auto* plain = new QTreeWidgetItem(&tree, {"plain"});
    auto* off = new QTreeWidgetItem(&tree, {"off"});
    off->setCheckState(0, Qt::Unchecked);
    auto* on = new QTreeWidgetItem(&tree, {"on"});
    on->setCheckState(0, Qt::Checked);
    // An item never given a check state reads -1, though its own checkState(0) would say
    // Unchecked, as for "off".
    EXPECT_EQ(TreeGetCheck(&tree, plain), -1);
    EXPECT_EQ(TreeGetCheck(&tree, off), 0);
    EXPECT_EQ(TreeGetCheck(&tree, on), 1);
    EXPECT_EQ(TreeGetCheck(&tree, nullptr), -1);
}
