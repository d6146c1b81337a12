// The geographic classification's search list (view 41515) in the real host:
// searches by name in the actual language, by description and by dial
// prefix, literal matching of typed text, new classifications and the
// edits of name, description and dial prefix, a name typed straight after
// New, a cell's editor in the list's font left with Escape; and the
// statement's text for both dialects.
#include "AccountsTestSupport.h"

#include "tests/support/GridCells.h"

#include "modules/accounts/GeographySearch.h"

#include "moduletables/CDAOTabGeographicClassification.h"

#include "catalogue/CDataAccessObject.h"
#include "core/CMultiString.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CExtCombo.h"
#include "host/recordops/CConfirmDeleteDlg.h"
#include "host/views/CMultiStringDlg.h"
#include "host/views/CNewRecordDlg.h"
#include "host/views/DialogRunner.h"
#include <QDialog>
#include "ui/frames/CItemFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace {

using namespace zq::accountstest;

// Checks the search statement as text, then drives two lists of classifications through a started
// module host. The GeographyList fixture writes four records, opens the search list and finds its
// controls; the tests search, edit cells and send commands through them, and compare the grid with
// what the database holds. The code list is a second window: OpenCodeList has to run before
// ListCodes or CodeCell. Dialogs are answered by a runner which a test sets for itself and takes
// away again. Records are looked up by the name they were first written with, also after a rename.
constexpr int SearchList = 41515;

