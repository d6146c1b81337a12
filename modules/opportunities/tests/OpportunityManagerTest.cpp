// The opportunity manager in a window of the host, on a scratch database:
// searches (bound text, wildcards, the row limit, no matches), row colours
// and marks, cells that open the record, a new opportunity for a picked
// client (by command and from the "New" menu), change notices, Find by RID,
// hiding, the view query and the record shown by the host.
#include "DealsTestSupport.h"

#include "facade/CDynDatabase.h"
#include "host/views/DialogRunner.h"
#include "platform/qtlayer/ControlIds.h"
#include "tests/support/GridCells.h"
#include "ui/CExtCombo.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordSelectDlg2.h"
#include "ui/grid/CExtGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace {

using zq::test::ModuleTestHost;
using namespace zq::dealstest;

// Definition indexes of the manager's columns.
enum { ColCheck = 0, ColText = 3, ColIcon = 5, ColSubject = 7, ColStatus = 8, ColClient = 11, ColResponsible = 12 };
// These are the values Search hands to the combo's SelectItem, not the grid's definition indexes:
// the subject is 1 here but ColSubject is 7 in the enum above.
constexpr int SubjectColumn = 1, TextColumn = 2;

// Starts a fresh host for each test. A test adds its records, calls Open once, then drives the
// manager through Search, ToggleCheck or commands and reads the result from the grid or the
// database. Rows are keyed by the registration ID (REG_ID), not by the row ID of the OPPORTUNITY
// table.
class Manager : public ::testing::Test
{
protected:
    Manager() : host(DealsOptions()) {}
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // StoredGridMax is virtual and is therefore asked for here: called from the constructor it
        // would not reach the override in ManagerNewProfile.
        if (const std::optional<int> rows = StoredGridMax())
            SetGridMax(host, *rows);
    }
    // The runner is set through a free function and does not belong to the host, so an empty one
    // replaces it; otherwise a client picked in one test could answer a dialog of the next.
    void TearDown() override { zq::host::views::SetDialogRunner({}); }
    // The row limit stored before the manager opens; none: as a new profile has it.
    virtual std::optional<int> StoredGridMax() const { return 100; }

    // Opens the manager; its view and grid.
    void Open()
    {
        const OpenedList list = OpenList(host, ManagerView, "opportunityManager");
        // No grid without the window and its view.
        ASSERT_NE(list.grid, nullptr) << "window " << list.window << ", view " << list.view;
        // Both members are set only after the check, so they stay null when the manager did not
        // open.
        view = list.view;
        grid = list.grid;
    }

    // Types the text, chooses the column and presses "&Find".
    void Search(const QString& text, int column = SubjectColumn)
    {
        // A control that is absent or of another class gives a null pointer here, and the
        // assertion below stops the search before one is used.
        auto* edit = qobject_cast<QLineEdit*>(zq::win::dlgItem(view, 1706));
        auto* combo = qobject_cast<CExtCombo*>(zq::win::dlgItem(view, 11017));
        auto* find = qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016));
        ASSERT_TRUE(edit && combo && find);
        edit->setText(text);
        ASSERT_TRUE(combo->SelectItem(column));
        // The tests read the grid directly after Search without waiting, so they rely on the query
        // being finished when click() returns. The text and the column must be set before it.
        find->click();
    }

    // The result is a set: the order of the rows does not matter and equal subjects count once, so
    // tests that care about the number of rows check RowCount as well.
    std::set<QString> Subjects() const
    {
        std::set<QString> out;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            out.insert(CellText(*grid, r, ColSubject));
        return out;
    }

    // Takes a REG_ID and gives -1 when the record is not listed. Look the row up again after a
    // search or a command, as the index may no longer be that of the same record.
    int RowOf(std::int64_t rID) const { return grid->Data().FindRow(rID); }

    // A click on a check cell, as the grid's own editing starts it.
    void ToggleCheck(int row)
    {
        // The editing call counts rows and columns one higher than the data does: data row 1 is
        // control row 2. The column goes by its present position, not by its definition index.
        grid->BeginEdit(row + 1, grid->Column(ColCheck).position + 1, false, grid->CtrlId(), zq::grid::EditByClick);
    }

    // Value puts "=" before what it read, so that a NULL, given as "<null>", cannot be taken for
    // text. The first character is cut off here: "=4" becomes 4.
    int Opportunities() { return std::stoi(Value(host, "COUNT(*)", "OPPORTUNITY").substr(1)); }

    // The RID of the logged-in administrator's own account, and its row ID.
    QString AdminAccount()
    {
        return QString::fromStdString(host.Scratch().attach().queryValue(
            "SELECT ACCOUNT_RID FROM AUSER WHERE ID = " + std::to_string(host.Facade().m_currentUserID)));
    }
    std::int64_t AdminAccountID() { return host.Facade().RID2ID(AdminAccount(), true); }

    // One host per fixture object, so records, stored settings and answers do not pass from one
    // test to another.
    ModuleTestHost host;
    // Borrowed pointers, null until Open; the fixture does not delete them.
    QWidget* view = nullptr;
    CExtGrid* grid = nullptr;
};

