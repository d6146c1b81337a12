// The code-list views (languages, currencies, special strings, index
// lists) in windows of the module test host on a scratch database: New,
// cell edits saved at once or refused with the reason and the old text
// kept, check colours, records deleted elsewhere, hiding, the specials
// search, and the index-list form with its elements.
#include "tests/support/CommandButtons.h"
#include "tests/support/GridCells.h"
#include "tests/support/ModuleTestHost.h"

#include "catalogue/CDAOTabCurrency.h"
#include "core/CMultiString.h"
#include "core/TextUtil.h"
#include "ui/frames/CItemFormView.h"
#include "facade/CDynDatabase.h"
#include "host/views/DialogRunner.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "protocol/DynMessageTables.h"
#include "ui/CExtCombo.h"
#include "ui/CExtList.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/grid/CExtGrid.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;
using zq::test::WaitFor;

// The grid's control number is the same in all the list windows opened here, so Open can find it
// without knowing the view.
constexpr int IdGrid = 10001;
// The bytes run blue, green, red from the high end: 0xFFA0A0 is red 160, green 160, blue 255,
// which is the QColor(160, 160, 255) the screenshot test reads back.
constexpr std::uint32_t White = 0xFFFFFF, Red = 0x8080FF, Blue = 0xFFA0A0;

// Gives null for a null root, a control that is not there and a control of another class alike.
// Tests that depend on the control assert the result, or use it directly where its absence would
// be a broken setup.
template <class W>
W* Item(QWidget* root, int id)
{
    return root ? qobject_cast<W*>(zq::win::dlgItem(root, id)) : nullptr;
}

// While it lives, each modal dialog that opens is handed to the handler once.
class ModalDriver {
public:
    using Handler = std::function<void(QDialog&)>;
    explicit ModalDriver(Handler handler) : m_handler(std::move(handler))
    {
        // A click that opens a modal dialog does not return until the dialog closes, so the test's
        // own code cannot reach the dialog. The timer fires inside the dialog's nested event loop
        // and finds it there.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && !dialog->property("driven").toBool()) {
                // Marked before the handler runs, because the handler may itself start an event
                // loop (a message box, say) in which the timer ticks again. A handler that wants
                // the same dialog once more sets the property back to false.
                dialog->setProperty("driven", true);
                ++m_count;
                m_handler(*dialog);
            }
        });
        m_timer.start(5);
    }
    int Count() const { return m_count; }

private:
    // Declared before the timer so that it is destroyed after it: no tick can reach a handler that
    // is already gone.
    Handler m_handler;
    QTimer m_timer;
    int m_count = 0;
};

