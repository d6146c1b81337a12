// Window helpers, editor creators and the coloured controls.
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "platform/qtlayer/WindowMessages.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CColorButton.h"
#include "ui/CColorStatusBar.h"
#include "ui/CDateEdit.h"
#include "ui/CExtCombo.h"
#include "ui/EditorCreators.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Checks the free helpers that find tree items and child windows or read and set dialog items,
// then the functions that create editors, and last the status bar and the coloured button. Most
// tests build a few widgets, call a helper and look at the widget itself as well as at the
// returned value. Host plays the parent window of the created editors and records the messages
// they post to it.
class Helpers : public ::testing::Test {
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};

// Keeps the message number and the first parameter in order of arrival. The second parameter is
// dropped and the answer is 0.
struct Host : QWidget, zq::win::MsgTarget {
    std::vector<std::pair<zq::win::UINT, zq::win::WPARAM>> got;
    zq::win::LRESULT windowProc(zq::win::UINT m, zq::win::WPARAM w, zq::win::LPARAM) override
    {
        got.emplace_back(m, w);
        return 0;
    }
};

} // namespace

TEST_F(Helpers, FindTreeItemByDataSearchesDepthFirst)
{
    QTreeWidget tree;
    auto* a = new QTreeWidgetItem(&tree, {"a"});
    auto* a1 = new QTreeWidgetItem(a, {"a1"});
    auto* a2 = new QTreeWidgetItem(a, {"a2"});
    auto* b = new QTreeWidgetItem(&tree, {"b"});
    auto* b1 = new QTreeWidgetItem(b, {"b1"});
    EXPECT_EQ(FindTreeItemByData(&tree, 0), a) << "items without data have 0: the first item";
    a->setData(0, Qt::UserRole, qint64(1));
    a1->setData(0, Qt::UserRole, qint64(2));
    a2->setData(0, Qt::UserRole, qint64(3));
    // a2 and b share the data 3. Depth first means that a2, below a, is met before the top-level
    // b.
    b->setData(0, Qt::UserRole, qint64(3));
    // This value does not fit into 32 bits, so a search that cut the data down would miss b1.
    b1->setData(0, Qt::UserRole, qint64(5000000000));
    struct Case { std::int64_t data; QTreeWidgetItem* start; QTreeWidgetItem* expected; };
    // A start item is itself searched, as {3, b, b} shows. From a1 the search goes on to its
    // sibling a2 but not up to the parent a, so 1 is not found. From b it does not go back to a1.
    const Case cases[] = {
        {3, nullptr, a2}, {5000000000, nullptr, b1}, {3, b, b}, {2, b, nullptr}, {3, a1, a2}, {1, a1, nullptr}, {9, nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(FindTreeItemByData(&tree, c.data, c.start), c.expected);
    }
}

TEST_F(Helpers, FindChildOfClassWalksChildrenThenSiblings)
{
    QWidget root;
    auto* first = new QWidget(&root);
    auto* edit1 = new QLineEdit(first);
    auto* second = new QWidget(&root);
    auto* edit2 = new QLineEdit(second);
    EXPECT_EQ(FindChildOfClass(&root, QLineEdit::staticMetaObject), edit1);
    // With true the search from root gives the later of the two edits. Below second there is just
    // one edit, so both forms give the same result there.
    EXPECT_EQ(FindChildOfClass(&root, QLineEdit::staticMetaObject, true), edit2);
    EXPECT_EQ(FindChildOfClass(second, QLineEdit::staticMetaObject), edit2);
    EXPECT_EQ(FindChildOfClass(first, QWidget::staticMetaObject), first) << "the window itself";
    EXPECT_EQ(FindChildOfClass(second, QLineEdit::staticMetaObject, true), edit2);
    EXPECT_EQ(FindChildOfClass(&root, QCheckBox::staticMetaObject), nullptr);
}

TEST_F(Helpers, DialogItemHelpersCheckTheItemKind)
{
    QWidget dlg;
    auto* edit = new QLineEdit(&dlg);
    auto* label = new QLabel("static", &dlg);
    auto* check = new QCheckBox(&dlg);
    // The dialog helpers find their item by this number among the children of dlg, so the numbers
    // must be set before the first call.
    zq::win::setCtrlId(edit, 100);
    zq::win::setCtrlId(label, 101);
    zq::win::setCtrlId(check, 102);

    // The last argument limits the length. It is set on the edit and also cuts the text given, so
    // hello becomes hel.
    EXPECT_TRUE(SetDlgEditText(100, "hello", &dlg, 3));
    EXPECT_EQ(edit->maxLength(), 3);
    EXPECT_EQ(edit->text(), "hel");
    EXPECT_FALSE(SetDlgEditText(101, "changed", &dlg)) << "a static text is no edit";
    EXPECT_EQ(label->text(), "static");
    EXPECT_FALSE(SetDlgEditText(999, "x", &dlg));
    QString out;
    EXPECT_TRUE(GetDlgEditText(100, out, &dlg));
    EXPECT_EQ(out, "hel");
    EXPECT_FALSE(GetDlgEditText(102, out, &dlg));

    int state = -1;
    // The value 2 is Qt's partly checked state and must come back as 2, although the box is not
    // made tristate here. Each value differs from the one before, so a call without effect would
    // show.
    for (int s : {1, 0, 2}) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(SetDlgCheck(102, s, &dlg));
        EXPECT_TRUE(GetDlgCheck(102, state, &dlg));
        EXPECT_EQ(state, s);
    }
    EXPECT_FALSE(SetDlgCheck(100, 1, &dlg));
    EXPECT_FALSE(GetDlgCheck(101, state, &dlg));
}