TEST(GeographyStatement, BothDialectsBindTheTextAndTheLanguage)
{
    const s_SearchColumn name {1, u"NAME", u"Name", 3};
    const s_SearchColumn prefix {4, u"INTERNATIONAL_TEL_PREFIX", u"Tel. prefix", 1};
    // What every statement holds: the caller's select list, the classification
    // with its registration, its name and (left joined) its description.
    const QStringList common {QStringLiteral("SELECT x FROM GEOGRAPHIC_CLASSIFICATION t"),
                              QStringLiteral("LEFT OUTER JOIN STRING2 s2 ON s2.ID = t.DESCRIPTION"),
                              QStringLiteral("t.REG_ID = r.ID"), QStringLiteral("s.ID = t.NAME")};
    struct Case {
        const char* what;
        const s_SearchColumn* column;
        bool firebird;
        QStringList holds;  // the dialect's form of the condition
        // The name search binds the text and the language; the prefix search binds the text alone,
        // as a dial prefix is not kept per language.
        std::size_t params;
    };
    const Case cases[] = {
        {"name, SQL Anywhere", &name, false, {QStringLiteral("STRINGLIKE(t.\"NAME\", ?, ?) > 0")}, 2},
        // Firebird calls the routine as a procedure in the FROM list.
        {"name, Firebird", &name, true, {QStringLiteral(", STRINGLIKE(t.\"NAME\", ?, ?) sl"), QStringLiteral("sl.RET > 0")}, 2},
        {"prefix, SQL Anywhere", &prefix, false,
         {QStringLiteral("ISNULL(t.\"INTERNATIONAL_TEL_PREFIX\", '') LIKE ? ESCAPE '\\'")}, 1},
        {"prefix, Firebird", &prefix, true,
         {QStringLiteral("COALESCE(t.\"INTERNATIONAL_TEL_PREFIX\", '') LIKE ? ESCAPE '\\'")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The quote in a'b would end a string literal if the text were written into the statement,
        // and the text is easy to find there.
        const zq::accounts::GeographyQuery q = zq::accounts::GeographySearchStatement(
            QStringLiteral("x"), QStringLiteral("GEOGRAPHIC_CLASSIFICATION"), *c.column, QStringLiteral("a'b"), 1021, c.firebird);
        for (const QString& part : common + c.holds)
            EXPECT_TRUE(q.sql.contains(part)) << part.toStdString() << " in " << q.sql.toStdString();
        ASSERT_EQ(q.params.size(), c.params);
        // The values are bound, never written in: the text, and the language.
        EXPECT_FALSE(q.sql.contains(QStringLiteral("a'b"))) << "the text is bound";
        EXPECT_FALSE(q.sql.contains(QStringLiteral("1021"))) << "the language is bound";
        // One placeholder for each bound value: a count that differs would only fail later, when
        // the statement is run.
        EXPECT_EQ(q.sql.count(u'?'), static_cast<qsizetype>(c.params));
        // The other dialect's forms are not used.
        EXPECT_EQ(q.sql.contains(QStringLiteral("ISNULL(")), !c.firebird && c.column == &prefix);
        // COALESCE belongs to the prefix search on Firebird alone, as ISNULL above belongs to the
        // one on SQL Anywhere; in the other cases the comparison expects the word to be absent.
        EXPECT_EQ(q.sql.contains(QStringLiteral("COALESCE(")), c.firebird && c.column == &prefix);
        EXPECT_EQ(q.sql.contains(QStringLiteral("sl.RET")), c.firebird && c.column == &name);
    }
}

// Gives each test a host and database of its own, unlike HostSuite, because the tests rename and
// delete records and one of them ends the connection.
class GeographyList : public ::testing::Test
{
protected:
    // The host is only configured here and started in SetUp, where a fatal assertion can stop the
    // test; a constructor cannot use ASSERT.
    GeographyList() : host(AccountsOptions()) {}

    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // The virtual call reaches an override because SetUp runs on the finished object; from the
        // constructor it would give this class's 100.
        if (const std::optional<int> rows = StoredGridMax()) {
            const QVariant limit(*rows);
            host.Services()->SetOption(u"gridmax", &limit);
        }
        // Read before the first Write, which stores the names and descriptions under this
        // language.
        language = host.Services()->GetActualLanguage();
        // The records are chosen to tell the searches apart: 0101 lies below 01, "ab" begins two
        // names, "cab" occurs only in a description, and the last name holds the LIKE wildcards %
        // and _. Two records have no description and one has no dial prefix.
        Write(QStringLiteral("01"), QStringLiteral("Absurdistan"), QStringLiteral("far away"), QStringLiteral("+999"));
        Write(QStringLiteral("0101"), QStringLiteral("Abbey road"), QString(), QStringLiteral("+44"));
        Write(QStringLiteral("02"), QStringLiteral("Borduria"), QStringLiteral("cabaret land"), QStringLiteral("+381"));
        Write(QStringLiteral("03"), QStringLiteral("100% _real_"), QString(), QString());
        UpdateCacheNow(host.Facade());
        window = host.OpenView(SearchList);
        ASSERT_NE(window, nullptr);
        // The first line edit found is the search text. Its parent is the form view, on which the
        // other controls are looked up by their ids.
        text = window->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        view = qobject_cast<CItemFormView*>(text->parentWidget());
        ASSERT_NE(view, nullptr);
        grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10000));
        column = qobject_cast<CExtCombo*>(zq::win::dlgItem(view, 11017));
        find = qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016));
        ASSERT_TRUE(grid && column && find);
    }
    // The row limit stored before the list opens; none: as a new profile has it.
    virtual std::optional<int> StoredGridMax() const { return 100; }
    CDAOTabGeographicClassification& Geo() { return *host.Table<CDAOTabGeographicClassification>(81); }
    void Write(const QString& code, const QString& name, const QString& description, const QString& prefix)
    {
        s_GeographicClassification row;
        row.CODE = code;
        row.INTERNATIONAL_TEL_PREFIX = prefix;
        CMultiString n(language, 1025), d(language, 10025);
        n.Set(language, name);
        d.Set(language, description);
        // A null description leaves the record without one; the delete test counts on it. A failed
        // assertion leaves only this function, so rows then gets no entry for the name.
        ASSERT_EQ(Geo().Add(host.Database(), row, language, &n, description.isEmpty() ? nullptr : &d), 0);
        rows[name] = row;
    }
    // Does what a user does, in that order: type, choose the column, press the button. The click
    // runs its handlers before it returns, so callers read the grid straight away. Column 1 is the
    // name, 3 the description and 4 the dial prefix; these are not the grid's column numbers.
    void Search(const QString& typed, int searchColumn)
    {
        text->setText(typed);
        ASSERT_TRUE(column->SelectItem(searchColumn));
        find->click();
    }
    QString Cell(int row, int col)
    {
        // A column's number and its place in the grid differ, and a negative place gives an empty
        // text. GetCellText is offset by one both ways: row 0 at position 0 is read as (1, 1).
        const int p = grid->Column(col).position;
        return p < 0 ? QString() : grid->GetCellText(row + 1, p + 1);
    }
    std::set<std::string> Listed()
    {
        // A set drops the order and repeated names, so a comparison with it says nothing about
        // sorting or about how often a name is listed.
        std::set<std::string> names;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            names.insert(Cell(r, 4).toStdString());
        return names;
    }
    // Goes by the registration, so "Borduria" still finds its row once that shows "Borduria
    // Major". The name has to be one of those written in SetUp: rows[] would add an empty entry
    // for another.
    int RowOf(const QString& name) { return grid->Data().FindRowByRegID(rows[name].REG_ID); }
    // Sends the view the message for a changed cell, without opening an editor. The result is the
    // view's answer: 1 when it takes the edit, 0 when it refuses. The message is handled before
    // sendMsg returns, so the change can live on the stack.
    zq::win::LRESULT EditCell(int row, int col, const QString& value)
    {
        zq::grid::s_GridCellChange change;
        change.row = row;
        change.column = col;
        change.newText = value;
        return zq::win::sendMsg(view, zq::win::WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    }
    s_GeographicClassification Stored(const QString& name)
    {
        // Brings the cache up to date first, so that Get does not answer with the row as it was
        // before the edit.
        UpdateCacheNow(host.Facade());
        return Geo().Get(host.Database(), rows[name].ID);
    }

    // The code list (41508) in its window. The edition does not ask for it:
    // it is asked for as a module would.
    struct CodeList {
        // Turns null when the window is destroyed; the plain pointers below do not, so they are
        // good only as long as the window lives.
        QPointer<QWidget> window;
        QLineEdit* code = nullptr;
        CItemFormView* view = nullptr;
        CExtGrid* grid = nullptr;
    };
    void OpenCodeList()
    {
        // The view is requested by a broadcast first and opened after it. The empty braces zero
        // the fields that are not set here.
        s_DynMessage request {};
        request.type = DYNMSG_VIEW;
        request.key.id = 41508;
        host.Broadcast(request);
        codeList.window = host.OpenView(41508);
        ASSERT_NE(codeList.window, nullptr);
        // Picks the code field by its control id, as the first line edit of this window need not
        // be the right one.
        for (QLineEdit* e : codeList.window->findChildren<QLineEdit*>())
            if (zq::win::ctrlId(e) == 10415)
                codeList.code = e;
        ASSERT_NE(codeList.code, nullptr);
        codeList.view = qobject_cast<CItemFormView*>(codeList.code->parentWidget());
        ASSERT_NE(codeList.view, nullptr);
        codeList.grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(codeList.view, 10000));
        ASSERT_NE(codeList.grid, nullptr);
    }
    void ListCodes(const QString& prefix)
    {
        codeList.code->setText(prefix);
        // Emits the signal that Enter would emit, which starts the listing without needing the
        // keyboard focus.
        QMetaObject::invokeMethod(codeList.code, "returnPressed");
    }
    QString CodeCell(const QString& name, int col)
    {
        // A record that has left the list gives "<not listed>", which keeps it apart from a listed
        // one with an empty cell and lets a test wait for a row to go.
        const int row = codeList.grid->Data().FindRowByRegID(rows[name].REG_ID);
        return row < 0 ? QStringLiteral("<not listed>")
                       : codeList.grid->GetCellText(row + 1, codeList.grid->Column(col).position + 1);
    }

    zq::test::ModuleTestHost host;
    std::int64_t language = 0;
    // Keyed by the name as first written. The ID and REG_ID in the entry stay valid after a
    // rename, but its other values are those from before any edit.
    std::map<QString, s_GeographicClassification> rows;
    QPointer<QWidget> window;
    CItemFormView* view = nullptr;
    CExtGrid* grid = nullptr;
    QLineEdit* text = nullptr;
    CExtCombo* column = nullptr;
    QPushButton* find = nullptr;
    CodeList codeList;
};