// Four records tell the two columns apart: "alpha" is in the text of "Beta" but only in the
// subject of "Alpha deal". The wildcards keep their LIKE meaning. For "10_%" in "contains alpha
// and 100% more", the "_" takes the second 0 and the "%" takes the rest.
TEST_F(Manager, SearchesSubjectOrTextWithTheTypedTextBound)
{
    AddOpportunity(host, QStringLiteral("Alpha deal"), QStringLiteral("nothing here"));
    AddOpportunity(host, QStringLiteral("Beta"), QStringLiteral("contains alpha and 100% more"));
    AddOpportunity(host, QStringLiteral("O'Brien offer"), QStringLiteral("x_y"));
    AddOpportunity(host, QStringLiteral("50% off"), QString());
    Open();
    const struct {
        const char* name;
        QString typed;
        int column;
        std::set<QString> found;
    } cases[] = {
        {"subject", QStringLiteral("Alpha"), SubjectColumn, {QStringLiteral("Alpha deal")}},
        {"text", QStringLiteral("alpha"), TextColumn, {QStringLiteral("Beta")}},
        {"quote is plain", QStringLiteral("'Bri"), SubjectColumn, {QStringLiteral("O'Brien offer")}},
        {"% works as typed", QStringLiteral("a%l"), SubjectColumn, {QStringLiteral("Alpha deal")}},
        {"_ works as typed in the text", QStringLiteral("x_y"), TextColumn, {QStringLiteral("O'Brien offer")}},
        {"_ is one character in the text", QStringLiteral("10_%"), TextColumn, {QStringLiteral("Beta")}},
        {"% alone", QStringLiteral("%"), SubjectColumn,
         {QStringLiteral("Alpha deal"), QStringLiteral("Beta"), QStringLiteral("O'Brien offer"), QStringLiteral("50% off")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first makes the count below that of this search alone; a search with matches
        // must show no message.
        host.Answers().Clear();
        Search(c.typed, c.column);
        // Comparing the whole set also shows that a successful search replaces the rows of the one
        // before instead of adding to them.
        EXPECT_EQ(Subjects(), c.found);
        EXPECT_EQ(host.Answers().Count(), 0);
    }
    // Text made to break out of the pattern finds nothing and harms nothing.
    Search(QStringLiteral("x'; DELETE FROM OPPORTUNITY; --"));
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("No records found"));
    // All four records are still there, so the quote and the statement after it were treated as
    // text to look for.
    EXPECT_EQ(Opportunities(), 4);
}

// A search without matches leaves the old list standing, unlike one with matches, which replaces
// it. The ticks are followed through both kinds.
TEST_F(Manager, NoMatchesKeepTheRowsAndTheirMarks)
{
    AddOpportunity(host, QStringLiteral("Gamma one"));
    AddOpportunity(host, QStringLiteral("Gamma two"));
    Open();
    Search(QStringLiteral("Gamma"));
    ASSERT_EQ(grid->Data().RowCount(), 2);
    ToggleCheck(1);
    // The key is kept because the index is of no use after the next search.
    const std::int64_t marked = grid->Data().GetRow(1).key;
    Search(QStringLiteral("Delta"));
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("No records found"));
    ASSERT_EQ(grid->Data().RowCount(), 2);
    EXPECT_EQ(grid->Data().GetRow(RowOf(marked)).backColor, 0xFFA0A0u);
    // A search that finds the marked row again keeps its mark.
    Search(QStringLiteral("two"));
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(grid->Data().GetRow(0).key, marked);
    // The row was ticked at index 1 and is now at index 0, so the mark goes with the record's key
    // and not with its position.
    EXPECT_EQ(grid->Data().GetRow(0).backColor, 0xFFA0A0u);
}