TEST_F(Helpers, ClipboardAndWaitCursor)
{
    EXPECT_TRUE(CopyToClipboard("4200000000123"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "4200000000123");
    {
        // The cursor is set for the lifetime of this object. The inner block ends it, and the
        // override must then be gone.
        CExtWaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Helpers, CreatorsNumberTheirControlsAndUseTheControlFont)
{
    Host host;
    const QRect r(0, 0, 120, 22);
    // NextControlId uses up a number itself, so the first editor created gets the one after it.
    const int start = zq::ui::NextControlId() + 1;
    QComboBox* yesNo = zq::ui::CreateYesNoCombo(&host, r);
    QPlainTextEdit* multi = zq::ui::CreateMultiLineEdit(&host, r);
    QLineEdit* two = zq::ui::CreateTwoCharEdit(&host, r);
    QLineEdit* number = zq::ui::CreateNumberEdit(&host, r);
    CDateEdit* date = zq::ui::CreateDateEdit(&host, r);
    CExtCombo* choice = zq::ui::CreateChoiceList(&host, r);
    // This follows the order of creation, since control i is expected to have the number start +
    // i. An editor created in between would shift the later ones.
    const QWidget* numbered[] = {yesNo, multi, two, number, date};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(zq::win::ctrlId(numbered[i]), start + i);
        EXPECT_EQ(numbered[i]->font().pixelSize(), 16);
    }
    // The choice list has a fixed number instead of one from the counter, so five numbers are used
    // up and the next call gives start + 5.
    EXPECT_EQ(zq::win::ctrlId(choice), zq::ui::ChoiceListId);
    EXPECT_EQ(zq::ui::NextControlId(), start + 5) << "the choice list takes no number";

    EXPECT_EQ(yesNo->itemText(0), "YES");
    EXPECT_EQ(yesNo->itemText(1), "NO");
    zq::ui::SelectYesNo(yesNo, false);
    EXPECT_EQ(yesNo->currentIndex(), 1);
    EXPECT_EQ(two->maxLength(), 2);

    number->setFocus();
    // QLineEdit refuses an insertion as a whole if the result is invalid, so the digits 12 do not
    // get in either.
    number->insert("12a");
    EXPECT_EQ(number->text(), "") << "digits only";
    number->insert("12");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(number, &enter);
    EXPECT_TRUE(host.got.empty()) << "posted, not sent";
    // Enter only queues the message for the parent. It reaches Host when the posted events are
    // delivered here.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(host.got.size(), 1u);
    EXPECT_EQ(host.got[0].first, zq::win::UINT(zq::win::WM_GRID_ENDEDIT));
    EXPECT_EQ(host.got[0].second, 0u);
}

TEST_F(Helpers, TextSetters)
{
    QLineEdit edit;
    zq::ui::SetEditTextSelectAll(&edit, "abc");
    EXPECT_EQ(edit.selectedText(), "abc");
    zq::ui::SetEditTextSelectFirst(&edit, "xyz");
    EXPECT_EQ(edit.selectedText(), "x");
    // For a line edit the window text is its content, not a title.
    zq::ui::SetWindowTextOf(&edit, "plain");
    EXPECT_EQ(edit.text(), "plain");
}

TEST_F(Helpers, StatusBarPanesKeepTextColourAndFormat)
{
    CColorStatusBar bar;
    bar.SetPaneText(2, "de", zq::win::rgb(255, 255, 0), DT_CENTER);
    bar.SetPaneText(3, "Saved", zq::win::rgb(0, 255, 0));
    // Panes 16 and -1 are out of range. Writing to them does nothing, and reading pane 16 gives an
    // empty text.
    bar.SetPaneText(16, "ignored", 0);
    bar.SetPaneText(-1, "ignored", 0);
    EXPECT_EQ(bar.GetPaneText(2), "de");
    EXPECT_EQ(bar.GetPaneColour(2), zq::win::rgb(255, 255, 0));
    EXPECT_EQ(bar.GetPaneText(16), "");
    bar.StartClearTimer(10);
    EXPECT_TRUE(zq::test::WaitFor([&] { return bar.GetPaneText(3).isEmpty(); })) << "the timer clears pane 3";
    // The timer must leave the other panes as they are.
    EXPECT_EQ(bar.GetPaneText(2), "de");
}

// A pane of a set width widens for a longer text and keeps its width for
// a shorter one; the bar asks for the width of all its panes, which a main
// window takes as its least width (a narrower window would cut them).
TEST_F(Helpers, StatusPanesShowTheirTextsWhole)
{
    CColorStatusBar bar;
    bar.SetPaneWidth(1, 60);
    bar.SetPaneWidth(2, 60);
    const QString owner = QStringLiteral("ADMINISTRATOR : Sales department : Local database");
    bar.SetPaneText(1, QStringLiteral("de"), 0);
    bar.SetPaneText(2, owner, 0);
    QLabel* pane1 = nullptr;
    QLabel* pane2 = nullptr;
    // The pane labels are found by their text, so the texts must be set first and must differ from
    // each other.
    for (QLabel* label : bar.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("de"))
            pane1 = label;
        if (label->text() == owner)
            pane2 = label;
    }
    ASSERT_NE(pane1, nullptr);
    ASSERT_NE(pane2, nullptr);
    EXPECT_EQ(pane1->width(), 60) << "a short text keeps the set width";
    // The margin lies on both sides of the text, so it is taken off twice to get the room left for
    // the letters.
    EXPECT_GE(pane2->contentsRect().width() - 2 * pane2->margin(), pane2->fontMetrics().horizontalAdvance(owner));
    EXPECT_GE(bar.minimumWidth(), pane1->width() + pane2->width());
    // Shorter again: back to the set width.
    bar.SetPaneText(2, QStringLiteral("x"), 0);
    EXPECT_EQ(pane2->width(), 60);
}

TEST_F(Helpers, ColourButtonPaintsItsColours)
{
    CColorButton button;
    button.resize(80, 24);
    button.SetColors("&Late", zq::win::rgb(255, 255, 255), zq::win::rgb(200, 0, 0));
    EXPECT_EQ(button.text(), "&Late");
    const QImage image = button.grab().toImage();
    // The pixel is half-way down the 24 pixel high button and near its left edge, away from the
    // middle of the label.
    EXPECT_EQ(QColor(image.pixel(6, 12)), QColor(200, 0, 0)) << "filled with the fill colour";
}
