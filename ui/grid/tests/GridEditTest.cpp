// In-place editing: editors by domain in the list's font, commits that the
// owner accepts or refuses, the keys that start and end editing, toggles and
// new records, a refused value kept or dropped on the user's word, the
// editor over its cell through resizes, scrolls, sorts and refills of the
// rows.
#include "ui/grid/tests/GridTestSupport.h"

#include "core/AppMessageBox.h"
#include "core/CTimestamp.h"
#include "ui/CDateEdit.h"
#include "ui/grid/GridDates.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace zq::grid;
using zq::test::GridOwner;
using zq::test::columnTable;
using zq::test::gridColumn;

namespace {

// Puts the text in at one stroke, without key events. Null matches neither cast and is left alone,
// so a caller that must have an editor checks for it first.
void setEditorText(QWidget* editor, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        plain->setPlainText(text);
}

// One editable column of the domain, two rows, row 0 current; the editor opened by Enter on (0, 0).
struct EditFixture {
    // Builds the list before it is shown: Init takes the columns first, then the rows are counted
    // in, then the layout is awaited so that cell rectangles and editors have real geometry.
    explicit EditFixture(const s_GridColumn& column, bool allowNew = true)
    {
        // The table is kept in a member because Init receives a bare pointer to its data; a local
        // would be gone by the time the test body runs.
        cols = columnTable({column, gridColumn("Other", GD_TEXT)});
        owner.grid->Init(cols.data(), true, 700, allowNew);
        owner.grid->SetRowCount(2);
        owner.show();
        // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor
        // does not allow that.
        EXPECT_TRUE(zq::test::WaitForLayout(&owner));
    }
    // BeginEdit, TextMatrix and CellRect count rows and columns from the header, so (1, 1) here is
    // the cell that SetCell and GetCell call (0, 0). Mixing the two numberings hits a neighbouring
    // cell.
    void open() { owner.grid->BeginEdit(1, 1, false, 0, EditByEnter); }
    GridOwner owner;
    std::vector<s_GridColumn> cols;
};

// One row of the commit table: how the cell is filled, what is typed, how the owner answers, and
// what must be true after EndEdit.
struct CommitCase {
    const char* name;
    s_GridColumn column;
    std::function<void(CExtGrid&)> init;
    QString typed;
    // Goes into the owner's accept: 0 refuses the change, 1 takes it.
    int accept;
    // Whether the change reaches the owner at all. Unreadable and unchanged values are settled
    // before that, so they expect no entry in changes.
    bool asked;
    // True where the value was refused or could not be read: the editor keeps it so that the user
    // can correct it.
    bool staysOpen;
    // The text of the cell itself, not of the editor. After a refusal it is still the old value
    // although the editor holds the new one.
    QString shownAfter;
    // Looks closer at the change the owner was handed; null where the counts and texts say enough.
    std::function<void(const s_GridCellChange&)> check;
};

} // namespace

// EndEdit has three ways out, and the table covers them: an unreadable value keeps the editor open
// without asking, an unchanged one closes without asking, and a changed one is put to the owner,
// whose answer decides whether the editor closes.
TEST(GridEdit, CommitsPerDomainAskTheOwner)
{
    // Lives through the whole loop, so that a message box brought up by a refused or unreadable
    // value is answered with OK instead of waiting for a user.
    zq::MessageAnswerer answer(IDOK);
    // The lambdas below capture this by reference and pass its address, so it has to outlive the
    // loop over the cases.
    const int five = 5;
    // The overflow rows go past their type: 99999999999 is above the int limit of 2147483647, and
    // 99999999999999999999 above the int64 limit of 9223372036854775807. An emptied int becomes
    // IntNoValue, or 0 when the column's last argument is 1; both are shown as an empty text.
    const std::vector<CommitCase> cases = {
        {"int accepted", gridColumn("N", GD_INT, 1500, true), [&](CExtGrid& g) { g.SetCell(0, 0, &five); }, "42", 1, true, false, "42",
         [](const s_GridCellChange& c) { EXPECT_EQ(c.oldValue.Int(), 5); EXPECT_EQ(c.newValue.Int(), 42); EXPECT_EQ(c.column, 0); }},
        {"int refused", gridColumn("N", GD_INT, 1500, true), [&](CExtGrid& g) { g.SetCell(0, 0, &five); }, "42", 0, true, true, "5", nullptr},
        {"int unchanged", gridColumn("N", GD_INT, 1500, true), [&](CExtGrid& g) { g.SetCell(0, 0, &five); }, "5", 1, false, false, "5", nullptr},
        {"int not a number", gridColumn("N", GD_INT, 1500, true), [&](CExtGrid& g) { g.SetCell(0, 0, &five); }, "12abc", 1, false, true, "5", nullptr},
        {"int overflow", gridColumn("N", GD_INT, 1500, true), [&](CExtGrid& g) { g.SetCell(0, 0, &five); }, "99999999999", 1, false, true, "5", nullptr},
        {"int emptied", gridColumn("N", GD_INT, 1500, true), [&](CExtGrid& g) { g.SetCell(0, 0, &five); }, "", 1, true, false, "",
         [](const s_GridCellChange& c) { EXPECT_EQ(c.newValue.Int(), IntNoValue); }},
        {"int emptied where 0 is empty", gridColumn("N", GD_INT, 1500, true, 1), [&](CExtGrid& g) { g.SetCell(0, 0, &five); }, "",
         1, true, false, "", [](const s_GridCellChange& c) { EXPECT_EQ(c.newValue.Int(), 0); }},
        {"int64 accepted", gridColumn("B", GD_INT64, 1500, true), [](CExtGrid& g) { g.SetCell(0, 0, std::int64_t(7)); }, "-9000000000", 1, true, false,
         "-9000000000", [](const s_GridCellChange& c) { EXPECT_EQ(c.newValue.Int64(), -9000000000LL); }},
        {"int64 overflow", gridColumn("B", GD_INT64, 1500, true), [](CExtGrid& g) { g.SetCell(0, 0, std::int64_t(7)); }, "99999999999999999999", 1, false,
         true, "7", nullptr},
        {"text accepted", gridColumn("T", GD_EDITTEXT, 1500, true, 8), [](CExtGrid& g) { g.SetCell(0, 0, QStringLiteral("old")); }, "new", 1, true,
         false, "new", [](const s_GridCellChange& c) { EXPECT_EQ(c.oldText, "old"); EXPECT_EQ(c.newText, "new"); }},
        {"text case counts", gridColumn("T", GD_EDITTEXT, 1500, true, 8), [](CExtGrid& g) { g.SetCell(0, 0, QStringLiteral("old")); }, "OLD", 0,
         true, true, "old", nullptr},
        {"memo", gridColumn("M", GD_MEMO, 1500, true), [](CExtGrid& g) { g.SetCell(0, 0, QStringLiteral("a")); }, "a\nb", 1, true, false, "a\nb",
         nullptr},
        {"two characters asked", gridColumn("L", GD_TWOCHAR, 1500, true), [](CExtGrid& g) { g.SetCell(0, 0, QStringLiteral("DE")); }, "FR", 1, true,
         false, "FR", [](const s_GridCellChange& c) { EXPECT_EQ(c.oldText, "DE"); }},
        {"date accepted", gridColumn("D", GD_DATE, 1500, true, TS_DATE), [](CExtGrid& g) { g.SetCell(0, 0, CTimestamp(2024, 1, 2)); }, "05.03.2024",
         1, true, false, "05.03.2024",
         [](const s_GridCellChange& c) {
             // Dates travel in a change as doubles, so the expected timestamps go through the same
             // conversion before they are compared.
             EXPECT_DOUBLE_EQ(c.oldValue.Date(), TimestampToDate(CTimestamp(2024, 1, 2)));
             // The typed text is read day first: "05.03.2024" is 5 March, not 3 May.
             EXPECT_DOUBLE_EQ(c.newValue.Date(), TimestampToDate(CTimestamp(2024, 3, 5)));
         }},
        {"date empty is the null date", gridColumn("D", GD_DATE, 1500, true, TS_DATE), [](CExtGrid& g) { g.SetCell(0, 0, CTimestamp(2024, 1, 2)); },
         "", 1, true, false, "", [](const s_GridCellChange& c) { EXPECT_EQ(c.newValue.Date(), 0.0); }},
        {"date unparsable", gridColumn("D", GD_DATE, 1500, true, TS_DATE), [](CExtGrid& g) { g.SetCell(0, 0, CTimestamp(2024, 1, 2)); }, "xx.yy",
         1, false, true, "02.01.2024", nullptr},
    };
    // A new fixture for each case, so neither an editor left open by a refusal nor the recorded
    // changes leak into the next one.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EditFixture fx(tc.column);
        tc.init(*fx.owner.grid);
        // The cell was filled by init before this, and the answer is set before the editor opens,
        // so it applies to the commit below.
        fx.owner.accept = tc.accept;
        fx.open();
        ASSERT_NE(fx.owner.grid->Editor(), nullptr);
        // Compared through QFontInfo because QFont::pixelSize gives -1 for a font set in points;
        // QFontInfo tells the size really used.
        EXPECT_EQ(QFontInfo(fx.owner.grid->Editor()->font()).pixelSize(), QFontInfo(fx.owner.grid->font()).pixelSize())
            << "typed in the list's font";
        setEditorText(fx.owner.grid->Editor(), tc.typed);
        // Commits without a key press, so the same step serves single-line, multi-line and date
        // editors, whose commit keys differ.
        fx.owner.grid->EndEdit();
        EXPECT_EQ(fx.owner.changes.size(), tc.asked ? 1u : 0u);
        EXPECT_EQ(fx.owner.grid->Editor() != nullptr, tc.staysOpen);
        EXPECT_EQ(fx.owner.grid->TextMatrix(1, 1), tc.shownAfter);
        // If the change is missing, the count above has already failed; the guard keeps front()
        // from being called on an empty vector.
        if (tc.check && !fx.owner.changes.empty())
            tc.check(fx.owner.changes.front());
    }
}

