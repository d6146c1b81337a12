// Key bookkeeping of the keyed combo, list, tree and list view.
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CColorListBox.h"
#include "ui/CExtCombo.h"
#include "ui/CExtList.h"
#include "ui/CExtListCtrl.h"
#include "ui/FillComboFromTable.h"
#include "ui/CTreeEdit.h"
#include "ui/ItemKeys.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QMouseEvent>

#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {
// Checks that items keep the right key while they are added, inserted, sorted, deleted and reset
// in the combo, list, tree and list view. An item's user data holds a one-based index into an
// array of keys, with 0 for no key, which is why some tests plant a stale index after a reset. The
// tree tests also count how often the column is measured and the layout changes. The last test
// fills a combo from a table that makes up its records.
class KeyedControls : public ::testing::Test {
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};
} // namespace

TEST(ItemKeys, NoneForZeroNegativeAndBeyond)
{
    zq::ui::ItemKeys keys;
    // set takes the index an item has so far and returns the one it must store from now on. An
    // index of 0 means no key yet, so two such calls give 1 and 2.
    EXPECT_EQ(keys.set(0, 100), 1);
    EXPECT_EQ(keys.set(0, 200), 2);
    EXPECT_EQ(keys.set(1, 111), 1) << "an item with a key is overwritten in place";
    EXPECT_EQ(keys.get(1), 111);
    EXPECT_EQ(keys.get(2), 200);
    for (int data : {0, -1, 3}) {
        SCOPED_TRACE(data);
        EXPECT_FALSE(keys.get(data).has_value());
    }
    // With two keys held, 7 points at nothing. The key is appended as the third instead of leaving
    // a gap.
    EXPECT_EQ(keys.set(7, 5), 3) << "an index beyond the keys gets a new one";
}

TEST_F(KeyedControls, ComboInsertsAppendsAndFindsByKey)
{
    CExtCombo combo;
    EXPECT_EQ(combo.AddItem("b", 20), 0);
    // Inserting at 0 moves b to row 1. Its key must move with it, so row 1 gives 20 below.
    EXPECT_EQ(combo.AddItem("a", 10, 0), 0) << "inserted at 0";
    EXPECT_EQ(combo.AddItem("c", 30, 5), 2) << "an index beyond the count appends";
    EXPECT_EQ(combo.itemText(2), "c");
    EXPECT_EQ(combo.GetItemKey(0), 10);
    EXPECT_EQ(combo.GetItemKey(1), 20);
    EXPECT_EQ(combo.GetItemKey(3), -1);
    EXPECT_EQ(combo.FindItem(30), 2);
    EXPECT_EQ(combo.FindItem(99), -1);
    EXPECT_TRUE(combo.SelectItem(20));
    EXPECT_EQ(combo.GetSelKey(), 20);
    EXPECT_FALSE(combo.SelectItem(99));
    EXPECT_TRUE(combo.SetItemKey(1, 21));
    // Row 1 is the one selected by key 20. Changing its key leaves the selection alone, so the new
    // key is reported.
    EXPECT_EQ(combo.GetSelKey(), 21);
    combo.addItem("no key");
    EXPECT_EQ(combo.GetItemKey(3), -1);
    combo.ResetContent();
    EXPECT_EQ(combo.count(), 0);
    combo.addItem("x");
    // Index 1 was valid before the reset. It must give no key now, or a new item would take over
    // the key of a removed one.
    combo.setItemData(0, 1);  // a stale index after the reset
    EXPECT_EQ(combo.GetItemKey(0), -1);
}

TEST_F(KeyedControls, ListKeepsKeysOfDeletedItemsUntilReset)
{
    CExtList list;
    EXPECT_EQ(list.AddItem("one", 1), 0);
    EXPECT_EQ(list.AddItem("two", 2), 1);
    // Zero is a usable key here. A missing key is told apart by -1.
    EXPECT_EQ(list.AddItem("zero", 0, 0), 0);
    list.addItem("no key");
    EXPECT_EQ(list.GetItemKey(3), -1) << "added without a key";
    EXPECT_TRUE(list.DeleteItem(0));
    // Row 0 is gone and the rest move up by one, and their keys go with them.
    EXPECT_EQ(list.GetItemKey(0), 1);
    EXPECT_EQ(list.GetItemKey(1), 2);
    list.setCurrentRow(1);
    EXPECT_EQ(list.GetCaretKey(), 2);
    list.ResetContent();
    // The range covers a row below zero and rows that held items before the reset.
    for (int i = -1; i < 4; ++i)
        EXPECT_EQ(list.GetItemKey(i), -1);
    EXPECT_EQ(list.GetCaretKey(), -1);
}