// Each test gets its own host and so its own scratch database, and may change records, options and
// even the schema without affecting the next. The usual course is Open, then Command or a cell
// helper, then a comparison of the grid with what Text or Number read from the database.
class CodeListViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModuleHostOptions o;
        o.modules = {QStringLiteral("zqCodebook")};
        host = std::make_unique<ModuleTestHost>(o);
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
        // Views the edition does not ask for, asked for as an edition would.
        for (const int view : {39004, 39011})
            host->Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, view));
    }
    // The runner is global and outlives the fixture, while some tests install one that holds
    // references to their local variables. It has to be cleared before another test can open a
    // dialog.
    void TearDown() override { zq::host::views::SetDialogRunner({}); }

    CDynDatabase& F() { return host->Facade(); }
    CExtDatabase& Db() { return host->Database(); }

    // Sets the members instead of returning the window, since the ASSERT macros need a void
    // function. A later call points window, view and grid at the new window, and the helpers below
    // then work on that one.
    void Open(int viewID)
    {
        window = host->OpenView(viewID);
        ASSERT_NE(window, nullptr);
        view = zq::frames::FirstViewIn(window);
        grid = Item<CExtGrid>(window, IdGrid);
        ASSERT_TRUE(view && grid);
    }
    // Sent to the view inside the window, not to the window itself, and synchronously: the
    // handler's result comes back, and a command's direct effect can be checked on the next line.
    // Work started by a notice still needs WaitFor.
    zq::win::LRESULT Command(unsigned id)
    {
        return zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(view), zq::win::WM_COMMAND_ID, id, 0);
    }
    // Gives -1 when no row has this key, which the tests use to check that a row is hidden or
    // gone.
    int RowOf(std::int64_t id) const { return grid->Data().FindRow(id); }
    QString Cell(std::int64_t id, int column) const
    {
        // The column is named by its fixed number, but a row's cells are stored by position, so
        // the number has to be mapped first. A row that is not listed reads as an empty text, just
        // like an empty cell; where the difference matters, check RowOf too.
        const int position = grid->Column(column).position;
        const int row = RowOf(id);
        return row < 0 ? QString() : grid->Data().GetRow(row).cells[static_cast<std::size_t>(position)].text;
    }
    // The row must be listed: RowOf's -1 is handed on to GetRow unchecked.
    std::uint32_t Color(std::int64_t id) const { return grid->Data().GetRow(RowOf(id)).backColor; }
    void Click(std::int64_t id, int column)
    {
        // The grid's coordinates are one higher than the data's in both directions: data row 0,
        // position 0 is cell (1, 1). CellRect counts the same way.
        grid->BeginEdit(RowOf(id) + 1, grid->Column(column).position + 1, false, grid->CtrlId(), zq::grid::EditByClick);
    }
    // Begins the edit as Enter does. On cells edited in a dialog the dialog runs inside this call,
    // so its answers must be set up beforehand.
    void Activate(std::int64_t id, int column)
    {
        grid->BeginEdit(RowOf(id) + 1, grid->Column(column).position + 1, false, grid->CtrlId(), zq::grid::EditByEnter);
    }
    // Types into the cell's editor and commits as Enter does; true when taken.
    bool EditCell(std::int64_t id, int column, const QString& text)
    {
        if (RowOf(id) < 0)
            return false;
        Activate(id, column);
        // The grid picks the editor to suit the cell, a single-line or a multi-line one. With
        // neither open, as when the cell is read-only or uses a dialog, nothing was typed and the
        // edit counts as not taken.
        if (auto* line = qobject_cast<QLineEdit*>(grid->Editor()))
            line->setText(text);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(grid->Editor()))
            plain->setPlainText(text);
        else
            return false;
        grid->EndEdit();
        // An editor still open after EndEdit means the value was refused. It is then cancelled, so
        // that the cell shows its old text again and the next edit does not start with this editor
        // open.
        const bool taken = grid->Editor() == nullptr;
        if (!taken)
            grid->CancelEdit();
        return taken;
    }
    // Text and Number ask the database and not the grid, so a test can tell a value that was saved
    // from one that is merely shown.
    QString Text(const QString& sql) { return Db().SQL2String(sql, true); }
    std::int64_t Number(const QString& sql) { return Db().SQL(sql, true); }
    // Answers the host's dialogs (new record, multi-language text) with the text, or cancels.
    void AnswerHostDialogs(std::vector<std::optional<QString>> answers)
    {
        // The runner is kept after this function returns and may be copied, as a std::function can
        // be. The shared pointer makes all copies draw from one queue, so no answer is given
        // twice.
        auto queue = std::make_shared<std::vector<std::optional<QString>>>(std::move(answers));
        zq::host::views::SetDialogRunner([queue](QDialog& d) {
            if (queue->empty())
                return int(QDialog::Rejected);
            // One answer is used up per dialog, taken out before the dialog is touched. With
            // {QString(), std::nullopt} the first dialog is confirmed with an empty text and the
            // second is cancelled; once the queue is empty, further dialogs are cancelled as well.
            const std::optional<QString> answer = queue->front();
            queue->erase(queue->begin());
            if (!answer)
                return int(QDialog::Rejected);
            // The multi-language text dialog (its text 1294, OK 1), or the new-record question.
            if (auto* plain = qobject_cast<QPlainTextEdit*>(zq::win::dlgItem(&d, 1294))) {
                plain->setPlainText(*answer);
                if (auto* ok = qobject_cast<QPushButton*>(zq::win::dlgItem(&d, 1)))
                    ok->click();
                // The dialog's own result is passed on, not a fixed Accepted: if its OK did not
                // accept the text, the caller must see a rejection.
                return d.result();
            }
            if (auto* line = d.findChild<QLineEdit*>())
                line->setText(*answer);
            d.accept();
            return d.result();
        });
    }
    // Code lists are registered without a language; these records stand for
    // ones whose texts are English.
    void English(std::int64_t rID)
    {
        host->Execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1021 WHERE ID = " + std::to_string(rID));
        // The UPDATE went past the facade's table object, so the record is loaded again; otherwise
        // the dialogs would still work with a record without a language.
        F().m_tabRegistration.DBLoad(Db(), rID);
    }
    void MarkDeleted(std::int64_t rID)
    {
        host->Execute("UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + std::to_string(rID));
        // The flag was set by plain SQL, so the facade's cache has to be brought up to date before
        // a refresh can colour the row.
        UpdateCacheNow(F());
    }
    // Deleted by another connection.
    void DeleteElsewhere(const char* table, std::int64_t id)
    {
        host->Execute(std::string("DELETE FROM ") + table + " WHERE ID = " + std::to_string(id));
    }

    // Owns the database and the facade behind F() and Db(). The three pointers below are not
    // deleted by the fixture and are valid only after Open has succeeded.
    std::unique_ptr<ModuleTestHost> host;
    QWidget* window = nullptr;
    QWidget* view = nullptr;
    CExtGrid* grid = nullptr;
};

// ---- languages ---------------------------------------------------------------

enum { LgCheck = 0, LgName = 3, LgDomain = 4, LgActive = 5 };