// The owner gets the change by reference, and what it leaves in newText is what the grid stores
// and shows, not what was typed.
TEST(GridEdit, OwnerMayChangeTheNewText)
{
    EditFixture fx(gridColumn("T", GD_EDITTEXT, 1500, true, 8));
    fx.owner.grid->SetCell(0, 0, QStringLiteral("old"));
    // Runs during EndEdit: "mixed" goes in and "MIXED" comes back, which both the data and the
    // shown text must then hold.
    fx.owner.onChange = [](s_GridCellChange& c) { c.newText = c.newText.toUpper(); };
    fx.open();
    setEditorText(fx.owner.grid->Editor(), "mixed");
    fx.owner.grid->EndEdit();
    EXPECT_EQ(fx.owner.grid->Data().GetCell(0, 0).str, "MIXED");
    EXPECT_EQ(fx.owner.grid->TextMatrix(1, 1), "MIXED");
}

// A yes/no cell is edited in a combo box, but its value is an int: 1 is shown as "YES", 0 as an
// empty cell.
TEST(GridEdit, YesNoChoiceAsksTheOwner)
{
    EditFixture fx(gridColumn("Y", GD_YESNO, 1500, true));
    const int yes = 1;
    fx.owner.grid->SetCell(0, 0, &yes);
    fx.open();
    auto* combo = qobject_cast<QComboBox*>(fx.owner.grid->Editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "YES");
    // Entry 0 is "YES", so entry 1 is the other answer, which must arrive as 0 and not as its
    // position 1.
    combo->setCurrentIndex(1);
    fx.owner.grid->EndEdit();
    ASSERT_EQ(fx.owner.changes.size(), 1u);
    EXPECT_EQ(fx.owner.changes[0].oldValue.Int(), 1);
    EXPECT_EQ(fx.owner.changes[0].newValue.Int(), 0);
    EXPECT_EQ(fx.owner.grid->Data().GetCell(0, 0).value.Int(), 0);
    EXPECT_EQ(fx.owner.grid->TextMatrix(1, 1), "");
}

// The owner supplies the entries when the editor opens. The test follows the key from the cell
// into the request, into the selected entry and back into the cell.
TEST(GridEdit, ChoiceListFilledByTheOwner)
{
    auto column = gridColumn("C", GD_CHOICE, 1500, true);
    // Adds an entry with key 0 in front of the owner's two, which gives the three entries counted
    // below.
    column.addEmptyChoice = 1;
    EditFixture fx(column);
    const QString red = QStringLiteral("Red");
    // A choice cell holds a key together with the text shown for it, so it can be drawn before any
    // list has been filled.
    fx.owner.grid->SetCell(0, 0, std::int64_t(1), &red);
    // Set before open(), because opening the editor is what asks the owner for the list.
    fx.owner.choices = {{"Red", 1}, {"Green", 2}};
    fx.open();
    auto* combo = qobject_cast<CExtCombo*>(fx.owner.grid->Editor());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(fx.owner.fillRequests.size(), 1u);
    // The request carries the cell's current key, so that the owner knows which entry is in use.
    EXPECT_EQ(fx.owner.fillRequests[0].value, 1);
    EXPECT_EQ(combo->count(), 3) << "an empty choice first";
    EXPECT_EQ(combo->GetItemKey(0), 0);
    EXPECT_EQ(combo->GetSelKey(), 1);
    // Green stands at position 2 behind the empty entry and Red, and its key is 2 as well.
    combo->SelectItem(2);
    fx.owner.grid->EndEdit();
    ASSERT_EQ(fx.owner.changes.size(), 1u);
    EXPECT_EQ(fx.owner.changes[0].newValue.Int64(), 2);
    EXPECT_EQ(fx.owner.grid->TextMatrix(1, 1), "Green");
    // Text and key have to change together; a new text over the old key would show Green and still
    // mean Red.
    EXPECT_EQ(fx.owner.grid->Data().GetCell(0, 0).key, 2);

    // The second opening tests the refusal on the same cell, after the first edit has closed its
    // editor.
    fx.owner.refuseFill = true;
    fx.open();
    EXPECT_EQ(fx.owner.grid->Editor(), nullptr) << "a refused fill opens no editor";
}

