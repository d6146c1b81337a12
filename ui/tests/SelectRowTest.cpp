// The row selection dialog: bounds, title, buttons, enumeration bit masks and
// confirmation on deactivation.
#include "core/AppMessageBox.h"
#include "core/EnumTables.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CSelectRow2Dlg.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

using zq::win::dlgItem;

namespace {

// Drives the modal row selection dialog from inside and checks what it hands back. Each test first
// registers a callback with whenModal, then calls Select or SelectEnumBits, which returns only
// once the callback has closed the dialog. The callback ticks items and presses buttons through
// the helpers and notes what it sees in locals that are checked afterwards. A confirmed dialog
// returns 1 and writes the ticks into the caller's rows or mask; a rejected one returns 2 and
// leaves them as they were.
class SelectRow : public ::testing::Test {
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};

QTreeWidget* treeOf(QDialog* dlg) { return qobject_cast<QTreeWidget*>(dlgItem(dlg, CSelectRow2Dlg::TreeId)); }
// The id must be that of a push button in the dialog, since the cast gives null for anything else
// and the result is used at once.
void click(QDialog* dlg, int id) { qobject_cast<QPushButton*>(dlgItem(dlg, id))->click(); }

// Ticks or unticks the item with that text as a click would, then lets the
// posted check message arrive.
void setTick(QDialog* dlg, const QString& text, bool on)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on. The item is made
    // current before its state changes, and the dialog reacts to the tick only when its posted
    // message is delivered, so titles and ticks may be read after the last line here.
    QTreeWidget* tree = treeOf(dlg);
    const auto found = tree->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    tree->setCurrentItem(found[0]);
    found[0]->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    QCoreApplication::sendPostedEvents();
}

bool ticked(QDialog* dlg, const QString& text)
{
    // The text must be in the tree: value(0) is null when nothing matches.
    return treeOf(dlg)->findItems(text, Qt::MatchExactly).value(0)->checkState(0) == Qt::Checked;
}

QList<s_SelectRow> threeRows()
{
    // Only Bert starts ticked, so the count begins at 1. The fourth and fifth arguments are the
    // low and high halves of the 64-bit data, and Carl leaves out the colour to get the default.
    return {s_SelectRow(1, "Anna", 0, 11, 0, 0x0000FF), s_SelectRow(2, "Bert", 1, -1, 7, 0x00FF00),
            s_SelectRow(3, "Carl", 0, 0, 0)};
}

} // namespace

TEST_F(SelectRow, MaxOneUndoesTheSecondTick)
{
    QList<s_SelectRow> rows = threeRows();
    QString titleAfter;
    // Each flag starts at the value that fails its check, so a callback that never ran cannot
    // pass.
    bool anna = true, bert = false, selectDidNothing = false;
    zq::test::whenModal([&](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Selected 1/1");
        // Bert already fills the limit of one; Anna would make two, so her tick is taken back and
        // Bert's stays.
        setTick(dlg, "Anna", true);
        anna = ticked(dlg, "Anna");
        bert = ticked(dlg, "Bert");
        titleAfter = dlg->windowTitle();
        click(dlg, CSelectRow2Dlg::SelectAllId);
        selectDidNothing = !ticked(dlg, "Carl") && dlg->windowTitle() == "Selected 1/1";
        click(dlg, IDOK);
    });
    CSelectRow2Dlg dlg;
    EXPECT_EQ(dlg.Select(rows, 0, 1), 1);
    EXPECT_FALSE(anna);
    EXPECT_TRUE(bert);
    EXPECT_EQ(titleAfter, "Selected 1/1");
    EXPECT_TRUE(selectDidNothing);
    EXPECT_EQ(rows[0].ticked, 0);
    EXPECT_EQ(rows[1].ticked, 1);
}

// A caption says what is chosen, before the count.
TEST_F(SelectRow, ACaptionSaysWhatIsChosen)
{
    QList<s_SelectRow> rows = threeRows();
    QStringList titles;
    zq::test::whenModal([&](QDialog* dlg) {
        titles << dlg->windowTitle();
        // Clearing goes below the minimum of one, yet the dialog can still be rejected, and Select
        // returns 2.
        click(dlg, CSelectRow2Dlg::ClearId);
        titles << dlg->windowTitle();
        dlg->reject();
    });
    CSelectRow2Dlg dlg;
    dlg.SetCaption(QStringLiteral("Language of records and code lists"));
    EXPECT_EQ(dlg.Select(rows, 1, 1), 2);
    EXPECT_EQ(titles, (QStringList {QStringLiteral("Language of records and code lists - Selected 1/1"),
                                    QStringLiteral("Language of records and code lists - Selected 0/1")}));
}

TEST_F(SelectRow, NoLimitSelectsAllAndKeepsTheCallersFields)
{
    QList<s_SelectRow> rows = threeRows();
    QString title;
    zq::test::whenModal([&](QDialog* dlg) {
        // With NoLimit the title shows the bare count, without a slash and maximum.
        EXPECT_EQ(dlg->windowTitle(), "Selected 1");
        click(dlg, CSelectRow2Dlg::SelectAllId);
        title = dlg->windowTitle();
        click(dlg, IDOK);
    });
    CSelectRow2Dlg dlg;
    EXPECT_EQ(dlg.Select(rows, 0, CSelectRow2Dlg::NoLimit), 1);
    EXPECT_EQ(title, "Selected 3");
    ASSERT_EQ(rows.size(), 3);
    for (const s_SelectRow& r : rows)
        EXPECT_EQ(r.ticked, 1);
    EXPECT_EQ(rows[0].data, 11);
    // Bert's low half is -1 and must join as unsigned: 7 * 2^32 + 4294967295 = 34359738367.
    // Sign-extended, it would set every high bit and lose the 7.
    EXPECT_EQ(rows[1].data, (std::int64_t(7) << 32) | 0xFFFFFFFFll) << "both halves of the data";
    EXPECT_EQ(rows[0].colour, 0x0000FFu);
    EXPECT_EQ(rows[1].colour, 0x00FF00u);
    EXPECT_EQ(rows[2].colour, 0xFFFFFFu) << "the default colour";
}