TEST_F(KeyedControls, SortedListKeepsEachKeyOnItsOwnItem)
{
    CExtList list;
    list.setSortingEnabled(true);
    EXPECT_EQ(list.AddItem("pear", 3), 0);
    // Sorting moves apple above pear while it is being added. The key has to go to the row where
    // the item ended up, or pear would get it.
    EXPECT_EQ(list.AddItem("apple", 1), 0) << "the row the item was sorted to";
    EXPECT_EQ(list.AddItem("melon", 2), 1);
    const std::vector<std::pair<QString, std::int64_t>> expected {{"apple", 1}, {"melon", 2}, {"pear", 3}};
    for (int row = 0; row < int(expected.size()); ++row) {
        EXPECT_EQ(list.item(row)->text(), expected[size_t(row)].first);
        EXPECT_EQ(list.GetItemKey(row), expected[size_t(row)].second) << row;
    }
}

TEST_F(KeyedControls, LockedListIgnoresLeftClicks)
{
    CExtList list;
    list.resize(200, 200);
    list.AddItem("one", 1);
    list.AddItem("two", 2);
    list.show();
    const QPoint at = list.visualItemRect(list.item(1)).center();
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked);
        // Row 0 is made current again on each pass, so the click on row 1 has a visible effect
        // when the list is unlocked.
        list.setCurrentRow(0);
        list.SetLocked(locked);
        QMouseEvent press(QEvent::MouseButtonPress, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Item views receive their mouse events through the viewport, so the press goes there and
        // not to the list.
        QApplication::sendEvent(list.viewport(), &press);
        EXPECT_EQ(list.currentRow(), locked ? 0 : 1);
        // The position is noted even when the locked list ignores the click.
        EXPECT_EQ(list.LastMousePos(), at);
    }
}

TEST_F(KeyedControls, TreeFindsTheFirstLiveItemOfAKey)
{
    CTreeEdit tree;
    auto* a = new QTreeWidgetItem(&tree, {"a"});
    auto* b = new QTreeWidgetItem(a, {"b"});
    auto* c = new QTreeWidgetItem(&tree, {"c"});
    auto* d = new QTreeWidgetItem(&tree, {"d"});
    tree.SetItemKey(c, 7);
    // b stands before c in the tree but gets the key after it. FindItem goes by the order in which
    // keys were given, so it returns c.
    tree.SetItemKey(b, 7);
    tree.SetItemKey(a, 1);
    EXPECT_EQ(tree.FindItem(7), c) << "c got the key first";
    QList<QTreeWidgetItem*> all;
    EXPECT_EQ(tree.FindAllItems(7, all), 2);
    EXPECT_TRUE(all.contains(b) && all.contains(c));
    // The tree answers 0 for an item without a key, where the lists and the combo answer -1.
    EXPECT_EQ(tree.GetItemKey(d), 0);
    EXPECT_EQ(tree.GetItemKey(nullptr), 0);
    EXPECT_EQ(tree.FindItem(99), nullptr);

    delete c;  // its key stays in the array; the live b must still be found
    EXPECT_EQ(tree.FindItem(7), b);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    auto* e = new QTreeWidgetItem(&tree, {"e"});
    // Index 1 belonged to an item deleted above. A result of 0 shows that the key array was
    // emptied too.
    e->setData(0, Qt::UserRole, 1);
    EXPECT_EQ(tree.GetItemKey(e), 0) << "the keys went with the items";
}

namespace {

// A tree that counts how often its column is measured: each measure reads
// the size of up to a thousand items.
class MeasuredTree : public CTreeEdit {
public:
    // Counts the call and passes it on, so the column gets its usual width. The method is const,
    // so the counter has to be mutable.
    int sizeHintForColumn(int column) const override
    {
        ++measures;
        return CTreeEdit::sizeHintForColumn(column);
    }
    mutable int measures = 0;
};

} // namespace