// A choice list closed without a choice cancels the edit: the cell keeps
// its value, also when its key is none of the list's.
TEST(GridEdit, CancelledChoiceListLeavesTheCellUnchanged)
{
    // The field after is the key the cell must hold at the end: the original key after a cancel,
    // the key of Green after a choice.
    struct Case { const char* what; std::int64_t key; bool choose; std::int64_t after; };
    const Case cases[] = {
        {"cancelled", 1, false, 1},
        {"cancelled with a key the list lacks", 9, false, 9},
        {"confirmed", 1, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditFixture fx(gridColumn("C", GD_CHOICE, 1500, true));
        const QString text = QStringLiteral("Before");
        fx.owner.grid->SetCell(0, 0, c.key, &text);
        fx.owner.choices = {{"Red", 1}, {"Green", 2}};
        fx.open();
        auto* combo = qobject_cast<CExtCombo*>(fx.owner.grid->Editor());
        ASSERT_NE(combo, nullptr);
        // The combo box reports -1 when nothing is selected, and key 9 is in neither entry.
        // Falling back to the first entry would turn a cancel into a change to Red.
        EXPECT_EQ(combo->currentIndex() < 0, c.key == 9) << "a key the list lacks selects nothing";
        combo->showPopup();
        // The popup has to be on screen first, otherwise hiding it would not be the closing that
        // the test is about.
        ASSERT_TRUE(zq::test::WaitFor([combo] { return combo->view()->isVisible(); }));
        // Entry 1 is Green with key 2, since this column has no empty entry in front.
        if (c.choose)
            combo->setCurrentIndex(1);
        combo->hidePopup();
        // Qt sends activated for a user's choice but not for setCurrentIndex, so the test emits it
        // by hand. The cancelled cases go without it, and that is how they differ.
        if (c.choose)
            emit combo->activated(1);
        // Lets queued events run, so that an editor closed through the event loop is gone before
        // EndEdit is called.
        zq::test::HandlePending();
        // Whatever follows (a click elsewhere) commits nothing more.
        fx.owner.grid->EndEdit();
        EXPECT_EQ(fx.owner.grid->Editor(), nullptr);
        // For the key 9 the unselected list must not overwrite the cell with an empty or first
        // entry.
        EXPECT_EQ(fx.owner.grid->Data().GetCell(0, 0).key, c.after);
        // A confirmed choice counts one change even though EndEdit is called again afterwards.
        EXPECT_EQ(fx.owner.changes.size(), c.choose ? 1u : 0u);
    }
}

// Escape in a cell editor belongs to the grid: a window that closes on
// Escape asks EditingGridOf first.
TEST(GridEdit, TheEditingGridOfAnEditor)
{
    EditFixture fx(gridColumn("T", GD_EDITTEXT, 1500, true, 8));
    fx.owner.grid->SetCell(0, 0, QStringLiteral("old"));
    // The grid itself is not one of its editors, so a window that finds the focus on the grid may
    // treat Escape as its own.
    EXPECT_EQ(CExtGrid::EditingGridOf(fx.owner.grid), nullptr);
    fx.open();
    QWidget* editor = fx.owner.grid->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(CExtGrid::EditingGridOf(editor), fx.owner.grid);
    fx.owner.grid->CancelEdit();
    // After the cancel Editor() is null, so this also checks that a null widget is answered with
    // null; a caller may pass the focus widget unchecked.
    EXPECT_EQ(CExtGrid::EditingGridOf(fx.owner.grid->Editor()), nullptr);
}

// Delete works on the current cell without opening an editor, but the change goes to the owner
// like a typed one, with the old text and an empty new one.
TEST(GridEdit, DeleteEmptiesAndCommits)
{
    EditFixture fx(gridColumn("T", GD_EDITTEXT, 1500, true, 8));
    fx.owner.grid->SetCell(0, 0, QStringLiteral("gone"));
    // Key handling starts from the grid, so it takes the focus as it would have after a click.
    fx.owner.grid->setFocus();
    QTest::keyClick(fx.owner.grid, Qt::Key_Delete);
    ASSERT_EQ(fx.owner.changes.size(), 1u);
    EXPECT_EQ(fx.owner.changes[0].oldText, "gone");
    EXPECT_EQ(fx.owner.changes[0].newText, "");
    EXPECT_EQ(fx.owner.grid->Editor(), nullptr);
    EXPECT_EQ(fx.owner.grid->TextMatrix(1, 1), "");
}

// The key goes to the grid, not to an editor: the grid opens the editor and has to pass that first
// character on, or the user would lose it.
TEST(GridEdit, TypedCharacterStartsTheEditorWithIt)
{
    EditFixture fx(gridColumn("N", GD_INT, 1500, true));
    const int five = 5;
    fx.owner.grid->SetCell(0, 0, &five);
    fx.owner.grid->setFocus();
    QTest::keyClick(fx.owner.grid, Qt::Key_7);
    auto* edit = qobject_cast<QLineEdit*>(fx.owner.grid->Editor());
    ASSERT_NE(edit, nullptr);
    // The cell held 5; "57" or "75" here would mean that the old text was not selected when the
    // character arrived.
    EXPECT_EQ(edit->text(), "7") << "the selected text is replaced by the typed character";
    QTest::keyClick(edit, Qt::Key_Return);
    // Waits instead of checking at once, so the test also holds if the editor is closed by a later
    // event.
    EXPECT_TRUE(zq::test::WaitFor([&] { return fx.owner.grid->Editor() == nullptr; }));
    EXPECT_EQ(fx.owner.grid->TextMatrix(1, 1), "7");
    EXPECT_EQ(fx.owner.changes.size(), 1u);
}

// In a memo the plain Enter belongs to the text and Ctrl+Enter commits. Long text columns have it
// the other way round, so the two must not share one key rule.
TEST(GridEdit, MultiLineEnterAddsALineAndCtrlEnterCommits)
{
    EditFixture fx(gridColumn("M", GD_MEMO, 1500, true));
    fx.owner.grid->SetCell(0, 0, QStringLiteral("one"));
    fx.open();
    auto* edit = qobject_cast<QPlainTextEdit*>(fx.owner.grid->Editor());
    ASSERT_NE(edit, nullptr);
    // Without this the position of the cursor would decide where the new line goes; at the end
    // "one" becomes "one", a break and "two".
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "two");
    // The plain Enter has only added a line so far; the commit comes with Ctrl+Enter below.
    EXPECT_NE(fx.owner.grid->Editor(), nullptr);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(fx.owner.grid->Editor(), nullptr);
    EXPECT_EQ(fx.owner.grid->Data().GetCell(0, 0).str, "one\ntwo");
}