// The two groups lie on both sides of the limit of 100. With 150 matches the grid holds 101 rows
// and one message appears; exactly 100 matches are a complete result and must bring no message.
TEST_F(Manager, TheRowLimitShowsOneRowMoreAndSaysSo)
{
    for (int i = 0; i < 150; ++i)
        AddOpportunity(host, QStringLiteral("many %1").arg(i));
    for (int i = 0; i < 100; ++i)
        AddOpportunity(host, QStringLiteral("hundred %1").arg(i));
    Open();
    const struct {
        QString typed;
        int rows;
        QString message;
    } cases[] = {
        {QStringLiteral("many"), 101, QStringLiteral("More than 100 records found. Result is truncated")},
        {QStringLiteral("hundred"), 100, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        host.Answers().Clear();
        Search(c.typed);
        EXPECT_EQ(grid->Data().RowCount(), c.rows);
        EXPECT_EQ(host.Answers().LastText(), c.message);
        // An empty expected message stands for none at all, so the number of messages is checked
        // too and not only the last text.
        EXPECT_EQ(host.Answers().Count(), c.message.isEmpty() ? 0 : 1);
    }
}

// With no value returned, SetUp leaves the limit unwritten and the manager opens with whatever it
// uses when none is stored.
class ManagerNewProfile : public Manager
{
protected:
    std::optional<int> StoredGridMax() const override { return std::nullopt; }
};

// A missing limit must not be taken for a limit of 0: three matches have to be listed in full,
// with neither a question nor a message about truncation.
TEST_F(ManagerNewProfile, ListsEveryMatchUnasked)
{
    for (int i = 0; i < 3; ++i)
        AddOpportunity(host, QStringLiteral("three %1").arg(i));
    Open();
    host.Answers().Clear();
    Search(QStringLiteral("three"));
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
    EXPECT_EQ(grid->Data().RowCount(), 3);
}

// A ticked row takes the mark's colour whatever its own colour was, and gets its own back when the
// tick is removed. The strike-through comes from SET0 and is independent of the colour.
TEST_F(Manager, RowColoursMarksAndClosedRows)
{
    const s_Opportunity plain = AddOpportunity(host, QStringLiteral("row plain"));
    const s_Opportunity closed = AddOpportunity(host, QStringLiteral("row closed"), QString(), 1);
    const s_Opportunity orphan = AddOpportunity(host, QStringLiteral("row orphan"));
    host.Execute("UPDATE REGISTRATION SET \"TYPE\" = 2 WHERE ID = " + std::to_string(orphan.REG_ID));
    // The line above changes the registration by plain SQL, past the table objects, so the cache
    // has to be brought up to date before the manager opens and reads it.
    UpdateCacheNow(host.Facade());
    Open();
    Search(QStringLiteral("row"));
    ASSERT_EQ(grid->Data().RowCount(), 3);
    // The values are COLORREFs, with red in the lowest byte: 0x8080FF is red 255, green 128, blue
    // 128, a light red for the record whose registration has TYPE 2.
    const struct {
        std::int64_t rID;
        zq::win::COLORREF color, checked;
        bool struck;
    } cases[] = {
        {plain.REG_ID, 0xFFFFFF, 0xFFA0A0, false},
        {closed.REG_ID, 0xFFFFFF, 0xFFA0A0, true},
        {orphan.REG_ID, 0x8080FF, 0xFFA0A0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rID);
        const int row = RowOf(c.rID);
        ASSERT_GE(row, 0);
        EXPECT_EQ(grid->Data().GetRow(row).backColor, c.color);
        // Only the strike bit is compared; other style bits may be set without failing the test.
        EXPECT_EQ((grid->Data().GetRow(row).fontStyle & zq::grid::CellStrike) != 0, c.struck);
        ToggleCheck(row);
        // The row is looked up anew after each toggle, so the check does not depend on the row
        // staying at its index.
        EXPECT_EQ(grid->Data().GetRow(RowOf(c.rID)).backColor, c.checked);
        ToggleCheck(RowOf(c.rID));
        EXPECT_EQ(grid->Data().GetRow(RowOf(c.rID)).backColor, c.color);
    }
    // The colour on the screen: 0xFFA0A0 is a light blue (red 160, green 160, blue 255).
    ToggleCheck(RowOf(plain.REG_ID));
    // The cell's rectangle and the grabbed picture mean something only once the window has been
    // shown and laid out, hence the wait before either is used.
    view->window()->resize(1200, 500);
    view->window()->show();
    ASSERT_TRUE(zq::test::WaitForLayout(view->window()));
    const int row = RowOf(plain.REG_ID);
    // Another row is current: the current row is drawn in the highlight colour.
    grid->SetCurRow(RowOf(orphan.REG_ID));
    // Lets the change of the current row be processed before the picture is taken.
    zq::test::HandlePending();
    const QRect cell = grid->CellRect(row + 1, grid->Column(ColStatus).position + 1);
    const QImage image = grid->viewport()->grab().toImage();
    // The point lies three pixels inside the right edge of the cell, away from its left-hand side
    // where text would start. CellRect counts from the grid's corner but the image from the
    // viewport's, so the viewport's offset is subtracted.
    const QColor shown = image.pixelColor(cell.right() - 3 - grid->viewport()->x(), cell.center().y() - grid->viewport()->y());
    EXPECT_EQ(shown, QColor(160, 160, 255));
}

// These two columns open the record instead of editing in place, one tried by double click and one
// by Enter. The cell's text must stay as it was and no editor may remain in the grid.
TEST_F(Manager, TextAndSubjectCellsOpenTheRecord)
{
    const s_Opportunity o = AddOpportunity(host, QStringLiteral("Open me"), QStringLiteral("long text"));
    Open();
    view->window()->resize(1200, 400);
    view->window()->show();
    Search(QStringLiteral("Open me"));
    ASSERT_EQ(grid->Data().RowCount(), 1);
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->isVisible(); }));
    const struct {
        int column;
        bool doubleClick;  // else Enter on the cell
    } cases[] = {{ColText, true}, {ColSubject, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const QString before = CellText(*grid, 0, c.column);
        const int controlColumn = grid->Column(c.column).position + 1;
        if (c.doubleClick) {
            zq::test::DoubleClickCell(*grid, 0, c.column);
        } else {
            grid->BeginEdit(1, controlColumn, false, grid->CtrlId(), zq::grid::EditByEnter);
        }
        QWidget* record = nullptr;
        // The window is asked for repeatedly, since it need not exist when the click or key
        // returns. The condition stores it in record, which the lines below use.
        ASSERT_TRUE(zq::test::WaitFor([&] { return (record = host.Services()->GetRecordWindow(o.REG_ID)) != nullptr; }));
        EXPECT_TRUE(zq::test::WaitFor([&] { return record->isVisible(); }));
        EXPECT_EQ(CellText(*grid, 0, c.column), before);
        EXPECT_EQ(grid->Editor(), nullptr);
        QWidget* form = ViewIn(record, "opportunityForm");
        ASSERT_NE(form, nullptr);
        auto* subject = qobject_cast<QLineEdit*>(zq::win::dlgItem(form, 10119));
        ASSERT_NE(subject, nullptr);
        EXPECT_EQ(subject->text(), QStringLiteral("Open me"));
        record->close();
        // The next case looks for a window of the same record. Without waiting until the host has
        // forgotten this one, it could find the old window and pass without opening anything.
        ASSERT_TRUE(zq::test::WaitFor([&] { return host.Services()->GetRecordWindow(o.REG_ID) == nullptr; }));
    }
}