TEST_F(CodeListViews, LanguagesListEveryLanguageAddAndEditTheirCells)
{
    Open(39000);
    // Counted before New, so that the test does not depend on how many languages a new database
    // has.
    const std::int64_t count = Number(QStringLiteral("SELECT COUNT(*) FROM LANGUAGE_DOMAIN"));
    ASSERT_GT(count, 0);
    EXPECT_EQ(grid->Data().RowCount(), count);

    // New adds a language at once: "UK", active, no name.
    Command(33050);
    // The record just added has the highest ID, as nothing else adds languages during the test.
    // Comparing it with the current row's key shows that New also moves to the new row.
    const std::int64_t id = Number(QStringLiteral("SELECT MAX(ID) FROM LANGUAGE_DOMAIN"));
    ASSERT_EQ(grid->Data().RowCount(), count + 1);
    EXPECT_EQ(grid->Data().GetRow(grid->GetCurRow()).key, id);
    EXPECT_EQ(Text(QStringLiteral("SELECT DOMAIN FROM LANGUAGE_DOMAIN WHERE ID = %1").arg(id)), QStringLiteral("UK"));
    EXPECT_EQ(Number(QStringLiteral("SELECT ACTIVE FROM LANGUAGE_DOMAIN WHERE ID = %1").arg(id)), 1);

    // Each case goes through the cell editor and is then read back twice, from the database and
    // from the grid. The last one holds an apostrophe, a percent sign and an underscore, which
    // would break or change if the text were pasted into a statement.
    const struct {
        const char* name;
        int column;
        QString typed;
        const char* dbColumn;
        QString stored;
    } cases[] = {
        {"name", LgName, QStringLiteral("Klingon"), "NAME", QStringLiteral("Klingon")},
        {"domain", LgDomain, QStringLiteral("KL"), "DOMAIN", QStringLiteral("KL")},
        {"quotes stay text", LgName, QStringLiteral("O'Brien %_"), "NAME", QStringLiteral("O'Brien %_")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a count of 0 shows that this edit raised no message.
        host->Answers().Clear();
        EXPECT_TRUE(EditCell(id, c.column, c.typed));
        EXPECT_EQ(host->Answers().Count(), 0) << host->Answers().LastText().toStdString();
        EXPECT_EQ(Text(QStringLiteral("SELECT %1 FROM LANGUAGE_DOMAIN WHERE ID = %2").arg(QLatin1String(c.dbColumn)).arg(id)),
                  c.stored);
        EXPECT_EQ(Cell(id, c.column), c.typed);
    }
    // Active is a check cell saved as it is clicked.
    Click(id, LgActive);
    // The new language starts as active, so the first click stores 0 and the second one 1 again,
    // with no Enter or Save in between.
    EXPECT_EQ(Number(QStringLiteral("SELECT ACTIVE FROM LANGUAGE_DOMAIN WHERE ID = %1").arg(id)), 0);
    Click(id, LgActive);
    EXPECT_EQ(Number(QStringLiteral("SELECT ACTIVE FROM LANGUAGE_DOMAIN WHERE ID = %1").arg(id)), 1);
}

// Refused edits say why and keep the old text in the cell and the database.
TEST_F(CodeListViews, RefusedLanguageEditsKeepTheOldText)
{
    Open(39000);
    Command(33050);
    const std::int64_t id = Number(QStringLiteral("SELECT MAX(ID) FROM LANGUAGE_DOMAIN"));
    ASSERT_TRUE(EditCell(id, LgName, QStringLiteral("Before")));
    // Read while the row is certainly listed; the last case needs it to change the record's owner.
    const std::int64_t rID = grid->Data().GetRow(RowOf(id)).rID;
    // The order matters: the last case changes the owner of the record for good, and after that
    // every edit of it would be refused for that reason. "told" is only a part of the expected
    // message, such as the name of the column.
    const struct {
        const char* name;
        int column;
        QString typed;
        QString told;
        std::function<void()> before;
    } cases[] = {
        {"too long for the column", LgName, QString(300, u'x'), QStringLiteral("NAME"), {}},
        {"characters the column cannot hold", LgDomain, QStringLiteral("\u4e2d\u6587"), QStringLiteral("DOMAIN"), {}},
        {"another database's record", LgName, QStringLiteral("Mine"),
         QStringLiteral("The record belongs to another database."),
         [&] {
             host->Execute("UPDATE REGISTRATION SET OWNER = 2 WHERE ID = " + std::to_string(rID));
             UpdateCacheNow(F());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        host->Answers().Clear();
        // Remembered just before the edit, since the cases use different columns with different
        // old texts.
        const QString cell = Cell(id, c.column);
        EXPECT_FALSE(EditCell(id, c.column, c.typed));
        EXPECT_TRUE(host->Answers().LastText().contains(c.told)) << host->Answers().LastText().toStdString();
        EXPECT_EQ(Cell(id, c.column), cell);
        EXPECT_EQ(Text(QStringLiteral("SELECT NAME FROM LANGUAGE_DOMAIN WHERE ID = %1").arg(id)), QStringLiteral("Before"));
        // A refused edit must not leave its transaction open, or later writes on this connection
        // would become part of it.
        EXPECT_TRUE(Db().NoTransPending());
    }
}

TEST_F(CodeListViews, CheckColoursHideAndRecordsDeletedElsewhere)
{
    Open(39000);
    Command(33050);
    Command(33050);
    Command(33050);
    CExtIDArray ids;
    // Newest first, so a, b and c are the three languages just added, and the ones that came with
    // the database stay untouched.
    Db().SQL(ids, QStringLiteral("SELECT FIRST 3 ID FROM LANGUAGE_DOMAIN ORDER BY ID DESC"), true);
    ASSERT_EQ(ids.size(), 3u);
    const std::int64_t a = ids[0], b = ids[1], c = ids[2];
    MarkDeleted(grid->Data().GetRow(RowOf(a)).rID);
    MarkDeleted(grid->Data().GetRow(RowOf(b)).rID);
    // The refresh rereads the rows and colours the marked ones. From here a is marked and ticked
    // (blue), b only marked (red) and c only ticked (blue, then white once it is unticked).
    Command(33051);
    Click(a, LgCheck);
    Click(c, LgCheck);
    EXPECT_EQ(Color(a), Blue) << "light blue wins over light red";
    EXPECT_EQ(Color(b), Red);
    EXPECT_EQ(Color(c), Blue);
    Click(c, LgCheck);
    EXPECT_EQ(Color(c), White);

    // Hide selection drops the selected rows (nothing is deleted) until the next refresh.
    const int rows = grid->Data().RowCount();
    grid->SelectRowByKey(c);
    Command(33074);
    EXPECT_EQ(RowOf(c), -1);
    EXPECT_EQ(grid->Data().RowCount(), rows - 1);
    Command(33051);
    EXPECT_GE(RowOf(c), 0);

    // Deleted by another connection: gone at the next fill, by refresh or by a notice.
    DeleteElsewhere("LANGUAGE_DOMAIN", c);
    Command(33051);
    EXPECT_EQ(RowOf(c), -1);
    // Must be read before the delete and the notice, as the row that holds it is about to go.
    const std::int64_t bRID = grid->Data().GetRow(RowOf(b)).rID;
    DeleteElsewhere("LANGUAGE_DOMAIN", b);
    UpdateCacheNow(F());
    // The notice comes after the delete and the cache update, so the list finds the record gone
    // when it looks. It handles the notice in its own time, hence the wait instead of a direct
    // check.
    host->NotifyRecordChanged(bRID);
    EXPECT_TRUE(WaitFor([&] { return RowOf(b) == -1; }));
}

// ---- currencies --------------------------------------------------------------

enum { CuName = 5, CuDescription = 6 };

TEST_F(CodeListViews, CurrenciesReadAndWriteThroughTheCurrencyObject)
{
    Open(39004);
    const int before = grid->Data().RowCount();
    // New asks for the name in a dialog that runs inside the command, so the answer has to be
    // queued first.
    AnswerHostDialogs({QStringLiteral("Euro")});
    Command(33050);
    ASSERT_EQ(grid->Data().RowCount(), before + 1);
    const std::int64_t id = grid->Data().GetRow(grid->GetCurRow()).key;
    // The table object is fetched from the host by its number and read directly, which shows that
    // the new record is known there as well as in the grid.
    auto* table = host->Table<CDAOTabCurrency>(72);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Get(Db(), id).NAME, QStringLiteral("Euro"));
    EXPECT_EQ(Cell(id, CuName), QStringLiteral("Euro"));

    EXPECT_TRUE(EditCell(id, CuName, QStringLiteral("Euro (EUR)")));
    EXPECT_EQ(Text(QStringLiteral("SELECT NAME FROM CURRENCY WHERE ID = %1").arg(id)), QStringLiteral("Euro (EUR)"));

    // The description through the multi-language dialog: Cancel changes nothing, OK saves and refills the row.
    English(grid->Data().GetRow(RowOf(id)).rID);
    AnswerHostDialogs({std::nullopt});
    Activate(id, CuDescription);
    // DESCRIPTION holds a number and not the text itself. COALESCE turns a missing one into 0, so
    // 0 means that no description was saved and a value above 0 that one was.
    EXPECT_EQ(Number(QStringLiteral("SELECT COALESCE(DESCRIPTION, 0) FROM CURRENCY WHERE ID = %1").arg(id)), 0);
    AnswerHostDialogs({QStringLiteral("Money of Europe")});
    Activate(id, CuDescription);
    EXPECT_GT(Number(QStringLiteral("SELECT COALESCE(DESCRIPTION, 0) FROM CURRENCY WHERE ID = %1").arg(id)), 0);
    EXPECT_EQ(Cell(id, CuDescription), QStringLiteral("Money of Europe"));

    // New cancelled adds nothing.
    AnswerHostDialogs({std::nullopt});
    Command(33050);
    EXPECT_EQ(grid->Data().RowCount(), before + 1);
}

// ---- special strings ---------------------------------------------------------

enum { SpName = 4, SpCode = 6 };

TEST_F(CodeListViews, SpecialsAreFoundLiterallyAndRefuseAnEmptyName)
{
    Open(39011);
    EXPECT_EQ(grid->Data().RowCount(), 0) << "the list starts empty";
    const QString names[] = {QStringLiteral("100% sure"), QStringLiteral("1000 sure"), QStringLiteral("it's_mine"),
                             QStringLiteral("its mine")};
    for (const QString& name : names) {
        AnswerHostDialogs({name});
        Command(33050);
    }
    ASSERT_EQ(grid->Data().RowCount(), 4);
    auto* search = Item<QLineEdit>(window, 10706);
    ASSERT_NE(search, nullptr);
    // The names come in pairs that differ only where a wildcard would match. "0%" must find "100%
    // sure" but not "1000 sure", and "s_m" must find "it's_mine" but not "its mine". "SURE" finds
    // both "sure" names, so case does not count.
    const struct {
        QString typed;
        int found;
    } cases[] = {
        {QStringLiteral("0%"), 1}, {QStringLiteral("s_m"), 1}, {QStringLiteral("'"), 1}, {QStringLiteral("SURE"), 2},
        {QStringLiteral("nothing like it"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        search->setText(c.typed);
        // Emitted directly, which runs the search as Enter in the field would, without needing the
        // keyboard focus.
        emit search->returnPressed();
        EXPECT_EQ(grid->Data().RowCount(), c.found);
    }
    search->setText(QStringLiteral("sure"));
    emit search->returnPressed();
    ASSERT_EQ(grid->Data().RowCount(), 2);
    const std::int64_t id = grid->Data().GetRow(0).key;
    EXPECT_FALSE(Cell(id, SpCode).isEmpty()) << "the record's RID";

    // An emptied name is refused and the dialog comes again; Cancel keeps the old name.
    English(grid->Data().GetRow(RowOf(id)).rID);
    const QString old = Cell(id, SpName);
    host->Answers().Clear();
    // The first answer confirms an empty name and brings the refusal, the second cancels the
    // dialog when it comes back. With only one answer the end would be the same, but the cancel
    // would not be visible here.
    AnswerHostDialogs({QString(), std::nullopt});
    Activate(id, SpName);
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("String cannot be empty."));
    EXPECT_EQ(Cell(id, SpName), old);
    AnswerHostDialogs({QStringLiteral("50% sure")});
    Activate(id, SpName);
    EXPECT_EQ(Cell(id, SpName), QStringLiteral("50% sure"));

    // Hide and Refresh: refresh refills only what the search found.
    grid->SelectRowByKey(id);
    Command(33074);
    EXPECT_EQ(grid->Data().RowCount(), 1);
    // The search had found two rows and one was hidden. Unlike in the language list, where a
    // refresh brings a hidden row back, the count stays at 1 here.
    Command(33051);
    EXPECT_EQ(grid->Data().RowCount(), 1);
}

// ---- index lists and the index-list form -------------------------------------

enum { LxName = 5 };

// Adds the form of one index list to the fixture. lindex is the list's ID in its own table and rID
// its registration number; the form is found by the second, the SQL checks use the first.
class IndexLists : public CodeListViews {
protected:
    // A new index list through the list's New, which opens its form.
    void NewList()
    {
        Open(39014);
        Command(33050);
        lindex = Number(QStringLiteral("SELECT MAX(ID) FROM LINDEX"));
        // rID must be set before the wait below, because FindForm accepts only a form that shows
        // this record.
        rID = Number(QStringLiteral("SELECT REG_ID FROM LINDEX WHERE ID = %1").arg(lindex));
        ASSERT_TRUE(WaitFor([&] { return FindForm() != nullptr; }));
        form = FindForm();
    }
    CRecordFormView* FindForm() const
    {
        // The form opens in a window of its own, not below the list's window, so the application's
        // widgets are all gone through. The object name and the record number together keep out
        // forms of other kinds and of other index lists.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<CRecordFormView*>(w); f && f->objectName() == QLatin1String("lindexForm")
                                                               && f->GetRegID() == rID)
                return f;
        return nullptr;
    }
    QLineEdit* Edit(int id) const { return Item<QLineEdit>(form, id); }
    CExtList* List() const { return Item<CExtList>(form, 10009); }
    // Gives the elements as the list shows them, value and text parted by a tab, in the order of
    // the lines.
    QStringList Lines() const
    {
        QStringList lines;
        for (int i = 0; i < List()->count(); ++i)
            lines << List()->item(i)->text();
        return lines;
    }
    void Type(int id, const QString& text)
    {
        Edit(id)->setText(text);
        // QLineEdit sends textEdited only for a user's typing, not for setText. It is sent by hand
        // so that the form takes the text as typed and counts as modified.
        emit Edit(id)->textEdited(text);
    }
    // Goes to the form, while Command goes to the list's view. True means that the form reported
    // the save as done.
    bool Save() { return zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(form), zq::win::WM_COMMAND_ID, 33060, 0) != 0; }
    // Runs a button with the element dialog answered (value, text) or cancelled.
    void Element(int button, std::vector<std::optional<std::pair<QString, QString>>> answers)
    {
        auto queue = std::make_shared<decltype(answers)>(std::move(answers));
        // Must exist before the button is clicked below and live until the dialog has closed,
        // because the click returns only then.
        ModalDriver driver([queue](QDialog& d) {
            // Any other dialog, such as a message, is closed without using up an answer, so the
            // answers stay in step with the element dialog.
            if (d.windowTitle() != QLatin1String("Change")) {
                d.reject();
                return;
            }
            if (queue->empty() || !queue->front()) {
                if (!queue->empty())
                    queue->erase(queue->begin());
                d.reject();
                return;
            }
            // Copied out of the queue, as the erase on the next line destroys the entry itself.
            const auto [value, text] = *queue->front();
            queue->erase(queue->begin());
            Item<QLineEdit>(&d, 10012)->setText(value);
            Item<QLineEdit>(&d, 10011)->setText(text);
            Item<QPushButton>(&d, 1)->click();
            // A refused value leaves the dialog open: the next answer is for the same dialog.
            if (d.isVisible())
                d.setProperty("driven", false);
        });
        Item<QPushButton>(form, button)->click();
    }
    // The optional condition is put behind the WHERE clause as it stands, so it has to begin with
    // AND.
    std::int64_t Elements(const QString& where = QString())
    {
        return Number(QStringLiteral("SELECT COUNT(*) FROM LINDEX_ELEM WHERE LINDEX = %1 %2").arg(lindex).arg(where));
    }

    std::int64_t lindex = 0;
    std::int64_t rID = 0;
    CRecordFormView* form = nullptr;
};

TEST_F(IndexLists, NewListOpensItsFormWhichSavesInOneTransaction)
{
    NewList();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Edit(10008)->text(), QStringLiteral("0"));
    // Filling the fields on opening must not count as a change, or closing an untouched form would
    // ask to save.
    EXPECT_FALSE(form->IsModified());

    Type(10007, QStringLiteral("Priorities"));
    Type(10008, QStringLiteral("4711"));
    // The stored code is not the line's index: the second line, index 1, is saved as CODING 2.
    Item<CExtCombo>(form, 10013)->setCurrentIndex(1);
    EXPECT_TRUE(form->IsModified());
    EXPECT_TRUE(Save());
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(Text(QStringLiteral("SELECT NAME FROM LINDEX WHERE ID = %1").arg(lindex)), QStringLiteral("Priorities"));
    EXPECT_EQ(Number(QStringLiteral("SELECT LINDEX FROM LINDEX WHERE ID = %1").arg(lindex)), 4711);
    EXPECT_EQ(Number(QStringLiteral("SELECT CODING FROM LINDEX WHERE ID = %1").arg(lindex)), 2);
    // The list's row follows the change notice.
    EXPECT_TRUE(WaitFor([&] { return Cell(lindex, LxName) == QStringLiteral("Priorities"); }));

    // An empty "Index ID" saves 0; a number beyond 32 bits is refused, never wrapped.
    Type(10008, QString());
    EXPECT_TRUE(Save());
    EXPECT_EQ(Number(QStringLiteral("SELECT LINDEX FROM LINDEX WHERE ID = %1").arg(lindex)), 0);
    host->Answers().Clear();
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits. The save before stored 0, so a
    // wrapped value would show in the last check.
    Type(10008, QStringLiteral("4294967297"));
    Save();
    EXPECT_TRUE(host->Answers().LastText().contains(QStringLiteral("Index ID"))) << host->Answers().LastText().toStdString();
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(Number(QStringLiteral("SELECT LINDEX FROM LINDEX WHERE ID = %1").arg(lindex)), 0);
}