// Text columns take one line, unless they hold long text: what the keys do
// there and what is stored.
TEST(GridEdit, TextColumnsTakeOneLineUnlessTheyHoldLongText)
{
    // A case starts from the stored text, sends its keys to the open editor and compares both what
    // the owner was asked and what is stored.
    struct Case {
        const char* name;
        int flags;
        QString stored;
        std::function<void(QWidget*)> keys; // typed into the open editor
        // False where the text, once cleaned of line breaks, equals the one that was there, so the
        // owner must not be bothered.
        bool asked;
        QString storedAfter;
    };
    // Makes a function that appends the text and ends with Enter plus the given modifier. An empty
    // text sends no characters, so the editor is opened and committed untouched.
    const auto type = [](const QString& text, Qt::KeyboardModifiers end) {
        return [text, end](QWidget* editor) {
            // Moves behind the stored text and drops a selection, so the typed characters are
            // added instead of replacing it.
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return, end);
        };
    };
    // Stands in for a paste by setting the text directly, which lets breaks and tabs in that typed
    // keys could not bring; Enter then commits.
    const auto paste = [](const QString& text) {
        return [text](QWidget* editor) {
            setEditorText(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
        };
    };
    // Worked example for one-line columns: in "a\tb\r\nc\rd\ne\r\n\t" the tab, the pair \r\n, the
    // single \r and the single \n each become one blank, and the breaks and tab at the end go,
    // which leaves "a b c d e". A stored "uk\n" committed untouched keeps its break, because
    // cleaning it would be a write the user did not ask for.
    const std::vector<Case> cases = {
        {"Enter commits one line", 0, "", type("uk", Qt::NoModifier), true, "uk"},
        {"Ctrl+Enter commits one line too", 0, "", type("Austria", Qt::ControlModifier), true, "Austria"},
        {"a pasted line break at the end goes", 0, "", paste("+43\n"), true, "+43"},
        {"pasted breaks and tabs inside become blanks", 128, "", paste("a\tb\r\nc\rd\ne\r\n\t"), true, "a b c d e"},
        {"digits only keep one line", 1, "1", paste("42\n"), true, "42"},
        {"an old line break left as it was is not written", 0, "uk\n", type("", Qt::NoModifier), false, "uk\n"},
        {"nothing but a pasted break changes nothing", 0, "uk", paste("uk\r\n"), false, "uk"},
        {"long text: Ctrl+Enter breaks the line, Enter commits", EditTextLong, "one",
         [](QWidget* editor) {
             QTest::keyClick(editor, Qt::Key_End);
             // Here the modifier makes the line break, and the plain Enter two lines below
             // commits.
             QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
             QTest::keyClicks(editor, "two");
             QTest::keyClick(editor, Qt::Key_Return);
         },
         true, "one\ntwo"},
        {"long text keeps pasted lines and tabs", EditTextLong, "", paste("a\n\tb\n"), true, "a\n\tb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture fx(gridColumn("T", GD_EDITTEXT, 1500, true, c.flags));
        fx.owner.grid->SetCell(0, 0, c.stored);
        fx.open();
        QWidget* editor = fx.owner.grid->Editor();
        ASSERT_NE(editor, nullptr);
        // The kind of editor follows from the EditTextLong bit alone; the other flag values in the
        // table must still give a single line.
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(editor) != nullptr, bool(c.flags & EditTextLong)) << "several lines only for long text";
        c.keys(editor);
        EXPECT_EQ(fx.owner.grid->Editor(), nullptr) << "Enter committed";
        EXPECT_EQ(fx.owner.changes.size(), c.asked ? 1u : 0u);
        // Read from the data, not from the shown text, so that a break or tab left in the stored
        // string is noticed.
        EXPECT_EQ(fx.owner.grid->Data().GetCell(0, 0).str, c.storedAfter);
        if (c.asked && !fx.owner.changes.empty()) {
            EXPECT_EQ(fx.owner.changes.front().newText, c.storedAfter) << "the owner writes what the cell then holds";
        }
    }
}

TEST(GridEdit, TabCommitsAndMovesToTheNextCell)
{
    // Built by hand, since moving with Tab needs several editable columns next to each other; the
    // third takes long text, where a tab could be mistaken for input.
    GridOwner owner;
    auto cols = columnTable({gridColumn("A", GD_EDITTEXT, 1500, true), gridColumn("B", GD_EDITTEXT, 1500, true),
                             gridColumn("C", GD_EDITTEXT, 1500, true, EditTextLong)});
    owner.grid->Init(cols.data(), true, 700, false);
    owner.grid->SetRowCount(1);
    for (int column = 0; column < 3; ++column)
        owner.grid->SetCell(0, column, QString());
    owner.show();
    ASSERT_TRUE(zq::test::WaitForLayout(&owner));
    CExtGrid& grid = *owner.grid;

    grid.BeginEdit(1, 1, false, 0, EditByEnter);
    QTest::keyClicks(grid.Editor(), "de");
    // Tab must commit first and move afterwards; the value has to land in the cell it was typed
    // in, not in the next one.
    QTest::keyClick(grid.Editor(), Qt::Key_Tab);
    EXPECT_EQ(grid.Editor(), nullptr);
    EXPECT_EQ(grid.Data().GetCell(0, 0).str, "de") << "no tab stored";
    EXPECT_EQ(grid.Col(), 2) << "the next cell is current";

    // Enter on it edits it; a tab typed into long text moves on as well.
    QTest::keyClick(&grid, Qt::Key_Return);
    // The editor is used on the following lines, so the test stops here if Enter did not open one.
    ASSERT_NE(grid.Editor(), nullptr);
    EXPECT_EQ(grid.EditCol(), 2);
    QTest::keyClicks(grid.Editor(), "en");
    QTest::keyClick(grid.Editor(), Qt::Key_Tab);
    EXPECT_EQ(grid.Col(), 3);
    // Opened directly because Tab makes the next cell current without editing it.
    grid.BeginEdit(1, 3, false, 0, EditByEnter);
    QTest::keyClicks(grid.Editor(), "long");
    // Qt delivers Shift+Tab as the key Backtab, so a test that sent Tab with the modifier would
    // miss the real path.
    QTest::keyClick(grid.Editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.Data().GetCell(0, 2).str, "long");
    EXPECT_EQ(grid.Col(), 2) << "Shift+Tab goes back";
    // Counts the commits so far: "de", "en" and "long". Moving between the cells adds none.
    EXPECT_EQ(owner.changes.size(), 3u);

    // A refused commit keeps the editor open and the cell current.
    owner.accept = 0;
    // Column 2 holds "en" from the steps above, which is what the refused edit has to leave in
    // place.
    grid.BeginEdit(1, 2, false, 0, EditByEnter);
    QTest::keyClicks(grid.Editor(), "x");
    QTest::keyClick(grid.Editor(), Qt::Key_Tab);
    EXPECT_NE(grid.Editor(), nullptr);
    // Moving on after a refusal would leave the editor standing over a cell that is no longer
    // current.
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Data().GetCell(0, 1).str, "en");
}

// Escape drops the text without asking the owner, unlike EndEdit, which would have offered
// "dropped" as a change.
TEST(GridEdit, EscapeCancels)
{
    EditFixture fx(gridColumn("T", GD_EDITTEXT, 1500, true, 8));
    fx.owner.grid->SetCell(0, 0, QStringLiteral("keep"));
    fx.open();
    setEditorText(fx.owner.grid->Editor(), "dropped");
    QTest::keyClick(fx.owner.grid->Editor(), Qt::Key_Escape);
    EXPECT_EQ(fx.owner.grid->Editor(), nullptr);
    EXPECT_TRUE(fx.owner.changes.empty());
    EXPECT_EQ(fx.owner.grid->TextMatrix(1, 1), "keep");
}

TEST(GridEdit, InsertOnTheEmptyLineAsksForANewRecord)
{
    for (bool allowNew : {true, false}) {
        SCOPED_TRACE(allowNew);
        EditFixture fx(gridColumn("T", GD_EDITTEXT, 1500, true), allowNew);
        // Rows() counts the header as well, so its last number is the empty line behind the two
        // records.
        const int last = fx.owner.grid->Rows() - 1;
        fx.owner.grid->BeginEdit(last, 1, false, 0, EditByInsert);
        EXPECT_EQ(fx.owner.commands, allowNew ? std::vector<int>{int(CmdNewRecord)} : std::vector<int>{});
        EXPECT_EQ(fx.owner.grid->Editor(), nullptr);
        // Repeats the call with another start code on the same fixture; the list of commands is
        // not cleared in between.
        fx.owner.grid->BeginEdit(last, 1, false, 0, EditByEnter);
        // Still the one command from Insert above, or none where new records are not allowed.
        EXPECT_EQ(fx.owner.commands.size(), allowNew ? 1u : 0u) << "only Insert or a double-click";
    }
}