// The client picker answers with the account chosen, or is cancelled.
void PickClient(std::int64_t account)
{
    // The account is captured by value because the runner is called long after PickClient has
    // returned.
    zq::host::views::SetDialogRunner([account](QDialog& dialog) {
        auto* picker = qobject_cast<CRecordSelectDlg2*>(&dialog);
        // An account of 0 stands for Cancel. Any dialog other than the client picker is rejected
        // too, so an unexpected one cannot be confirmed by accident.
        if (!picker || account == 0)
            return int(QDialog::Rejected);
        // Emptied first, so that the account given is the whole selection.
        picker->selection.clear();
        picker->selection.Add(account);
        return int(QDialog::Accepted);
    });
}

TEST_F(Manager, NewOpportunityForAPickedClient)
{
    Open();
    CDynDatabase& f = host.Facade();
    const QString adminAccount = AdminAccount();
    // One account in two numbers: the picker works with the registration ID, while CLIENT and
    // RESPONSIBLE store the row ID. Exchanging them would point the opportunity at another record
    // or at none.
    const std::int64_t accountRID = f.RID2rID(adminAccount, true);
    const std::int64_t accountID = f.RID2ID(adminAccount, true);
    ASSERT_GT(accountRID, 0);
    ASSERT_GT(accountID, 0);

    // Cancelled: nothing is created.
    PickClient(0);
    // The command returns 1 here although nothing is created, and also when a client is chosen
    // below, so its result does not tell the two apart; the count of records does.
    EXPECT_EQ(Command(view, 42503), 1);
    EXPECT_EQ(host.Answers().LastText().toStdString(), "First you must select a client");
    EXPECT_EQ(Opportunities(), 0);
    EXPECT_EQ(grid->Data().RowCount(), 0);

    // Chosen: created with the client, the user's own account as responsible,
    // listed, current, and open in its record window.
    host.Answers().Clear();
    PickClient(accountRID);
    EXPECT_EQ(Command(view, 42503), 1);
    EXPECT_EQ(host.Answers().LastText().toStdString(), "First you must select a client");
    ASSERT_EQ(Opportunities(), 1);
    // Exactly one opportunity exists, as asserted above, so the column can be read without a
    // condition.
    const std::int64_t rID = std::stoll(Value(host, "REG_ID", "OPPORTUNITY").substr(1));
    EXPECT_EQ(Value(host, "CLIENT", "OPPORTUNITY"), "=" + std::to_string(accountID));
    EXPECT_EQ(Value(host, "RESPONSIBLE", "OPPORTUNITY"), "=" + std::to_string(accountID));
    // Subtracting two dates gives days, so 0 means that the new record is dated today.
    EXPECT_EQ(Value(host, "CAST(\"DATE\" AS DATE) - CURRENT_DATE", "OPPORTUNITY"), "=0");
    EXPECT_EQ(Value(host, "OTYPE", "REGISTRATION WHERE ID = " + std::to_string(rID)), "=1");
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(grid->Data().GetRow(grid->GetCurRow()).key, rID);
    EXPECT_FALSE(CellText(*grid, 0, ColClient).isEmpty());
    EXPECT_NE(host.Services()->GetRecordWindow(rID), nullptr);
}