// Many items changed at once (a refresh: names, pictures, new items) lay the
// tree out once, and the column still fits the widest name after them; a
// single change afterwards is fitted as before.
TEST_F(KeyedControls, TreeFitsItsColumnOnceForManyChanges)
{
    constexpr int Items = 300;
    MeasuredTree tree;
    for (int i = 0; i < Items; ++i)
        tree.SetItemKey(new QTreeWidgetItem(&tree, {QStringLiteral("item %1").arg(i)}), i + 1);
    tree.resize(120, 300);
    tree.show();
    // Lets the first layout finish, so that its measuring is not counted below.
    zq::test::HandlePending();
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    const QString longName = QStringLiteral("a name far wider than the pane that shows the tree");
    const int before = tree.measures;
    {
        // Column fitting is held back while this object lives. The end of the block must come
        // before the width is checked.
        const CTreeEdit::Changes changes(tree);
        for (int i = 0; i < Items; ++i) {
            QTreeWidgetItem* item = tree.topLevelItem(i);
            item->setText(0, QStringLiteral("renamed item %1").arg(i));
            item->setIcon(0, QIcon(picture));
        }
        tree.SetItemKey(new QTreeWidgetItem(&tree, {longName}), Items + 1);
        tree.sortItems(0, Qt::AscendingOrder);
    }
    // Checked before pending events run, so the fit must happen when the block ends and not at
    // some later time.
    EXPECT_GE(tree.columnWidth(0), tree.fontMetrics().horizontalAdvance(longName)) << "the long name is not cut";
    zq::test::HandlePending();
    // At the first change, at the end and the header's own fit after it; one
    // per changed item would be hundreds.
    EXPECT_LE(tree.measures - before, 3) << "the column is measured a few times, not once per changed item";
    EXPECT_EQ(tree.FindItem(Items + 1)->text(0), longName);

    const QString longer = longName + QStringLiteral(", and longer still");
    // No Changes object is alive here, so this one rename has to widen the column by itself.
    tree.topLevelItem(0)->setText(0, longer);
    zq::test::HandlePending();
    EXPECT_GE(tree.columnWidth(0), tree.fontMetrics().horizontalAdvance(longer));
}