// The user on the empty last line: the Insert key and a left double-click
// ask for a new record; a typed character never does, the minus sign
// (whose code the Insert key's start code once had) no more than a letter,
// nor do Space, Enter or Delete.
TEST(GridEdit, OnlyTheInsertKeyAndADoubleClickAskForANewRecordOnTheEmptyLine)
{
    // The keys go to the grid itself, since on the empty line there is no editor that could
    // receive them.
    const auto press = [](int key) { return [key](CExtGrid& grid) { QTest::keyClick(&grid, Qt::Key(key)); }; };
    const auto type = [](const char* text) { return [text](CExtGrid& grid) { QTest::keyClicks(&grid, text); }; };
    const auto doubleClick = [](CExtGrid& grid) {
        // CellRect is in the grid's coordinates while the mouse event goes to the viewport, which
        // sits behind the headers; without the subtraction the click would land lower and further
        // right.
        const QPoint at = grid.CellRect(grid.Rows() - 1, 1).center() - grid.viewport()->pos();
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    };
    struct Case {
        const char* what;
        std::function<void(CExtGrid&)> act;
        // What the action means when new records are allowed; the loop combines it with allowNew,
        // so without permission the expected list is empty for Insert too.
        bool asks;
    };
    const Case cases[] = {
        {"the Insert key", press(Qt::Key_Insert), true},
        {"a double-click", doubleClick, true},
        {"a typed minus sign", type("-"), false},
        {"a typed letter", type("a"), false},
        {"a typed digit", type("1"), false},
        {"a typed text with a minus sign", type("en-1"), false},
        {"Space", press(Qt::Key_Space), false},
        {"Enter", press(Qt::Key_Return), false},
        {"Delete", press(Qt::Key_Delete), false},
    };
    // Nine actions with and without permission make eighteen runs, each on a fixture of its own.
    for (const bool allowNew : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (allowNew ? ", new records allowed" : ", no new records"));
            EditFixture fx(gridColumn("T", GD_EDITTEXT, 1500, true), allowNew);
            CExtGrid& grid = *fx.owner.grid;
            // SetRow and SetCol make the empty line's cell current, because the keys act on the
            // current cell.
            grid.SetRow(grid.Rows() - 1);
            grid.SetCol(1);
            grid.setFocus();
            c.act(grid);
            EXPECT_EQ(fx.owner.commands, c.asks && allowNew ? std::vector<int>{int(CmdNewRecord)} : std::vector<int>{});
            EXPECT_EQ(grid.Editor(), nullptr);
            // Delete on the empty line must not be sent as a change either: there is no record it
            // could belong to.
            EXPECT_TRUE(fx.owner.changes.empty());
        }
    }
}

// A minus sign typed on a row's number cell starts its editor with it, as
// any other character does.
TEST(GridEdit, ATypedMinusSignStartsTheEditorWithIt)
{
    // A lone "-" is not a number yet, so the test stops at the open editor and leaves the commit
    // out.
    EditFixture fx(gridColumn("N", GD_INT, 1500, true));
    const int five = 5;
    fx.owner.grid->SetCell(0, 0, &five);
    fx.owner.grid->setFocus();
    QTest::keyClicks(fx.owner.grid, "-");
    auto* edit = qobject_cast<QLineEdit*>(fx.owner.grid->Editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "-");
    // Shows that the character was not taken for the code that asks for a new record.
    EXPECT_TRUE(fx.owner.commands.empty());
}

TEST(GridEdit, LockedCellOpensNoEditorButTheRowBecomesCurrent)
{
    EditFixture fx(gridColumn("T", GD_EDITTEXT, 1500, true));
    fx.owner.grid->SetCell(1, 0, QStringLiteral("locked"));
    // The lock is set by data row 1, while BeginEdit below names the same row 2, counting the
    // header.
    fx.owner.grid->SetCellLocked(1, 0, true);
    fx.owner.grid->BeginEdit(2, 1, false, 0, EditByEnter);
    EXPECT_EQ(fx.owner.grid->Editor(), nullptr);
    // GetCurRow counts data rows: 1 here is the row that BeginEdit called 2. The lock stops the
    // editing, not the move.
    EXPECT_EQ(fx.owner.grid->GetCurRow(), 1);
}

TEST(GridEdit, RowThatDiscardsEditsClosesWithoutCommit)
{
    EditFixture fx(gridColumn("T", GD_EDITTEXT, 1500, true, 8));
    fx.owner.grid->SetCell(0, 0, QStringLiteral("keep"));
    // The flag sits on the row, not on the column or cell, and is in place before the editor
    // opens.
    fx.owner.grid->Data().GetRow(0).flags |= RowNoEdit;
    fx.open();
    setEditorText(fx.owner.grid->Editor(), "changed");
    // EndEdit, not CancelEdit: for a row with this flag even the ordinary commit drops the text,
    // and the owner is not asked.
    fx.owner.grid->EndEdit();
    EXPECT_EQ(fx.owner.grid->Editor(), nullptr);
    EXPECT_TRUE(fx.owner.changes.empty());
    EXPECT_EQ(fx.owner.grid->TextMatrix(1, 1), "keep");
}

// A check cell toggles at once without an editor. Whether the owner has a say depends on the
// column's askToggle.
TEST(GridEdit, CheckToggleAsksWhenTheColumnSaysSo)
{
    struct Case {
        bool askToggle;
        int accept;
        int stateAfter;
        std::size_t asked;
    };
    // The first case sets accept to 0 and still expects the new state 1, because without askToggle
    // the answer is not asked for. With askToggle the same answer leaves the state at 0.
    for (const Case& tc : {Case{false, 0, 1, 0}, Case{true, 0, 0, 1}, Case{true, 1, 1, 1}}) {
        SCOPED_TRACE(::testing::Message() << tc.askToggle << "/" << tc.accept);
        auto column = gridColumn("C", GD_CHECK, 500, true);
        column.askToggle = tc.askToggle;
        EditFixture fx(column);
        fx.owner.accept = tc.accept;
        fx.owner.grid->BeginEdit(1, 1, false, 0, EditBySpace);
        EXPECT_EQ(fx.owner.changes.size(), tc.asked);
        EXPECT_EQ(fx.owner.grid->Data().GetCell(0, 0).value.Int(), tc.stateAfter);
        EXPECT_EQ(fx.owner.grid->TextMatrix(1, 1), tc.stateAfter ? "X" : "");
        if (tc.asked) {
            // The cell was never filled, and that counts as not checked: the first toggle goes
            // from 0 to 1.
            EXPECT_EQ(fx.owner.changes[0].oldValue.Int(), 0);
            EXPECT_EQ(fx.owner.changes[0].newValue.Int(), 1);
            // The change carries the code that started the edit, so the owner can tell a toggle by
            // Space from one by the mouse.
            EXPECT_EQ(fx.owner.changes[0].code, EditBySpace);
        }
    }
}