// The new opportunity still gets the client that was picked; only the responsible is left empty,
// as NULL and not as 0 or a negative number.
TEST_F(Manager, AUserWithoutAnAccountIsNoResponsible)
{
    CDynDatabase& f = host.Facade();
    // Must be read before the update below, which empties the very column that AdminAccount reads.
    const QString adminAccount = AdminAccount();
    host.Execute("UPDATE AUSER SET ACCOUNT_RID = NULL WHERE ID = " + std::to_string(f.m_currentUserID));
    UpdateCacheNow(f);
    Open();
    PickClient(f.RID2rID(adminAccount, true));
    Command(view, 42503);
    ASSERT_EQ(Opportunities(), 1);
    EXPECT_EQ(Value(host, "RESPONSIBLE", "OPPORTUNITY"), "<null>");
    EXPECT_NE(Value(host, "CLIENT", "OPPORTUNITY"), "<null>");
}

// "New record" pops up the functions placed under "New" for the view; the
// chosen "&Opportunity" reaches the view as its command.
TEST_F(Manager, NewRecordOffersOpportunityAndRunsIt)
{
    Open();
    CDynDatabase& f = host.Facade();
    const QString adminAccount = AdminAccount();
    PickClient(f.RID2rID(adminAccount, true));
    QStringList offered;
    // Queued before the command is sent, because the command does not return while the menu is
    // open. The timer then fires inside the menu's own event loop and can operate it.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup the list stays empty, and the comparison after the command reports it.
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            offered << a->text();
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("&Opportunity") && a->isEnabled()) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        // Reached when the entry is absent or disabled: the menu has to be closed, or the command
        // would wait for it for good.
        menu->close();
    });
    Command(view, 33050);
    EXPECT_EQ(offered, QStringList {QStringLiteral("&Opportunity")});
    EXPECT_EQ(Opportunities(), 1);
    EXPECT_EQ(grid->Data().RowCount(), 1);
}