TEST_F(IndexLists, AFailedSaveKeepsTheFormChanged)
{
    NewList();
    // The constraint makes the database itself refuse the save, after the form has accepted its
    // fields. Its name turns up in the message, which shows that the database's reason reaches the
    // user.
    host->Execute("ALTER TABLE LINDEX ADD CONSTRAINT TEST_NO_BAD CHECK (NAME IS NULL OR NAME <> 'BAD')");
    Type(10007, QStringLiteral("BAD"));
    host->Answers().Clear();
    Save();
    EXPECT_TRUE(host->Answers().LastText().contains(QStringLiteral("TEST_NO_BAD"))) << host->Answers().LastText().toStdString();
    EXPECT_TRUE(form->IsModified()) << "the window's close asks";
    EXPECT_TRUE(host->Logged(QStringLiteral("CLindexElemView::Save: ")));
    // The failed save must have ended its transaction; the second save on the same form and
    // connection depends on it.
    EXPECT_TRUE(Db().NoTransPending());
    Type(10007, QStringLiteral("GOOD"));
    EXPECT_TRUE(Save());
    EXPECT_EQ(Text(QStringLiteral("SELECT NAME FROM LINDEX WHERE ID = %1").arg(lindex)), QStringLiteral("GOOD"));
}

TEST_F(IndexLists, ElementsAreWrittenAtOnce)
{
    NewList();
    using P = std::pair<QString, QString>;
    // Every call opens the element dialog, fills it and confirms it. The row is in the table when
    // the call returns, with no save of the form.
    Element(10010, {P {QStringLiteral("2"), QStringLiteral("two")}});
    Element(10010, {P {QStringLiteral("10"), QStringLiteral("ten")}});
    Element(10010, {P {QStringLiteral("2"), QStringLiteral("also two")}});
    EXPECT_EQ(Elements(), 3) << "equal values are both kept";
    // The lines are not in the order of entry: 10 stands before 2, as a comparison of texts puts
    // it, and of the two lines with value 2 "also two" comes before "two".
    EXPECT_EQ(Lines(), (QStringList {QStringLiteral("10\tten"), QStringLiteral("2\talso two"), QStringLiteral("2\ttwo")}));
    EXPECT_FALSE(form->IsModified()) << "element edits are not the form's";

    // A value beyond 32 bits is refused in the dialog, which stays open with it; Cancel drops it.
    host->Answers().Clear();
    // The first answer is refused and the dialog stays visible, so the driver hands it over again
    // and the second answer cancels it. The count must still be 3.
    Element(10010, {P {QStringLiteral("9999999999"), QStringLiteral("big")}, std::nullopt});
    EXPECT_TRUE(host->Answers().LastText().contains(QStringLiteral("Value")));
    EXPECT_EQ(Elements(), 3);

    // Value: the edited line keeps its place.
    List()->setCurrentRow(0);
    Element(10012, {P {QStringLiteral("99"), QStringLiteral("zzz")}});
    EXPECT_EQ(Lines().front(), QStringLiteral("99\tzzz"));
    EXPECT_EQ(Elements(QStringLiteral("AND \"VALUE\" = 99")), 1);
    // Delete.
    List()->setCurrentRow(0);
    // No answers are given, as deleting needs none; a "Change" dialog opened by mistake would be
    // cancelled and the element would remain.
    Element(10011, {});
    EXPECT_EQ(Elements(), 2);
    EXPECT_EQ(Lines().size(), 2);
    // The next reload sorts.
    zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(form), zq::win::WM_COMMAND_ID, 33051, 0);
    EXPECT_EQ(Lines(), (QStringList {QStringLiteral("2\talso two"), QStringLiteral("2\ttwo")}));
}