TEST_F(SelectRow, OkOutsideTheBoundsStaysOpenAndCancelLeavesTheRows)
{
    QList<s_SelectRow> rows = threeRows();
    bool stayedOpen = false;
    zq::test::whenModal([&](QDialog* dlg) {
        click(dlg, CSelectRow2Dlg::ClearId);
        EXPECT_EQ(dlg->windowTitle(), "Selected 0/3");
        click(dlg, IDOK);  // fewer than two
        stayedOpen = dlg->isVisible();
        // Carl is ticked in the dialog alone; the reject that follows must keep this from reaching
        // rows.
        setTick(dlg, "Carl", true);
        dlg->reject();
    });
    CSelectRow2Dlg dlg;
    EXPECT_EQ(dlg.Select(rows, 2, 3), 2);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(rows[1].ticked, 1) << "unchanged after Escape";
    EXPECT_EQ(rows[2].ticked, 0);
}

TEST_F(SelectRow, LosingActivationConfirmsWithinTheBounds)
{
    for (bool withinBounds : {true, false}) {
        SCOPED_TRACE(withinBounds);
        QList<s_SelectRow> rows = threeRows();
        bool openAfterDeactivate = false;
        zq::test::whenModal([&](QDialog* dlg) {
            // Bert and Carl make two, which meets the minimum of the bounds 2 to 3; Bert alone is
            // one too few, and the dialog has to stay open.
            if (withinBounds)
                setTick(dlg, "Carl", true);
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(dlg, &deactivate);
            QCoreApplication::sendPostedEvents();  // the confirmation it posted
            openAfterDeactivate = dlg->isVisible();
            // A dialog still open must be closed here, or Select would not return.
            if (openAfterDeactivate)
                dlg->reject();
        });
        CSelectRow2Dlg dlg;
        EXPECT_EQ(dlg.Select(rows, 2, 3), withinBounds ? 1 : 2);
        EXPECT_EQ(openAfterDeactivate, !withinBounds);
    }
}

TEST_F(SelectRow, SortedRowsKeepTheirRows)
{
    QList<s_SelectRow> rows = {s_SelectRow(1, "zeta", 0, 0, 0), s_SelectRow(2, "alpha", 0, 0, 0)};
    QString firstShown;
    zq::test::whenModal([&](QDialog* dlg) {
        firstShown = treeOf(dlg)->topLevelItem(0)->text(0);
        setTick(dlg, "zeta", true);
        click(dlg, IDOK);
    });
    CSelectRow2Dlg dlg;
    // The last argument, 1, asks for sorting: alpha is shown first, while zeta stays at rows[0] in
    // the caller's list.
    EXPECT_EQ(dlg.Select(rows, 0, CSelectRow2Dlg::NoLimit, nullptr, 1), 1);
    EXPECT_EQ(firstShown, "alpha");
    EXPECT_EQ(rows[0].ticked, 1) << "the tick lands on the row, not on the position";
    EXPECT_EQ(rows[1].ticked, 0);
}

namespace {
s_EnumItem item(int value, const char16_t* text)
{
    // The empty braces fill the text with zeros. The copy below leaves out the terminator, so the
    // text must be shorter than the array for a zero to remain after it.
    s_EnumItem e{value, {}};
    std::char_traits<char16_t>::copy(e.text, text, std::char_traits<char16_t>::length(text));
    return e;
}
} // namespace

TEST_F(SelectRow, EnumBitsRoundTrip)
{
    const s_EnumItem table[] = {item(0, u"none"), item(2, u"read"), item(5, u"write"), item(40, u"too far"), item(-1, u"")};
    // Each table value is a bit number: 0x24 has bits 2 and 5 set, so "read" and "write" start
    // ticked and "none", bit 0, does not.
    unsigned mask = 0x24;
    std::vector<QString> shownTicked;
    int rowsShown = 0;
    zq::test::whenModal([&](QDialog* dlg) {
        QTreeWidget* tree = treeOf(dlg);
        rowsShown = tree->topLevelItemCount();
        for (int i = 0; i < rowsShown; ++i)
            if (tree->topLevelItem(i)->checkState(0) == Qt::Checked)
                shownTicked.push_back(tree->topLevelItem(i)->text(0));
        // Unticking bit 5 takes 0x20 out of 0x24 and leaves 0x04.
        setTick(dlg, "write", false);
        click(dlg, IDOK);
    });
    CSelectRow2Dlg dlg;
    EXPECT_EQ(dlg.SelectEnumBits(table, &mask, 0, CSelectRow2Dlg::NoLimit), 1);
    // Values 0, 2 and 5 give the three rows; 40 and the -1 entry give none.
    EXPECT_EQ(rowsShown, 3) << "a value beyond bit 31 is left out";
    EXPECT_EQ(shownTicked, (std::vector<QString>{"read", "write"}));
    EXPECT_EQ(mask, 0x04u);

    zq::test::whenModal([&](QDialog* dlg) {
        // Confirmed, this would add bit 0 and make the mask 0x05; the reject keeps 0x04.
        setTick(dlg, "none", true);
        dlg->reject();
    });
    EXPECT_EQ(dlg.SelectEnumBits(table, &mask, 0, CSelectRow2Dlg::NoLimit), 2);
    EXPECT_EQ(mask, 0x04u) << "unchanged on cancel";
}