// A notice refreshes a listed row, takes out a listed row whose record was deleted, and does not
// bring in a record the user has not searched for.
TEST_F(Manager, ChangeNoticesUpdateAndRemoveListedRowsOnly)
{
    const s_Opportunity kept = AddOpportunity(host, QStringLiteral("notice kept"));
    const s_Opportunity gone = AddOpportunity(host, QStringLiteral("notice gone"));
    Open();
    Search(QStringLiteral("notice"));
    ASSERT_EQ(grid->Data().RowCount(), 2);

    // The copy carries the ID and REG_ID of the stored record, so Add rewrites that row instead of
    // inserting another.
    s_Opportunity changed = kept;
    changed.SUBJECT = QStringLiteral("notice changed");
    ASSERT_EQ(host.Table<CDAOTabOpportunity>(37)->Add(host.Database(), &changed, Language, 1), 0);
    // The grid is told separately: the test writes through the table object and then sends the
    // notice itself.
    host.NotifyRecordChanged(kept.REG_ID);
    EXPECT_EQ(CellText(*grid, RowOf(kept.REG_ID), ColSubject), QStringLiteral("notice changed"));

    // Deleted through the host's record operations: the notice takes the row.
    zq::host::views::SetDialogRunner([](QDialog& d) { d.accept(); return int(QDialog::Accepted); });
    ZqIDList list;
    list.Add(gone.REG_ID);
    host.Services()->RID_Delete(&list, 0);
    // The same list is passed on to the notice, so it must still hold the deleted record after the
    // deletion.
    ASSERT_EQ(list.size(), 1u) << host.Answers().LastText().toStdString();
    host.Services()->NotifyRecordsChanged(&list, 1);
    EXPECT_EQ(RowOf(gone.REG_ID), -1);
    EXPECT_EQ(grid->Data().RowCount(), 1);

    // A notice of an opportunity that is not listed adds nothing.
    const s_Opportunity other = AddOpportunity(host, QStringLiteral("notice other"));
    host.NotifyRecordChanged(other.REG_ID);
    EXPECT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(RowOf(other.REG_ID), -1);
}