TEST_F(IndexLists, ActivatingTheNameOpensTheList)
{
    Open(39014);
    s_Lindex row;
    row.NAME = QStringLiteral("Opened");
    // Add returns 0 on success and fills in row.ID and row.REG_ID, which the steps below use. The
    // list was opened before the record existed, hence the refresh that follows.
    ASSERT_EQ(F().m_tabLindex.Add(Db(), &row, 1021), 0);
    Command(33051);
    rID = row.REG_ID;
    Activate(row.ID, LxName);
    EXPECT_TRUE(WaitFor([&] { return FindForm() != nullptr; }));
    form = FindForm();
    EXPECT_EQ(Edit(10007)->text(), QStringLiteral("Opened"));
}

} // namespace

// ---- text strings ------------------------------------------------------------

namespace {

// Fixed column numbers, which Cell and Activate map to the current positions. Column 0, the tick,
// is used by its number.
enum { TsRowID = 1, TsLength = 2, TsLanguage = 3, TsName = 4, TsObject = 6 };

class TextStrings : public CodeListViews {
protected:
    void SetUp() override
    {
        // The base part comes first, since it starts the host that the broadcast and the table
        // access need.
        CodeListViews::SetUp();
        host->Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 39002));
        // The strings belong to an index list.
        s_Lindex list;
        list.NAME = QStringLiteral("Owner");
        ASSERT_EQ(F().m_tabLindex.Add(Db(), &list, 1021), 0);
        owner = list.REG_ID;
    }
    // Stores the text in one language, 1021, below the index list made in SetUp. The table decides
    // whether it is a short or a long string, and the caller passes the length that goes with it:
    // 1025 for m_tabString, 10025 for m_tabString2. The id starts at 0 and comes back as that of
    // the new row.
    std::int64_t AddString(CDAOTabString& table, const QString& text, int maxLength)
    {
        CMultiString s(1021, maxLength);
        s.Set(1021, text);
        std::int64_t id = 0;
        EXPECT_GE(table.SaveMultiString(Db(), &id, owner, &s), 0);
        EXPECT_GT(id, 0);
        return id;
    }
    // The button only chooses which strings are meant; the search itself starts with
    // returnPressed.
    void SearchFor(bool shortStrings, const QString& text)
    {
        Item<QRadioButton>(window, shortStrings ? 10344 : 10345)->setChecked(true);
        auto* search = Item<QLineEdit>(window, 10706);
        search->setText(text);
        emit search->returnPressed();
    }

    std::int64_t owner = 0;
};

} // namespace