// Sorting children puts them in order, and children already in order are
// left alone: the view hears of no layout change (which would make it lay
// out and measure every item again on every refresh).
TEST_F(KeyedControls, TreeSortsOnlyChildrenOutOfOrder)
{
    struct Case {
        const char* what;
        QStringList names;
        QStringList sorted;
        int layoutChanges;
    };
    // Two equal neighbours count as being in order. A check that asked for strictly rising names
    // would sort a, a, b again.
    const Case cases[] = {
        {"out of order", {"b", "c", "a"}, {"a", "b", "c"}, 1},
        {"in order", {"a", "b", "c"}, {"a", "b", "c"}, 0},
        {"equal names in order", {"a", "a", "b"}, {"a", "a", "b"}, 0},
        {"one child", {"a"}, {"a"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null parent stands for the top level, so both passes go through the same SortChildren
        // call.
        for (const bool topLevel : {true, false}) {
            CTreeEdit tree;
            QTreeWidgetItem* parent = topLevel ? nullptr : new QTreeWidgetItem(&tree, {QStringLiteral("parent")});
            for (const QString& name : c.names) {
                if (parent)
                    new QTreeWidgetItem(parent, {name});
                else
                    new QTreeWidgetItem(&tree, {name});
            }
            int layoutChanges = 0;
            // Connected after the items were added, so the count covers the sorting alone.
            QObject::connect(tree.model(), &QAbstractItemModel::layoutChanged, [&] { ++layoutChanges; });
            tree.SortChildren(parent);
            // Qt keeps top-level items as children of the invisible root, which lets the loop
            // below read both cases alike.
            QTreeWidgetItem* holder = parent ? parent : tree.invisibleRootItem();
            QStringList names;
            for (int i = 0; i < holder->childCount(); ++i)
                names << holder->child(i)->text(0);
            EXPECT_EQ(names, c.sorted);
            EXPECT_EQ(layoutChanges, c.layoutChanges);
        }
    }
}

TEST_F(KeyedControls, ListCtrlSelectsEveryRowOfAKey)
{
    CExtListCtrl view;
    view.setColumnCount(1);
    for (int i = 0; i < 5; ++i)
        view.InsertItem(QString::number(i), i % 2 ? 42 : i);
    // This row has key 0. Two selected rows afterwards, not three, show that SelectKey drops an
    // earlier selection.
    view.topLevelItem(0)->setSelected(true);
    view.SelectKey(42);
    const auto selected = view.selectedItems();
    ASSERT_EQ(selected.size(), 2);
    // Odd rows were given 42, which makes rows 1 and 3 the two expected. FindItem gives the first
    // of them.
    EXPECT_EQ(view.indexOfTopLevelItem(selected[0]) % 2, 1);
    EXPECT_EQ(view.FindItem(42), 1);
    EXPECT_EQ(view.FindItem(4), 4);
    EXPECT_EQ(view.FindItem(5), -1);
    EXPECT_EQ(view.GetItemKey(9), -1);
    view.DeleteAllItems();
    EXPECT_EQ(view.FindItem(42), -1);
}

TEST_F(KeyedControls, ListCtrlSelectsTheFirstRowWhenFocusedWithoutOne)
{
    CExtListCtrl view;
    view.setColumnCount(1);
    view.InsertItem("a", 1);
    view.InsertItem("b", 2);
    // The event is sent directly, so the test depends neither on a shown window nor on real focus.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&view, &in);
    ASSERT_NE(view.currentItem(), nullptr);
    EXPECT_EQ(view.indexOfTopLevelItem(view.currentItem()), 0);
    EXPECT_TRUE(view.topLevelItem(0)->isSelected());
}

TEST_F(KeyedControls, ColourListKeysAndColours)
{
    CColorListBox list;
    // The text colour comes first and the background second, as the background check further down
    // shows.
    list.AddItem("red", 5, zq::win::rgb(255, 0, 0), zq::win::rgb(255, 255, 255));
    list.addItem("plain");
    EXPECT_EQ(list.GetItemKey(0), 5);
    EXPECT_EQ(list.GetItemKey(1), -1);
    EXPECT_EQ(list.GetSelKey(), -1);
    list.item(0)->setSelected(true);
    EXPECT_EQ(list.GetSelKey(), 5);
    EXPECT_TRUE(list.SetItemColors(0, zq::win::rgb(0, 0, 255), zq::win::rgb(1, 2, 3)));
    EXPECT_EQ(list.item(0)->background().color(), QColor(1, 2, 3));
    // Row 1 was added by Qt's own addItem and so has no key or colour record to change.
    EXPECT_FALSE(list.SetItemColors(1, 0, 0)) << "an item without a record is left alone";
}

namespace {
// A table that knows three records, by language.
struct FakeTable {
    // Notes the arguments of each call, so a test can see what was passed on.
    std::vector<std::tuple<std::int64_t, std::int64_t, int>> asked;
    CSegmentedText GetDisplayValue(int& /*db*/, std::int64_t id, std::int64_t language, int flags)
    {
        asked.emplace_back(id, language, flags);
        CSegmentedText t(QString("rec%1").arg(id));
        t.AppendText(language == 2 ? "-de" : "-en");
        return t;
    }
};
} // namespace

TEST_F(KeyedControls, FillComboFromTableKeepsTheKeyOrder)
{
    CExtCombo combo;
    combo.AddItem("(none)", 0);
    int db = 0;
    FakeTable table;
    // The result counts the three records added, not the four rows, as the (none) entry stays in
    // front. The keys keep the order given, 30, 10, 20, and each text is set between the brackets.
    EXPECT_EQ(FillComboFromTable(combo, db, table, {30, 10, 20}, "[", "]", std::int64_t(2), 7), 3);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(1), "[rec30-de]");
    EXPECT_EQ(combo.itemText(3), "[rec20-de]");
    EXPECT_EQ(combo.GetItemKey(2), 10);
    EXPECT_EQ(std::get<2>(table.asked.front()), 7) << "display arguments passed on";
}