// An action cell has no value to type; starting it reports a change to the owner, and the text the
// owner puts into it becomes the cell's text.
TEST(GridEdit, ActionCellHandsTheClickToTheOwner)
{
    auto column = gridColumn("A", GD_ACTION, 1500, true, EditByDblClick);
    EditFixture fx(column);
    fx.owner.grid->SetCell(0, 0, QStringLiteral("Open"));
    fx.owner.onChange = [](s_GridCellChange& c) { c.newText = QStringLiteral("Opened"); };
    fx.owner.grid->BeginEdit(1, 1, false, 0, EditBySpace);
    EXPECT_TRUE(fx.owner.changes.empty()) << "only Enter or the column's mouse codes";
    // Enter works although the column names only the double-click, while Space above must do
    // nothing.
    fx.owner.grid->BeginEdit(1, 1, false, 0, EditByEnter);
    ASSERT_EQ(fx.owner.changes.size(), 1u);
    EXPECT_EQ(fx.owner.grid->TextMatrix(1, 1), "Opened");
}

TEST(GridEdit, ClickOutsideTheCellOpensNothing)
{
    EditFixture fx(gridColumn("T", GD_EDITTEXT, 1500, true));
    fx.owner.grid->SetCell(0, 0, QStringLiteral("x"));
    QWidget* vp = fx.owner.grid->viewport();
    // Below the empty last line there is no cell.
    const QPoint below(20, vp->height() - 5);
    // The point lies 5 pixels above the lower edge of the viewport, which works as long as the
    // list is taller than its rows.
    QTest::mouseClick(vp, Qt::LeftButton, {}, below);
    EXPECT_EQ(fx.owner.grid->Editor(), nullptr);
    // The second half proves that the click path works at all; otherwise the null editor above
    // would also pass with dead mouse handling.
    const QRect cell = fx.owner.grid->CellRect(1, 1);
    QTest::mouseClick(vp, Qt::LeftButton, {}, cell.center() - vp->pos());
    EXPECT_NE(fx.owner.grid->Editor(), nullptr) << "a click inside the cell opens the editor";
}

namespace {

// Two text columns and a column that takes no typing, two rows of empty
// texts, shown in the active window.
struct TypingFixture {
    // Delegates to the other constructor, so the list is already shown when its rows are filled.
    // Only the two text columns get a value; the third keeps its cells as SetRowCount left them.
    TypingFixture()
        : TypingFixture({gridColumn("A", GD_EDITTEXT, 1500, true), gridColumn("B", GD_EDITTEXT, 1500, true),
                         gridColumn("C", GD_TEXT)})
    {
        owner.grid->SetRowCount(2);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                owner.grid->SetCell(row, column, QString());
    }
    // A list of these columns, without rows yet, shown in the active window.
    explicit TypingFixture(std::vector<s_GridColumn> columns)
    {
        cols = columnTable(std::move(columns));
        owner.grid->Init(cols.data(), true, 700, false);
        owner.show();
        // The tests compare QApplication::focusWidget with the editor, and Qt reports a focus
        // widget only for the active window.
        owner.activateWindow();
        QApplication::setActiveWindow(&owner);
        EXPECT_TRUE(zq::test::WaitForLayout(&owner));
    }
    CExtGrid& grid() { return *owner.grid; }
    // The cell's editor opened as Enter opens it, `text` typed key by key.
    void type(int controlRow, int controlColumn, const QString& text)
    {
        grid().BeginEdit(controlRow, controlColumn, false, 0, EditByEnter);
        // A failed ASSERT leaves this helper, not the test that called it; it keeps the typing
        // below from using a null editor.
        ASSERT_NE(grid().Editor(), nullptr);
        QTest::keyClicks(grid().Editor(), text);
    }
    QString editing() const
    {
        auto* line = qobject_cast<QLineEdit*>(owner.grid->Editor());
        // An open but empty line edit gives an empty text, so the closed state needs a word of its
        // own to be told apart from it.
        return line ? line->text() : QStringLiteral("(none)");
    }
    // A click on the cell, as the user clicks it.
    void click(int controlRow, int controlColumn)
    {
        QWidget* viewport = grid().viewport();
        // Takes the viewport's offset off the grid coordinates, as the mouse event is delivered to
        // the viewport.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, grid().CellRect(controlRow, controlColumn).center() - viewport->pos());
    }
    GridOwner owner;
    std::vector<s_GridColumn> cols;
};

} // namespace

// A value the owner refused is dropped only on the user's word when another
// cell is clicked: Cancel keeps the editor with the value in its own cell,
// OK drops it and the clicked cell opens.
TEST(GridEdit, AClickElsewhereAsksBeforeItDropsAValueTheOwnerRefused)
{
    const QString lost = QStringLiteral("Changes will be lost. Do you want to continue ?");
    const struct {
        const char* name;
        // Numbered with the header, as for BeginEdit: row 2, column 1 is the second record's first
        // text.
        int row, column;
    } clicked[] = {{"another text cell", 2, 1}, {"a cell that takes no typing", 1, 3}};
    for (const auto& c : clicked) {
        SCOPED_TRACE(c.name);
        TypingFixture fx;
        fx.owner.accept = 0;
        fx.type(1, 2, QStringLiteral("kept"));
        {
            // Each answerer has its own block, so the first is gone before the second gives the
            // other answer to the same question.
            zq::MessageAnswerer asked(IDCANCEL);
            fx.click(c.row, c.column);
            EXPECT_EQ(asked.Count(), 1);
            EXPECT_EQ(asked.LastText(), lost);
        }
        // After Cancel the typed value, its cell and the focus are checked separately, since an
        // editor could keep its text and still have moved to the clicked cell.
        EXPECT_EQ(fx.editing(), QStringLiteral("kept"));
        EXPECT_EQ(fx.grid().EditRow(), 1);
        EXPECT_EQ(fx.grid().EditCol(), 2) << "the value stays in its own cell";
        // The focus went to the message box and comes back through events, so it is waited for;
        // otherwise the user's next keys would go elsewhere.
        EXPECT_TRUE(zq::test::WaitFor([&] { return QApplication::focusWidget() == fx.grid().Editor(); }));
        {
            zq::MessageAnswerer asked(IDOK);
            fx.click(c.row, c.column);
            EXPECT_EQ(asked.LastText(), lost);
        }
        EXPECT_EQ(fx.grid().Data().GetCell(0, 1).str, QString()) << "dropped, not stored";
        EXPECT_NE(fx.editing(), QStringLiteral("kept"));
        // The clicked cell becomes the edit cell in both cases, also in the column that takes no
        // typing.
        EXPECT_EQ(fx.grid().EditRow(), c.row);
        EXPECT_EQ(fx.grid().EditCol(), c.column);
    }
}