TEST_F(TextStrings, ShortAndLongSearchesNothingFoundAndGridmax)
{
    std::vector<std::int64_t> shortIds;
    for (int i = 0; i < 5; ++i)
        shortIds.push_back(AddString(F().m_tabString, QStringLiteral("apple %1%").arg(i), 1025));
    // Contains "apple" too, so a short search that also looked through the long strings would find
    // 6 rows instead of 5.
    const std::int64_t longId = AddString(F().m_tabString2, QStringLiteral("a long apple text"), 10025);
    Open(39002);
    EXPECT_EQ(grid->Data().RowCount(), 0);

    // No gridmax is stored yet, as in a new profile: every match is listed, unasked.
    host->Answers().Clear();
    SearchFor(true, QStringLiteral("APPLE"));
    EXPECT_EQ(grid->Data().RowCount(), 5);
    EXPECT_EQ(host->Answers().Count(), 0) << host->Answers().LastText().toStdString();
    EXPECT_EQ(Cell(shortIds[0], TsRowID), QString::number(shortIds[0]));
    EXPECT_EQ(Cell(shortIds[0], TsLength), QStringLiteral("Short"));
    EXPECT_EQ(Cell(shortIds[0], TsName), QStringLiteral("apple 0%"));
    EXPECT_FALSE(Cell(shortIds[0], TsLanguage).isEmpty());
    EXPECT_FALSE(Cell(shortIds[0], TsObject).isEmpty()) << "the owner's kind of record";

    SearchFor(false, QStringLiteral("apple"));
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(Cell(longId, TsLength), QStringLiteral("Long"));

    // The radio button alone changes nothing.
    Item<QRadioButton>(window, 10344)->setChecked(true);
    EXPECT_EQ(Cell(longId, TsLength), QStringLiteral("Long"));

    // Nothing found: said, and the list stays.
    host->Answers().Clear();
    // Taken literally, "1%%" is in none of the texts. With the percent signs as wildcards it would
    // find "apple 1%". The one row still listed is the long string of the search before.
    SearchFor(true, QStringLiteral("1%%"));
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("No records found"));
    EXPECT_EQ(grid->Data().RowCount(), 1);
    // A literal percent sign.
    SearchFor(true, QStringLiteral("3%"));
    EXPECT_EQ(grid->Data().RowCount(), 1);

    // More than gridmax: said, and exactly gridmax rows.
    const QVariant limit(3);
    // Five strings match and the limit is now 3, so the list must be cut and the message must name
    // the limit.
    host->Services()->SetOption(u"gridmax", &limit);
    host->Answers().Clear();
    SearchFor(true, QStringLiteral("apple"));
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("More than 3 records found. Result was truncated"));
    EXPECT_EQ(grid->Data().RowCount(), 3);
}