// The refused inputs come first and the valid RID last, so the single row at the end also shows
// that none of the refused ones added anything. The twenty digits exceed the largest signed 64-bit
// number, 9223372036854775807, and must give no match instead of a wrapped number.
TEST_F(Manager, FindByRIDListsAnOpportunityOnly)
{
    const s_Opportunity o = AddOpportunity(host, QStringLiteral("found by RID"));
    const s_ProductCls cls = AddProductClass(host, QStringLiteral("not an opportunity"));
    Open();
    // Find is called on the view's form class, so the plain widget from Open has to be cast first.
    auto* items = dynamic_cast<CItemFormView*>(view);
    ASSERT_NE(items, nullptr);
    CDynDatabase& f = host.Facade();
    const struct {
        const char* name;
        QString text;
        int found;
    } cases[] = {
        {"a product class's RID", f.rID2RID(cls.REG_ID, true), 0},
        {"letters", QStringLiteral("12a"), 0},
        {"SQL", QStringLiteral("1' OR '1'='1"), 0},
        {"twenty digits", QStringLiteral("12345678901234567890"), 0},
        {"the opportunity's RID", f.rID2RID(o.REG_ID, true), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(items->Find(1, c.text), c.found);
    }
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(grid->Data().GetRow(grid->GetCurRow()).key, o.REG_ID);
    // Listed now: found in the grid.
    EXPECT_EQ(items->Find(1, f.rID2RID(o.REG_ID, true)), 1);
    // Finding a listed record again makes no second row for it.
    EXPECT_EQ(grid->Data().RowCount(), 1);
}

// Hiding works on the ticked rows and affects the list only. A refresh reads the remaining rows
// again and must not bring the hidden ones back.
TEST_F(Manager, HiddenRowsLeaveAndRefreshRereadsTheRest)
{
    const s_Opportunity a = AddOpportunity(host, QStringLiteral("hide a"));
    const s_Opportunity b = AddOpportunity(host, QStringLiteral("hide b"));
    const s_Opportunity c = AddOpportunity(host, QStringLiteral("hide c"));
    Open();
    Search(QStringLiteral("hide"));
    ASSERT_EQ(grid->Data().RowCount(), 3);
    ToggleCheck(RowOf(a.REG_ID));
    ToggleCheck(RowOf(c.REG_ID));
    Command(view, 33074);
    EXPECT_EQ(RowKeys(*grid), std::vector<std::int64_t> {b.REG_ID});
    EXPECT_EQ(Value(host, "COUNT(*)", "OPPORTUNITY"), "=3") << "hiding changes nothing in the database";

    host.Execute("UPDATE OPPORTUNITY SET SET0 = 1 WHERE ID = " + std::to_string(b.ID));
    // The SQL above went past the table object, which may still hold the old row; forgetting it
    // makes the refresh read SET0 from the database. This call takes the row ID, not the REG_ID
    // used as the grid's key.
    host.Facade().m_tableList.GetBase(37)->ForgetRow(b.ID);
    Command(view, 33051);
    EXPECT_EQ(RowKeys(*grid), std::vector<std::int64_t> {b.REG_ID});
    EXPECT_TRUE(grid->Data().GetRow(0).fontStyle & zq::grid::CellStrike);
}

// The record is shown without a search and becomes the current row. Nothing is ticked, yet the
// view reports one selected record, so the current row counts as the selection, given by its
// REG_ID.
TEST_F(Manager, AnswersTheViewQueryAndShowsARecordForTheHost)
{
    const s_Opportunity o = AddOpportunity(host, QStringLiteral("shown"));
    Open();
    EXPECT_NE(host.Services()->ShowRecordInView(o.REG_ID, ManagerView), 0);
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(grid->Data().GetRow(grid->GetCurRow()).key, o.REG_ID);

    s_DynViewState state {};
    ZqIDList selected;
    host.Services()->QueryView(ManagerView, &state, &selected);
    EXPECT_EQ(state.table, 37);
    EXPECT_EQ(state.parentRID, 0);
    EXPECT_EQ(state.selCount, 1);
    EXPECT_EQ(selected, (ZqIDList {o.REG_ID}));
}

// A record of another kind the host shows in the manager (as the mail import
// does with a new note), announces or has found by RID adds no row, even
// when its row in its own table has the ID of an opportunity's row.
TEST_F(Manager, ARecordOfAnotherKindAddsNoRowWhateverItsRowID)
{
    const s_Opportunity o = AddOpportunity(host, QStringLiteral("the only opportunity"));
    // A note and a product class whose rows carry the opportunity's row ID.
    host.Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, OWNERU, UMASK, \"TYPE\") SELECT "
                 "7700001, '1007700001', 'NOTE', DB_ID, 1, 103, (SELECT MIN(ID) FROM AUSER), 1, 0 FROM ABASE WHERE ID = 1010");
    // The note's ID is made equal to the opportunity's. A manager that looked up this row ID in
    // its own table without checking the kind of record would list the opportunity in place of the
    // note.
    host.Execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (" + std::to_string(o.ID) + ", 7700001, 'a note')");
    host.Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") SELECT "
                 "7700002, '1007700002', 'PRODUCT_CLS', DB_ID, 1, 45, 0, 0 FROM ABASE WHERE ID = 1010");
    host.Execute("INSERT INTO PRODUCT_CLS (ID, REG_ID, NAME) VALUES (" + std::to_string(o.ID) + ", 7700002, 'a class')");
    // Both records were inserted by plain SQL, so the cache must learn of them before they are
    // looked up by REG_ID.
    UpdateCacheNow(host.Facade());
    Open();
    auto* items = dynamic_cast<CItemFormView*>(view);
    ASSERT_NE(items, nullptr);
    const struct {
        const char* how;
        std::function<void(std::int64_t)> show;
    } ways[] = {
        {"shown by the host", [&](std::int64_t rID) { host.Services()->ShowRecordInView(rID, ManagerView); }},
        {"announced", [&](std::int64_t rID) { host.NotifyRecordChanged(rID); }},
        {"found by RID", [&](std::int64_t rID) { items->Find(1, host.Facade().rID2RID(rID, true)); }},
    };
    for (const auto& way : ways)
        for (const std::int64_t rID : {std::int64_t {7700001}, std::int64_t {7700002}}) {
            SCOPED_TRACE(std::string(way.how) + " " + std::to_string(rID));
            way.show(rID);
            // Work that one of the three ways may have queued is done before the rows are counted;
            // otherwise a row added late would go unnoticed.
            zq::test::HandlePending();
            EXPECT_EQ(grid->Data().RowCount(), 0);
        }
    // The opportunity itself is listed.
    host.Services()->ShowRecordInView(o.REG_ID, ManagerView);
    // The same call does list the opportunity, which shows that the empty grid above came from the
    // kind of record and not from a call without effect.
    EXPECT_EQ(RowKeys(*grid), std::vector<std::int64_t> {o.REG_ID});
}