// A column given another width by its header's edge, or the list another
// size, leaves the cell being typed in open over its cell: what is typed
// stays and Enter takes it. A scroll takes the value as Enter does; one the
// owner refused stays open over its cell too.
TEST(GridEdit, ACellBeingTypedInStaysOverItsCellWhenAColumnOrTheListIsResizedOrScrolled)
{
    // Each case changes the geometry in a different way while the editor is open at row 1, column
    // 2; the checks afterwards are the same for all of them.
    const struct {
        const char* name;
        std::function<void(CExtGrid&)> resize;
        int accept = 1;  // the owner's answer meanwhile
        QSize size = {};  // the list's size before the typing; invalid: as it is
    } cases[] = {
        {"the column left of it widened at its header's edge",
         [](CExtGrid& grid) {
             // Header sections count from 0 without the row header, so section 0 is the grid's
             // column 1, the one left of the cell being typed in.
             QHeaderView* header = grid.horizontalHeader();
             QWidget* strip = header->viewport();
             // One pixel inside the right end of the section, where QHeaderView takes a press as
             // the start of a resize.
             const QPoint edge(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, header->height() / 2);
             const QPoint to = edge + QPoint(40, 0);
             QTest::mousePress(strip, Qt::LeftButton, {}, edge);
             // Built by hand so that the left button is reported as held during the move;
             // QHeaderView ends a drag when it sees a move without buttons.
             QMouseEvent drag(QEvent::MouseMove, to, strip->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(strip, &drag);
             QTest::mouseRelease(strip, Qt::LeftButton, {}, to);
         }},
        {"its own column narrowed", [](CExtGrid& grid) { grid.horizontalHeader()->resizeSection(1, 60); }},
        {"the list made smaller", [](CExtGrid& grid) { grid.resize(500, 300); }},
        {"a narrow list scrolled while the owner refuses the value",
         [](CExtGrid& grid) { grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum()); }, 0, QSize(200, 120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TypingFixture fx;
        // Made small before the typing, so that the columns no longer fit and the scroll bar has
        // somewhere to go, and so that this resize is not part of what is tested.
        if (c.size.isValid()) {
            fx.grid().resize(c.size);
            zq::test::HandlePending();
        }
        fx.type(1, 2, QStringLiteral("typed"));
        const int before = fx.grid().CellRect(1, 2).left();
        // Set just before the change. With 0 the scroll cannot commit the value, so the editor has
        // to survive and move along with its cell.
        fx.owner.accept = c.accept;
        c.resize(fx.grid());
        zq::test::HandlePending();
        // Back to accepting, so that Enter below can commit in the scroll case as well.
        fx.owner.accept = 1;
        ASSERT_NE(fx.grid().Editor(), nullptr) << "the editor closed";
        EXPECT_EQ(fx.editing(), QStringLiteral("typed"));
        const QRect cell = fx.grid().CellRect(1, 2);
        // No offset is subtracted here: the editor's position and CellRect share the grid's
        // coordinates.
        EXPECT_EQ(fx.grid().Editor()->x(), cell.left()) << "moved from " << before;
        EXPECT_EQ(fx.grid().Editor()->width(), cell.width());
        QTest::keyClick(fx.grid().Editor(), Qt::Key_Return);
        EXPECT_EQ(fx.grid().Editor(), nullptr);
        EXPECT_EQ(fx.grid().Data().GetCell(0, 1).str, QStringLiteral("typed"));
    }
}

namespace {

// Five records (keys and rIDs 101..105) in the active window: a text column
// to type in and their ranks (1 to 5), which the header's first sort puts
// the other way round.
struct RecordsFixture : TypingFixture {
    static constexpr int Records = 5;
    // Uses the base constructor that leaves the list without rows and then fills it through Fill,
    // the same way the tests refill it later.
    RecordsFixture() : TypingFixture({gridColumn("Note", GD_EDITTEXT, 1500, true), gridColumn("Rank", GD_TEXT)})
    {
        Fill({101, 102, 103, 104, 105});
    }
    // The rows of these records, in this order, as a list fills its rows.
    void Fill(const std::vector<std::int64_t>& keys)
    {
        // The row count is set first because the loop reaches into rows that must exist.
        grid().SetRowCount(int(keys.size()));
        for (int row = 0; row < int(keys.size()); ++row) {
            const std::int64_t key = keys[std::size_t(row)];
            // FindRow looks a record up by this key, which lets a test follow it when sorting or
            // refilling gives it another row.
            grid().Data().GetRow(row).key = key;
            grid().Data().GetRow(row).rID = key;
            grid().SetCell(row, 0, QStringLiteral("note %1").arg(key));
            // The rank comes from the key, so 103 always has rank 3 whatever row it is filled
            // into.
            grid().SetCell(row, 1, QString::number(key - 100));
        }
    }
    int RowOf(std::int64_t key) const { return owner.grid->Data().FindRow(key); }
    // Needs a key that is listed, since the row found is used without a check.
    QString NoteOf(std::int64_t key) const { return owner.grid->Data().GetCell(RowOf(key), 0).str; }
    // The record's note opened as Enter opens it, `text` typed key by key.
    void Type(std::int64_t key, const QString& text)
    {
        // RowOf gives a data row; the 1 added turns it into the grid's numbering with the header.
        grid().BeginEdit(RowOf(key) + 1, 1, false, 0, EditByEnter);
        ASSERT_NE(grid().Editor(), nullptr);
        // Selects the old note first, so that the editor holds just the typed text and not "note
        // 101" with something added.
        QTest::keyClick(grid().Editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(grid().Editor(), text);
        // Waits until the editor has the focus, so that a later focus check compares against a
        // settled state.
        ASSERT_TRUE(zq::test::WaitFor([&] { return QApplication::focusWidget() == grid().Editor(); }));
    }
    // The key of the row the editor stands over.
    std::int64_t EditedKey() const
    {
        // The reverse of the step in Type: from the grid's row back to the data row. Without an
        // editor over a valid row the result is -1, which is no record's key.
        const int row = owner.grid->EditRow() - 1;
        return owner.grid->Data().IsValidRow(row) ? owner.grid->Data().GetRow(row).key : -1;
    }
};

} // namespace

// A double-click on a column's header sorts the rows: a cell being typed in
// is taken first, as Enter does, for the record it was typed in; a value
// the owner refuses is dropped only on the user's word, and Cancel keeps it
// in its cell with the rows as they were.
TEST(GridEdit, ASortByTheHeaderTakesTheCellBeingTypedInForItsOwnRecord)
{
    const QString lost = QStringLiteral("Changes will be lost. Do you want to continue ?");
    const struct {
        const char* name;
        // The three cases follow the answers in turn: taken at once; refused and then kept by
        // Cancel; refused and then given up by OK.
        int accept;
        int answer;      // to the question, where one comes
        bool asked;
        bool sorted;
        QString stored;  // the note of record 101 after the double-click
    } cases[] = {
        {"taken", 1, IDOK, false, true, QStringLiteral("typed")},
        {"refused, the user goes on typing", 0, IDCANCEL, true, false, QStringLiteral("note 101")},
        {"refused and dropped", 0, IDOK, true, true, QStringLiteral("note 101")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsFixture fx;
        // Typed while the list is unsorted, so record 101 is in data row 0, the row the owner must
        // be asked about.
        fx.Type(101, QStringLiteral("typed"));
        fx.owner.accept = c.accept;
        QHeaderView* header = fx.grid().horizontalHeader();
        // The middle of the Rank section, well away from the edges where a double-click would
        // concern the column's width instead.
        const QPoint rank(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
        zq::MessageAnswerer asked(c.answer);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, rank);
        zq::test::HandlePending();
        EXPECT_EQ(asked.Count(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(asked.LastText(), lost);
        }
        ASSERT_FALSE(fx.owner.changes.empty()) << "the owner was not asked";
        // Row 0 proves that the value was offered before the sort; afterwards record 101 would be
        // in the last row.
        EXPECT_EQ(fx.owner.changes.front().row, 0) << "asked for the row typed in";
        // Rank is header section 1 but sort column 2, because the grid's numbering includes the
        // row header; 0 means unsorted.
        EXPECT_EQ(fx.grid().SortColumn(), c.sorted ? 2 : 0);
        // The first sort puts the highest rank on top, so record 101 with rank 1 ends in data row
        // 4 of the five.
        EXPECT_EQ(fx.RowOf(101), c.sorted ? RecordsFixture::Records - 1 : 0);
        EXPECT_EQ(fx.NoteOf(101), c.stored);
        if (c.sorted) {
            EXPECT_EQ(fx.grid().Editor(), nullptr);
        } else {
            EXPECT_EQ(fx.editing(), QStringLiteral("typed"));
            EXPECT_EQ(fx.EditedKey(), 101);
        }
        // Enter now takes what is still open for the row it stands over.
        fx.owner.accept = 1;
        if (fx.grid().Editor())
            QTest::keyClick(fx.grid().Editor(), Qt::Key_Return);
        // Guards against a value written by row number: after the sort, row 0 belongs to another
        // record, which would take over the note of 101.
        for (std::int64_t key = 102; key <= 105; ++key)
            EXPECT_EQ(fx.NoteOf(key), QStringLiteral("note %1").arg(key)) << "no other record took the value";
    }
}

// The rows filled anew around a cell being typed in (a list read again
// after a change notice, between SaveViewState and RestoreViewState), or a
// row of another record removed: the cell stays open with what was typed,
// over its own record's row wherever that is now, nothing is committed
// meanwhile, and Enter takes the value for that record. A record no longer
// listed closes its cell.
TEST(GridEdit, ACellBeingTypedInStaysOverItsRecordWhenTheRowsAreFilledAnew)
{
    const struct {
        const char* name;
        bool sortedFirst;  // the list sorted by rank before the typing
        // Changes the rows while the editor over record 103 is open.
        std::function<void(RecordsFixture&)> change;
        bool listed;       // record 103 is still listed
    } cases[] = {
        {"the same rows again",
         false,
         [](RecordsFixture& fx) {
             // The state is saved before the rows are replaced and restored after; between the two
             // calls the record's old row number may stand for another record.
             fx.grid().SaveViewState();
             fx.Fill({101, 102, 103, 104, 105});
             fx.grid().RestoreViewState();
         },
         true},
        {"read again without a record before it, in another order, into a sorted list",
         true,
         [](RecordsFixture& fx) {
             // Fewer rows in another order: the old row number of 103 cannot be relied on, and the
             // rank sort has to be dealt with as well.
             fx.grid().SaveViewState();
             fx.Fill({103, 104, 101});
             fx.grid().RestoreViewState();
         },
         true},
        {"the row of another record removed", false, [](RecordsFixture& fx) { fx.grid().RemoveRow(fx.RowOf(101)); }, true},
        {"its record no longer listed",
         false,
         [](RecordsFixture& fx) {
             // Leaves 103 out while its old data row 2 still exists and now holds 104, so an
             // editor kept by row number would end up over the wrong record.
             fx.grid().SaveViewState();
             fx.Fill({101, 102, 104, 105});
             fx.grid().RestoreViewState();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsFixture fx;
        if (c.sortedFirst)
            fx.grid().SortByColumn(2, true);
        fx.Type(103, QStringLiteral("typed"));
        c.change(fx);
        zq::test::HandlePending();
        // Checked before Enter, because afterwards a commit made during the refill could not be
        // told from the one the user asked for.
        EXPECT_TRUE(fx.owner.changes.empty()) << "committed meanwhile";
        if (!c.listed) {
            EXPECT_EQ(fx.grid().Editor(), nullptr);
            continue;
        }
        ASSERT_NE(fx.grid().Editor(), nullptr) << "the editor closed";
        EXPECT_EQ(fx.editing(), QStringLiteral("typed"));
        EXPECT_EQ(fx.EditedKey(), 103);
        // Looked up after the change: with record 101 removed, for example, 103 moves from data
        // row 2 to 1.
        const QRect cell = fx.grid().CellRect(fx.RowOf(103) + 1, 1);
        EXPECT_EQ(fx.grid().Editor()->pos(), cell.topLeft()) << "over its record's cell";
        // The user goes on typing across the refill, so the editor must still have the focus and
        // not just be visible.
        EXPECT_EQ(QApplication::focusWidget(), fx.grid().Editor());
        QTest::keyClick(fx.grid().Editor(), Qt::Key_Return);
        EXPECT_EQ(fx.grid().Editor(), nullptr);
        ASSERT_EQ(fx.owner.changes.size(), 1u);
        // The owner must be given the record's present row, not the one in which the typing began.
        EXPECT_EQ(fx.owner.changes.front().row, fx.RowOf(103));
        EXPECT_EQ(fx.NoteOf(103), QStringLiteral("typed"));
    }
}

// A click on a row cut at the list's edge scrolls it into view before the
// click is taken: a value the owner refuses is offered to it once, and the
// question comes once.
TEST(GridEdit, AClickOnARowCutAtTheListsEdgeOffersTheRefusedValueOnce)
{
    RecordsFixture fx;
    // Ten rows instead of five, so that the shortened list below has something to scroll.
    fx.Fill({101, 102, 103, 104, 105, 106, 107, 108, 109, 110});
    // Room for a few rows and a part of the next.
    fx.grid().resize(fx.grid().width(), fx.grid().CellRect(4, 1).top() + fx.grid().CellRect(4, 1).height() / 2);
    ASSERT_TRUE(zq::test::WaitForLayout(&fx.owner));
    QWidget* viewport = fx.grid().viewport();
    // Walks down while the next row lies completely inside the viewport; cut ends as the last row
    // in full view, and cut + 1 is the one at the edge. The limit of 10 keeps it within the filled
    // rows.
    int cut = 1;
    while (cut < 10 && viewport->geometry().contains(fx.grid().CellRect(cut + 1, 1)))
        ++cut;
    // The part of the cut row that can be seen, which is where a user could click it.
    const QRect shown = fx.grid().CellRect(cut + 1, 1).intersected(viewport->geometry());
    ASSERT_FALSE(shown.isEmpty()) << "no row is cut at the edge";
    // Typed in the first row, well away from the cut one, after the list has its final size, so no
    // resize comes between the typing and the click.
    fx.Type(101, QStringLiteral("typed"));
    fx.owner.accept = 0;
    zq::MessageAnswerer asked(IDCANCEL);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, shown.center() - viewport->pos());
    zq::test::HandlePending();
    // Makes sure that the situation came about: without a scroll the single question below would
    // prove nothing.
    ASSERT_GT(fx.grid().verticalScrollBar()->value(), 0) << "the click did not scroll the list";
    // Both the scroll and the click try to commit an open value, so two offers, and two questions,
    // would come if they did not count as one action.
    EXPECT_EQ(fx.owner.changes.size(), 1u) << "the owner was offered the value more than once";
    EXPECT_EQ(asked.Count(), 1);
    EXPECT_EQ(fx.editing(), QStringLiteral("typed"));
    // After Cancel the value is still with record 101, although the list has scrolled beneath it.
    EXPECT_EQ(fx.EditedKey(), 101);
}