// The texts of one record are rows of their own: a search finds every one
// of them however many pages the list streams in, and a row is marked or
// hidden alone.
TEST_F(TextStrings, EveryTextOfARecordIsListedAndKeepsItsOwnMark)
{
    constexpr int Texts = 230;  // past the first page the list shows at once
    std::vector<std::int64_t> ids;
    for (int i = 0; i < Texts; ++i)
        ids.push_back(AddString(F().m_tabString, QStringLiteral("berry %1").arg(i), 1025));
    Open(39002);
    SearchFor(true, QStringLiteral("berry"));
    ASSERT_TRUE(WaitFor([&] { return grid->Data().RowCount() == Texts; }, 10000)) << grid->Data().RowCount();
    // An id's place in the vector is the number in its text. The samples come from the start, the
    // middle and the end, so they cover rows that arrived with different pages.
    for (const std::int64_t id : {ids.front(), ids[150], ids.back()})
        EXPECT_EQ(Cell(id, TsName), QStringLiteral("berry %1").arg(std::find(ids.begin(), ids.end(), id) - ids.begin()));

    // Both lie well down the list, so the mark has to survive on a row that does not come with the
    // first page. The neighbour shows that the mark is not spread to the other texts of the same
    // record.
    const std::int64_t marked = ids[200], other = ids[201];
    Click(marked, 0);
    Command(33051);  // refresh: the listed rows read again, their marks kept
    ASSERT_TRUE(WaitFor([&] { return grid->Data().RowCount() == Texts; }, 10000));
    ASSERT_GE(RowOf(marked), 0);
    ASSERT_GE(RowOf(other), 0);
    EXPECT_EQ(Color(marked), Blue);
    EXPECT_EQ(Color(other), White);

    grid->SelectRowByKey(other);
    Command(33074);
    EXPECT_EQ(RowOf(other), -1);
    EXPECT_GE(RowOf(marked), 0);
    EXPECT_EQ(grid->Data().RowCount(), Texts - 1);
}