TEST_F(Manager, Screenshot)
{
    for (const auto& [subject, set0] : std::vector<std::pair<QString, int>> {
             {QStringLiteral("Network upgrade for Smith Ltd"), 0}, {QStringLiteral("Annual maintenance contract"), 0},
             {QStringLiteral("Office chairs (closed)"), 1}, {QStringLiteral("Printer lease"), 0}}) {
        s_Opportunity o = AddOpportunity(host, subject, QStringLiteral("Details of: ") + subject, set0);
        o.STATUS = set0 ? 3 : 1;
        o.DATE = TimestampNow();
        o.CLIENT = o.RESPONSIBLE = AdminAccountID();
        // AddOpportunity has already stored the record; adding it again with its ID set rewrites
        // it with the status, date and accounts filled in.
        host.Table<CDAOTabOpportunity>(37)->Add(host.Database(), &o, Language, 1);
    }
    Open();
    Search(QStringLiteral("%"));
    // Ticks data row 1, which is control row 2 in the rectangle below. Data row 2, control row 3,
    // stays unticked and serves as the white comparison.
    ToggleCheck(1);
    grid->SetCurRow(0);  // the current row is drawn in the highlight colour
    view->window()->resize(1100, 360);
    view->window()->show();
    ASSERT_TRUE(zq::test::WaitForLayout(view->window()));
    const QString shot = zq::test::Screenshot(view->window(), QStringLiteral("opportunities-manager"));
    ASSERT_FALSE(shot.isEmpty());
    // The picture shows the four rows, the ticked one light blue (0xFFA0A0).
    EXPECT_EQ(grid->Data().RowCount(), 4);
    const QRect ticked = grid->CellRect(2, grid->Column(ColStatus).position + 1);
    EXPECT_EQ(zq::test::ShotColor(shot, view->window(), grid, QPoint(ticked.right() - 3, ticked.center().y())),
              QColor(160, 160, 255));
    const QRect plain = grid->CellRect(3, grid->Column(ColStatus).position + 1);
    EXPECT_EQ(zq::test::ShotColor(shot, view->window(), grid, QPoint(plain.right() - 3, plain.center().y())),
              QColor(Qt::white));
}

} // namespace