TEST_F(GeographyList, SearchesByNameDescriptionAndDialPrefix)
{
    EXPECT_EQ(column->count(), 3) << "the code is searched in the code list";
    EXPECT_EQ(grid->Data().RowCount(), 0);
    struct Case {
        const char* what;
        QString typed;
        int column;
        std::set<std::string> expected;
    };
    // Matching ignores case and finds the text anywhere in the value: "ab" finds Absurdistan, and
    // "0% _r" lies in the middle of "100% _real_". With % and _ as wildcards the fourth case would
    // not prove a literal match by itself, so the quote case and the statement test stand beside
    // it.
    const Case cases[] = {
        {"a name in the actual language", QStringLiteral("ab"), 1, {"Absurdistan", "Abbey road"}},
        {"a description", QStringLiteral("cab"), 3, {"Borduria"}},
        {"a dial prefix", QStringLiteral("+38"), 4, {"Borduria"}},
        {"% and _ are plain characters", QStringLiteral("0% _r"), 1, {"100% _real_"}},
        {"a quote matches itself", QStringLiteral("'"), 1, {}},
        {"everything with a name", QString(), 1, {"Absurdistan", "Abbey road", "Borduria", "100% _real_"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A search without a match keeps the rows of the search before it, so they are noted here;
        // for the quote case that is the single row "100% _real_".
        const std::set<std::string> before = Listed();
        // Forgets earlier messages, so the count below covers this search alone.
        host.Answers().Clear();
        Search(c.typed, c.column);
        if (c.expected.empty()) {
            EXPECT_EQ(host.Answers().LastText(), QStringLiteral("No records found"));
            EXPECT_EQ(Listed(), before);
        } else {
            EXPECT_EQ(host.Answers().Count(), 0);
            EXPECT_EQ(Listed(), c.expected);
        }
    }
    // Found without a description: an empty cell.
    EXPECT_EQ(Cell(RowOf(QStringLiteral("Abbey road")), 5), QString());
    // The last case listed every record, which is why these rows can be read without another
    // search.
    EXPECT_EQ(Cell(RowOf(QStringLiteral("Borduria")), 5), QStringLiteral("cabaret land"));
    EXPECT_EQ(Cell(RowOf(QStringLiteral("Borduria")), 7), QStringLiteral("+381"));
    window->resize(1000, 300);
    EXPECT_FALSE(zq::test::Screenshot(window, QStringLiteral("accounts-manager-geographic-search")).isEmpty());
}

// Returns no limit, so SetUp skips SetOption and the list opens without a stored "gridmax".
class GeographyListNewProfile : public GeographyList
{
protected:
    std::optional<int> StoredGridMax() const override { return std::nullopt; }
};

TEST_F(GeographyListNewProfile, ListsEveryMatchUnasked)
{
    // Both halves matter: no message may appear, and no match may be missing from the list.
    host.Answers().Clear();
    Search(QString(), 1);
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
    EXPECT_EQ(Listed(), (std::set<std::string> {"Absurdistan", "Abbey road", "Borduria", "100% _real_"}));
}

TEST_F(GeographyList, NewAndEditsOfNameDescriptionAndPrefix)
{
    const int before = Count(host, "GEOGRAPHIC_CLASSIFICATION");
    // New inserts the record at once, before anything is typed, as the count on the next line
    // shows.
    EXPECT_TRUE(view->onCommand(zq::frames::CmdNew));
    EXPECT_EQ(Count(host, "GEOGRAPHIC_CLASSIFICATION"), before + 1);
    // Takes the record with the highest ID as the new one.
    const std::string id = host.Scratch().attach().queryValue("SELECT MAX(ID) FROM GEOGRAPHIC_CLASSIFICATION");
    // "=" is an empty string and not NULL: the search list creates a record without a code.
    EXPECT_EQ(Value(host, "CODE", "GEOGRAPHIC_CLASSIFICATION WHERE ID = " + id), "=");
    ASSERT_GE(grid->GetCurRow(), 0);
    EXPECT_EQ(Cell(grid->GetCurRow(), 4), QStringLiteral(" ")) << "the new row is selected";

    Search(QStringLiteral("Bord"), 1);
    // Looked up after the search, since a row number holds only for the rows listed at that
    // moment.
    const int row = RowOf(QStringLiteral("Borduria"));
    EXPECT_EQ(EditCell(row, 4, QStringLiteral("Borduria Major")), 1);
    host.Answers().Clear();
    EXPECT_EQ(EditCell(row, 5, QStringLiteral("cabaret and more")), 1) << host.Answers().LastText().toStdString();
    EXPECT_EQ(EditCell(row, 7, QStringLiteral("+382")), 1);
    EXPECT_EQ(Stored(QStringLiteral("Borduria")).INTERNATIONAL_TEL_PREFIX, QStringLiteral("+382"));
    // Searching for the new words shows that the edits reached the database and not just the grid.
    Search(QStringLiteral("Major"), 1);
    EXPECT_EQ(Listed(), (std::set<std::string> {"Borduria Major"}));
    Search(QStringLiteral("and more"), 3);
    EXPECT_EQ(Listed(), (std::set<std::string> {"Borduria Major"}));
    // A prefix the plain column cannot hold is refused, nothing written.
    host.Answers().Clear();
    // U+4E00 is the character the column cannot hold. The view answers 0, and the stored prefix
    // stays "+382" from the accepted edit above.
    EXPECT_EQ(EditCell(RowOf(QStringLiteral("Borduria")), 7, QStringLiteral("+38\u4E00")), 0);
    EXPECT_EQ(Stored(QStringLiteral("Borduria")).INTERNATIONAL_TEL_PREFIX, QStringLiteral("+382"));
    EXPECT_GE(host.Answers().Count(), 1);
}

// After New (the window's Record > New) what the user types names the new
// classification: the keyboard is in its name cell, whose placeholder the
// typing replaces; the name is stored as typed.
TEST_F(GeographyList, TypingAfterNewNamesTheNewClassification)
{
    // Typed keys go to the widget with the focus, so the window has to be active first.
    ASSERT_TRUE(zq::test::MakeActive(window));
    // Sent to the window and not to the view, so the command takes the way of a menu entry. The
    // cast goes across from QWidget to the message interface, hence dynamic_cast.
    zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(window.data()), zq::win::WM_COMMAND_ID, zq::frames::CmdNew, 0);
    // No search has run yet, so the new record is the only row.
    ASSERT_EQ(grid->Data().RowCount(), 1);
    zq::test::TypeKeys(QStringLiteral("Europe"));
    // Return ends the edit and stores the name; the editor has to be gone afterwards.
    zq::test::PressKey(Qt::Key_Return);
    EXPECT_EQ(grid->Editor(), nullptr);
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
    // Read back from the database by a search.
    Search(QStringLiteral("Europe"), 1);
    EXPECT_EQ(Listed(), (std::set<std::string> {"Europe"}));
}

// A click on a cell opens its editor in the list's own font, as every list
// does; Escape closes it with the cell as it was, nothing written.
TEST_F(GeographyList, ACellEditorHasTheListsFontAndEscapeLeavesTheCell)
{
    // Wide enough to show every cell whole, as the list opens on a desktop.
    window->resize(1400, 400);
    Search(QStringLiteral("Bord"), 1);
    const int row = RowOf(QStringLiteral("Borduria"));
    ASSERT_GE(row, 0);
    // QFontInfo tells which font is really used, so the comparison holds even if one font was set
    // in points and the other in pixels.
    const QFontInfo list(grid->font());
    struct Case {
        const char* what;
        int column;
        QString shown;
    };
    const Case cases[] = {
        {"the name", 4, QStringLiteral("Borduria")},
        {"the description (several lines)", 5, QStringLiteral("cabaret land")},
        {"the dial prefix", 7, QStringLiteral("+381")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Answers().Clear();
        // A fatal check, because the next line uses the editor that the click has opened.
        ASSERT_TRUE(zq::test::ClickCell(*grid, row, c.column));
        const QFontInfo typed(grid->Editor()->font());
        EXPECT_EQ(typed.family(), list.family());
        EXPECT_EQ(typed.pixelSize(), list.pixelSize());
        // The text differs from each cell's value, so a cell that kept the typing would be
        // noticed.
        zq::test::TypeKeys(QStringLiteral("xyz"));
        zq::test::PressKey(Qt::Key_Escape);
        EXPECT_EQ(grid->Editor(), nullptr);
        EXPECT_EQ(Cell(row, c.column), c.shown);
        EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
    }
    const s_GeographicClassification stored = Stored(QStringLiteral("Borduria"));
    EXPECT_EQ(stored.INTERNATIONAL_TEL_PREFIX, QStringLiteral("+381"));
    // Read back from the database by a search.
    Search(QStringLiteral("Bord"), 1);
    EXPECT_EQ(Cell(RowOf(QStringLiteral("Borduria")), 4), QStringLiteral("Borduria"));
    EXPECT_EQ(Cell(RowOf(QStringLiteral("Borduria")), 5), QStringLiteral("cabaret land"));
}

TEST_F(GeographyList, CodeListListsANodeAndBelowMakesNewOnesUnderTheTypedCode)
{
    OpenCodeList();
    QWidget* codeWindow = codeList.window;
    QLineEdit* code = codeList.code;
    CItemFormView* codeView = codeList.view;
    CExtGrid* codeGrid = codeList.grid;
    EXPECT_EQ(qobject_cast<QLabel*>(zq::win::dlgItem(codeView, 10728))->text(), QStringLiteral("Coding: 1122334444"));
    // The button that starts a search in the search list has the same id here but is disabled;
    // this list is started with Enter.
    EXPECT_FALSE(zq::win::dlgItem(codeView, 11016)->isEnabled());
    // Reads the code column, 9, of all rows as a set, so the order does not matter.
    auto codes = [&] {
        std::set<std::string> out;
        const int p = codeGrid->Column(9).position;
        for (int r = 0; r < codeGrid->Data().RowCount(); ++r)
            out.insert(codeGrid->GetCellText(r + 1, p + 1).toStdString());
        return out;
    };
    struct Case {
        QString prefix;
        std::set<std::string> expected;
    };
    // The typed code lists the node itself and those below it: "01" gives 01 and 0101, and an
    // empty text gives all four. "0'" matches nothing and, unlike in the search list, leaves the
    // grid empty.
    for (const Case& c : {Case {QStringLiteral("01"), {"01", "0101"}}, Case {QStringLiteral("02"), {"02"}},
                          Case {QString(), {"01", "0101", "02", "03"}}, Case {QStringLiteral("0'"), {}}}) {
        SCOPED_TRACE(c.prefix.toStdString());
        code->setText(c.prefix);
        QMetaObject::invokeMethod(code, "returnPressed");
        EXPECT_EQ(codes(), c.expected);
    }
    // New under the typed code, named in the host's dialog.
    zq::host::views::SetDialogRunner([](QDialog& dialog) {
        if (auto* named = qobject_cast<CNewRecordDlg*>(&dialog)) {
            named->TextEdit()->setText(QStringLiteral("Newland"));
            named->accept();
            return named->result();
        }
        return int(QDialog::Rejected);
    });
    code->setText(QStringLiteral("0102"));
    EXPECT_TRUE(codeView->onCommand(zq::frames::CmdNew));
    // Taken away again, so that later dialogs are not answered by this one.
    zq::host::views::SetDialogRunner(nullptr);
    EXPECT_EQ(Count(host, "GEOGRAPHIC_CLASSIFICATION WHERE CODE = '0102'"), 1);
    ASSERT_GE(codeGrid->GetCurRow(), 0);
    EXPECT_EQ(codeGrid->GetCellText(codeGrid->GetCurRow() + 1, codeGrid->Column(5).position + 1), QStringLiteral("Newland"));

    // A code typed in the grid is written.
    code->setText(QStringLiteral("02"));
    // Lists the one record with code 02, so row 0 below is Borduria.
    QMetaObject::invokeMethod(code, "returnPressed");
    zq::grid::s_GridCellChange change;
    change.row = 0;
    change.column = 9;
    change.newText = QStringLiteral("04");
    EXPECT_EQ(zq::win::sendMsg(codeView, zq::win::WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0), 1);
    // Read by its ID, so the changed code does not matter for finding it.
    EXPECT_EQ(Stored(QStringLiteral("Borduria")).CODE, QStringLiteral("04"));
    code->setText(QStringLiteral("01"));
    QMetaObject::invokeMethod(code, "returnPressed");
    codeWindow->resize(1000, 300);
    EXPECT_FALSE(zq::test::Screenshot(codeWindow, QStringLiteral("accounts-manager-geographic-codes")).isEmpty());
}

// Names and descriptions typed in the host's "International strings" dialog
// are saved and shown once the row is refilled by the change notice;
// Cancel keeps everything as it was.
TEST_F(GeographyList, CodeListEditsNamesAndDescriptionsInTheStringsDialog)
{
    OpenCodeList();
    // An empty code lists all records, so each case below finds its row.
    ListCodes(QString());
    QString typed;
    bool cancel = false;
    int shown = 0;
    // The runner is set once and holds typed, cancel and shown by reference, so each case steers
    // it by changing them. It has to be taken away before they go out of scope.
    zq::host::views::SetDialogRunner([&](QDialog& dialog) {
        auto* strings = qobject_cast<CMultiStringDlg*>(&dialog);
        // A refused save opens the dialog again: the second time is cancelled.
        if (!strings || cancel || ++shown > 1)
            return int(QDialog::Rejected);
        strings->TextEdit()->setPlainText(typed);
        strings->accept();
        return strings->result();
    });
    struct Case {
        const char* what;
        QString name;
        int column;
        QString typed;
        bool cancel;
        QString shown;
    };
    const Case cases[] = {
        {"a name renamed", QStringLiteral("Borduria"), 5, QStringLiteral("Borduria Minor"), false, QStringLiteral("Borduria Minor")},
        {"a description changed", QStringLiteral("Absurdistan"), 6, QStringLiteral("farther away"), false,
         QStringLiteral("farther away")},
        {"a first description", QStringLiteral("Abbey road"), 6, QStringLiteral("zebra crossing"), false,
         QStringLiteral("zebra crossing")},
        {"a cancelled rename", QStringLiteral("Absurdistan"), 5, QStringLiteral("Nowhere"), true, QStringLiteral("Absurdistan")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        typed = c.typed;
        cancel = c.cancel;
        shown = 0;
        host.Answers().Clear();
        const int row = codeList.grid->Data().FindRowByRegID(rows[c.name].REG_ID);
        ASSERT_GE(row, 0);
        zq::grid::s_GridCellChange change;
        change.row = row;
        change.column = c.column;
        // This text must not appear anywhere: the view refuses the grid's edit with 0, and the
        // value comes from the dialog instead.
        change.newText = QStringLiteral("typed into the grid");
        EXPECT_EQ(zq::win::sendMsg(codeList.view, zq::win::WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0),
                  0)
            << "the grid's own edit is refused";
        // A saved case shows the dialog once and a cancelled one leaves the counter at 0; 2 means
        // that the dialog came back after a refused save.
        EXPECT_LE(shown, 1) << "the dialog's save was refused";
        EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
        // The row is refilled by a change notice that may come later, so the cell is waited for.
        // In the cancelled case it shows the old text from the start.
        EXPECT_TRUE(zq::test::WaitFor([&] { return CodeCell(c.name, c.column) == c.shown; }))
            << CodeCell(c.name, c.column).toStdString();
    }
    zq::host::views::SetDialogRunner(nullptr);
    // What was saved is what the search list finds in the actual language.
    Search(QStringLiteral("Minor"), 1);
    EXPECT_EQ(Listed(), (std::set<std::string> {"Borduria Minor"}));
    Search(QStringLiteral("zebra"), 3);
    EXPECT_EQ(Listed(), (std::set<std::string> {"Abbey road"}));
    // The cancelled name must not have been stored.
    Search(QStringLiteral("Nowhere"), 1);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("No records found"));
}

// Delete with "Complete remove from database": the chosen classifications
// and their texts go, with every link that points at them;
// the others and their own links stay, and the rows leave the list.
TEST_F(GeographyList, CodeListDeletesTheCheckedRecordsCompletely)
{
    OpenCodeList();
    ListCodes(QString());
    // Gives the registration number as text for SQL; the name has to be one written in SetUp.
    const auto rID = [&](const char* name) { return std::to_string(rows[QString::fromLatin1(name)].REG_ID); };
    // Writes a link straight into the table under an ID the test chooses, by which it is looked
    // for after the delete.
    const auto link = [&](const std::string& from, const std::string& to, int id) {
        host.Execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(id) + ", "
                     + from + ", " + to + ", 77)");
    };
    link(rID("Absurdistan"), rID("Borduria"), 990001);    // points at a deleted one
    link(rID("Borduria"), rID("Absurdistan"), 990002);    // belongs to a deleted one
    link(rID("Abbey road"), rID("Absurdistan"), 990003);  // between two that stay
    // The links were written past the facade, so its cache is brought up to date before the
    // delete.
    UpdateCacheNow(host.Facade());
    const std::string deleted = rID("Borduria") + ", " + rID("100% _real_");
    // Borduria has a name and a description, "100% _real_" only a name: two rows in STRING, one in
    // STRING2. Without this check the zeros after the delete would prove nothing.
    ASSERT_EQ(Count(host, "STRING WHERE REG_ID IN (" + deleted + ")"), 2);
    ASSERT_EQ(Count(host, "STRING2 WHERE REG_ID IN (" + deleted + ")"), 1);

    int answered = 0;
    zq::host::views::SetDialogRunner([&](QDialog& dialog) {
        auto* confirm = qobject_cast<CConfirmDeleteDlg*>(&dialog);
        if (!confirm)
            return int(QDialog::Rejected);
        ++answered;
        // Ticks the complete removal and presses the dialog's own OK button instead of calling
        // accept, so whatever the dialog does on OK runs as well.
        confirm->complete->setChecked(true);
        for (QPushButton* button : confirm->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&OK"))
                button->click();
        return confirm->result();
    });
    const int one = 1;
    for (const char* name : {"Borduria", "100% _real_"}) {
        const int row = codeList.grid->Data().FindRowByRegID(rows[QString::fromLatin1(name)].REG_ID);
        ASSERT_GE(row, 0);
        // Sets the check in column 0 and then sends the view the message for it, in place of a
        // click by the user.
        codeList.grid->SetCell(row, 0, &one);
        zq::grid::s_GridCellChange change;
        change.row = row;
        change.column = 0;
        change.newValue = zq::grid::GridValue::FromInt(1);
        zq::win::sendMsg(codeList.view, zq::win::WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    }
    // The current row is one of the two checked ones; the delete has to take both, not just this
    // one.
    codeList.grid->SetCurRow(codeList.grid->Data().FindRowByRegID(rows[QStringLiteral("Borduria")].REG_ID));
    EXPECT_TRUE(codeList.view->onCommand(zq::frames::CmdDelete));
    zq::host::views::SetDialogRunner(nullptr);

    // One question stands for both records.
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(Count(host, "GEOGRAPHIC_CLASSIFICATION WHERE REG_ID IN (" + deleted + ")"), 0);
    EXPECT_EQ(Count(host, "STRING WHERE REG_ID IN (" + deleted + ")"), 0);
    EXPECT_EQ(Count(host, "STRING2 WHERE REG_ID IN (" + deleted + ")"), 0);
    EXPECT_EQ(Count(host, "OBJECT_RELATION2 WHERE ID IN (990001, 990002)"), 0);
    EXPECT_EQ(Count(host, "OBJECT_RELATION2 WHERE ID = 990003"), 1);
    // Four records were written and two deleted, so nothing else went with them.
    EXPECT_EQ(Count(host, "GEOGRAPHIC_CLASSIFICATION"), 2);
    // The rows leave the list after the delete has returned, so their absence is waited for.
    EXPECT_TRUE(zq::test::WaitFor([&] {
        return CodeCell(QStringLiteral("Borduria"), 9) == QStringLiteral("<not listed>")
            && CodeCell(QStringLiteral("100% _real_"), 9) == QStringLiteral("<not listed>");
    }));
    EXPECT_EQ(codeList.grid->Data().RowCount(), 2);
    EXPECT_EQ(CodeCell(QStringLiteral("Absurdistan"), 9), QStringLiteral("01"));
}

// Both lists of classifications when the program's connection has ended
// (what a lost connection is to it) and the registrations are read from the
// database (the cache has forgotten them, as a notice of their change makes
// it): Refresh reads nothing. Every row stays as it shows, and Refresh says
// that the connection was ended, once, not a box per row.
TEST_F(GeographyList, ReadsThatFailKeepTheListedRowsAndAreSaidOnce)
{
    // Both lists are filled while the connection still works, and their contents are kept for the
    // comparison at the end.
    Search(QString(), 1);
    const std::set<std::string> searched = Listed();
    ASSERT_EQ(searched.size(), 4u);
    OpenCodeList();
    ListCodes(QString());
    const auto codes = [&] {
        std::set<std::string> out;
        // Goes through the written records and not through the grid's rows, so a lost row shows up
        // as "<not listed>".
        for (const auto& [name, row] : rows)
            out.insert(CodeCell(name, 9).toStdString());
        return out;
    };
    const std::set<std::string> coded = codes();
    ASSERT_EQ(coded, (std::set<std::string> {"01", "0101", "02", "03"}));
    CDynDatabase& facade = host.Facade();
    for (const auto& [name, row] : rows)
        facade.m_tabRegistration.ForgetRow(row.REG_ID);
    host.EndConnection();
    // Asked for after the connection has ended, to compare with what Refresh says.
    const QString ended = zq::test::ConnectionEndedWords();

    for (CItemFormView* list : {view, codeList.view}) {
        SCOPED_TRACE(list == view ? "the search list" : "the code list");
        // Cleared for each list, so that each has to report the lost connection by itself, exactly
        // once.
        host.Answers().Clear();
        list->onCommand(zq::frames::CmdRefresh);
        // Handles what Refresh has left in the queue, so that a later message or a late refill of
        // the rows is counted too.
        zq::test::HandlePending();
        ASSERT_EQ(host.Answers().Count(), 1) << host.Answers().LastText().toStdString();
        // Only the first line is compared; what follows a line break is left open.
        EXPECT_EQ(host.Answers().LastText().section(u'\n', 0, 0), ended);
    }
    EXPECT_EQ(Listed(), searched);
    EXPECT_EQ(codes(), coded);
}

} // namespace