TEST_F(TextStrings, NameShowsTheVersionsReadOnlyAndOpenOpensTheOwner)
{
    const std::int64_t id = AddString(F().m_tabString, QStringLiteral("pear"), 1025);
    Open(39002);
    SearchFor(true, QStringLiteral("pear"));
    ASSERT_EQ(grid->Data().RowCount(), 1);
    const QString before = Text(QStringLiteral("SELECT NAME FROM STRING WHERE ID = %1").arg(id));
    int shown = 0;
    bool readOnly = false;
    // This runner holds references to the two locals above, so it must not be called once the test
    // has ended; TearDown removes it.
    zq::host::views::SetDialogRunner([&](QDialog& d) {
        ++shown;
        // Shown view-only: its OK cannot be pressed.
        auto* ok = qobject_cast<QPushButton*>(zq::win::dlgItem(&d, 1));
        readOnly = ok && !ok->isEnabled();
        // The text is changed before the dialog is rejected, so that a view which wrote back the
        // dialog's content regardless would be caught by the checks below.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(zq::win::dlgItem(&d, 1294)))
            plain->setPlainText(QStringLiteral("changed"));
        d.reject();
        return int(QDialog::Rejected);
    });
    Activate(id, TsName);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(Text(QStringLiteral("SELECT NAME FROM STRING WHERE ID = %1").arg(id)), before) << "never written";
    EXPECT_EQ(Cell(id, TsName), QStringLiteral("pear"));

    // Open opens the owning record.
    grid->SelectRowByKey(id);
    // Acts on the selected string but opens the record it belongs to, here the index list from
    // SetUp, recognised by its registration number.
    Command(33055);
    EXPECT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<CRecordFormView*>(w); f && f->GetRegID() == owner)
                return true;
        return false;
    }));
}

// The pictures of the documentation: the language list, the index-list form
// with its elements and the text strings after a search.
// "&Hide selection" of a code list acts on the selected rows: its button
// and its command are disabled while none is (the list empty, the empty
// last line clicked) and enabled with a row current.
TEST_F(TextStrings, HideSelectionIsDisabledAsButtonAndCommandWhileNoRowIsSelected)
{
    AddString(F().m_tabString, QStringLiteral("plum"), 1025);
    // Two ways of getting a row: the special strings list is filled by New, the text strings list
    // by a search. Both start empty, which the first check in the loop needs.
    const struct {
        int view;
        std::function<void()> list;  // a row listed as the user lists it
    } cases[] = {
        {39011, [&] { AnswerHostDialogs({QStringLiteral("quince")}); Command(33050); }},
        {39002, [&] { SearchFor(true, QStringLiteral("plum")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        Open(c.view);
        auto* button = Item<QPushButton>(window, 33074);
        ASSERT_NE(button, nullptr);
        auto& target = *dynamic_cast<zq::win::CmdTarget*>(view);
        // The button and the command are checked together and with a wait, as the button follows
        // the command's state only after some delay.
        EXPECT_TRUE(zq::test::WaitForCommandShown(target, 33074, *button, false)) << "the list empty";
        c.list();
        ASSERT_EQ(grid->Data().RowCount(), 1);
        EXPECT_TRUE(zq::test::WaitForCommandShown(target, 33074, *button, true)) << "a row current";
        ASSERT_TRUE(zq::test::ClickEmptyLine(*grid));
        EXPECT_TRUE(zq::test::WaitForCommandShown(target, 33074, *button, false)) << "the empty last line clicked";
        // Closed before the next Open replaces the pointer, so that only one list is open at a
        // time.
        window->close();
    }
}

TEST_F(CodeListViews, LanguageListScreenshot)
{
    Open(39000);
    Click(1022, LgCheck);  // German ticked: light blue
    // Moves the highlight to a third row, so that neither of the two rows whose colour is read
    // below is covered by it.
    grid->SetCurRow(RowOf(1023));  // the current row is drawn in the highlight colour
    window->resize(760, 360);
    ASSERT_TRUE(zq::test::WaitForLayout(window));
    const QString shot = zq::test::Screenshot(window, QStringLiteral("codelists-languages"));
    ASSERT_FALSE(shot.isEmpty());
    // The picture shows the three languages of a new database, the ticked one light blue.
    EXPECT_EQ(grid->Data().RowCount(), 3);
    // Reads a pixel 3 from the cell's right edge at half its height, in the short domain column,
    // where the background shows and not the text.
    const auto shown = [&](std::int64_t id) {
        const QRect cell = grid->CellRect(RowOf(id) + 1, grid->Column(LgDomain).position + 1);
        return zq::test::ShotColor(shot, window, grid, QPoint(cell.right() - 3, cell.center().y()));
    };
    EXPECT_EQ(shown(1022), QColor(160, 160, 255));
    EXPECT_EQ(shown(1021), QColor(Qt::white));
}

TEST_F(IndexLists, FormScreenshot)
{
    NewList();
    Type(10007, QStringLiteral("Priorities"));
    Type(10008, QStringLiteral("4711"));
    ASSERT_TRUE(Save());
    using P = std::pair<QString, QString>;
    Element(10010, {P {QStringLiteral("1"), QStringLiteral("low")}});
    Element(10010, {P {QStringLiteral("2"), QStringLiteral("normal")}});
    Element(10010, {P {QStringLiteral("3"), QStringLiteral("high")}});
    // The picture is of the form's own window; the fixture's window member is still the list it
    // was opened from.
    QWidget* frame = form->window();
    frame->resize(620, 420);
    ASSERT_TRUE(zq::test::WaitForLayout(frame));
    EXPECT_FALSE(zq::test::Screenshot(frame, QStringLiteral("codelists-index-list-form")).isEmpty());
    // The picture holds the three elements.
    EXPECT_EQ(Lines().size(), 3);
}

TEST_F(TextStrings, Screenshot)
{
    for (const QString& text : {QStringLiteral("Apple pie"), QStringLiteral("Apple juice"), QStringLiteral("Green apples")})
        AddString(F().m_tabString, text, 1025);
    Open(39002);
    // The three texts differ in case and in where the word stands, and all of them match: "Apple
    // pie", "Apple juice" and "Green apples".
    SearchFor(true, QStringLiteral("apple"));
    ASSERT_EQ(grid->Data().RowCount(), 3);
    window->resize(820, 360);
    ASSERT_TRUE(zq::test::WaitForLayout(window));
    EXPECT_FALSE(zq::test::Screenshot(window, QStringLiteral("codelists-text-strings")).isEmpty());
    EXPECT_EQ(grid->Data().RowCount(), 3) << "the picture shows the three strings found";
}
