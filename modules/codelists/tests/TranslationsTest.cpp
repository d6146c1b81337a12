// The translator's work list (view 39005) and the translation dialog (the
// record window of translation records, view 39006) on the module test host
// with a scratch database: the search and its filters, Find of a RID, the
// dialog's states, what each save writes, and the change notice that
// refreshes the list's row.
#include "tests/support/ModuleTestHost.h"

#include "catalogue/CDAOTabCurrency.h"
#include "catalogue/CDAOTabString.h"
#include "core/CMultiString.h"
#include "core/AppMessageBox.h"
#include "core/TextUtil.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "protocol/DynMessageTables.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;
using zq::test::WaitFor;

constexpr std::int64_t English = 1021, German = 1022, French = 1023;
// IdGrid is used in both windows but finds different classes: a CExtGrid in the work list and a
// QTableWidget in the translation dialog.
enum { IdGrid = 10001, IdStatus = 10455, IdEditor = 10294, IdEditedBy = 10499, IdLocked = 10745, IdUsage = 10654 };
// Column numbers of the work list's grid. They are not cell indexes: Cell() and openName go
// through Column(...).position to reach the cell.
enum { TrName = 4, TrType = 5, TrLocalization = 7, TrTranslateTo = 8, TrLanguage = 10 };

// Gives null when the root is null, the control is absent, or it is of another class than W. Press
// and LanguageRow allow for that; the other helpers need the control to exist.
template <class W>
W* Child(QWidget* root, int id)
{
    return root ? qobject_cast<W*>(zq::win::dlgItem(root, id)) : nullptr;
}

// Each modal dialog that opens goes to the next handler in line.
class ModalQueue {
public:
    using Handler = std::function<void(QDialog&)>;
    // A modal dialog keeps the test's own code waiting until it closes, so the timer does the work
    // from inside the dialog's event loop. A handler must therefore be queued before the call that
    // opens its dialog.
    ModalQueue()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("handled").toBool() || m_handlers.empty())
                return;
            // The timer keeps ticking while the dialog is open, and this mark stops one dialog
            // from using up a second handler. It sits on the dialog and not in the queue, so a
            // nested queue also passes over the outer dialog.
            dialog->setProperty("handled", true);
            // Taken out and counted before it runs, so the queue is already in its next state if
            // the handler processes events or queues more work.
            Handler next = std::move(m_handlers.front());
            m_handlers.pop_front();
            ++m_handled;
            next(*dialog);
        });
        m_timer.start(5);
    }
    void Then(Handler handler) { m_handlers.push_back(std::move(handler)); }
    int Handled() const { return m_handled; }

private:
    std::deque<Handler> m_handlers;
    QTimer m_timer;
    int m_handled = 0;
};

// Ids 1 and 2 are the dialogs' OK and Cancel. click() runs the button's handler before it returns,
// including any dialog that handler opens modally.
void Press(QDialog& d, int id)
{
    if (auto* button = Child<QPushButton>(&d, id))
        button->click();
}

// The row of the translation dialog's language grid that shows `name`.
int LanguageRow(QDialog& d, const QString& name)
{
    // Column 0 of this grid holds the mark of the version and column 1 the language name. The
    // result is -1 when no row shows the name or there is no grid.
    auto* grid = Child<QTableWidget>(&d, IdGrid);
    for (int r = 0; grid && r < grid->rowCount(); ++r)
        if (grid->item(r, 1) && grid->item(r, 1)->text() == name)
            return r;
    return -1;
}

// The editor follows the current row, so this decides which version the next Type() changes.
void SelectLanguage(QDialog& d, const QString& name)
{
    Child<QTableWidget>(&d, IdGrid)->setCurrentCell(LanguageRow(d, name), 1);
}

// The row number is also the stored TYPE: 0 is "not set", 1 "Wrong original", 2 "OK". Setting the
// row from code does not emit itemClicked, so the signal is sent by hand. The dialog may ask a
// question and put the old row back before this returns.
void ChooseState(QDialog& d, int state)
{
    auto* status = Child<QListWidget>(&d, IdStatus);
    status->setCurrentRow(state);
    emit status->itemClicked(status->currentItem());
}

// Replaces the whole text, and the dialog sees it as an edit of the selected version. It can
// refuse and restore the former text, as the original language does.
void Type(QDialog& d, const QString& text)
{
    Child<QPlainTextEdit>(&d, IdEditor)->setPlainText(text);
}

class Translations : public ::testing::Test {
public:
    void SetUp() override
    {
        ModuleHostOptions o;
        o.modules = {QStringLiteral("zqCodebook")};
        host = std::make_unique<ModuleTestHost>(o);
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
        // Asked for and placed as an edition would.
        for (const int view : {39005, 39006})
            host->Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, view));
        // 88 is the table number Add() gives to GenerateRegID, so the records made there open in
        // view 39006.
        const s_DynViewPlace place {88, 1, 39006};
        host->Services()->AddViewPlace(&place);
        // The account of the user the host runs as; the dialog stamps it into TRANSLATOR_IN of
        // versions entered in the tests.
        const s_AUser admin = F().m_tabAUser.Get(Db(), F().GetCurrentUserID());
        translator = admin.ACCOUNT_RID;
    }

    CDynDatabase& F() { return host->Facade(); }
    CExtDatabase& Db() { return host->Database(); }
    QString Text(const QString& sql) { return Db().SQL2String(sql, true); }
    std::int64_t Number(const QString& sql) { return Db().SQL(sql, true); }

    // A translation record of that original language (NAME NULL for a null text).
    s_Translation Add(const QString& name, std::int64_t language, int type, QStringList destinations = {},
                      int context = 9)
    {
        s_Translation t;
        // The registration comes first because the translation row refers to it by REG_ID. The
        // original language is stored only there, not in the translation row.
        t.REG_ID = F().m_tabRegistration.GenerateRegID(Db(), 88, 1, language);
        // A function that returns a value cannot use the ASSERT macros, so failures are only
        // recorded here.
        EXPECT_GT(t.REG_ID, 0);
        t.NAME = name;
        // The fingerprint is what "View usage" matches texts by, so it has to belong to exactly
        // this name; a null name gets none.
        t.FINGERPRINT_MD5 = name.isNull() ? QString() : FingerprintMD5(name);
        t.TYPE = type;
        t.CONTEXT = context;
        for (const QString& code : destinations)
            t.DESTINATION_LANG.push_back(code);
        EXPECT_EQ(F().m_tabTranslation.Add(Db(), &t), 0);
        // The rows went in past the running host, so its cache is brought up to date before a test
        // searches for or opens the record.
        UpdateCacheNow(F());
        return t;
    }
    // Writes only the version row. The record's LANGUAGE_LOCAL and LANGUAGE_ORIGINAL stay empty
    // until the dialog saves, which is why a cancelled dialog leaves them empty although a version
    // exists. `in` is the account that entered the text, `out` the one it was handed to.
    std::int64_t AddVersion(const s_Translation& t, std::int64_t language, const QString& name,
                            const QString& in = QString(), const QString& out = QString())
    {
        s_TranslationLocal v;
        v.REG_ID = t.REG_ID;
        v.TRANSLATION = t.ID;
        v.LANGUAGE = language;
        v.NAME = name;
        v.TRANSLATOR_IN = in;
        v.TRANSLATOR_OUT = out;
        EXPECT_EQ(F().m_tabTranslationLocal.Add(Db(), &v), 0);
        return v.ID;
    }
    // Counts rows, not texts: a version that was emptied but kept still counts.
    std::int64_t Versions(std::int64_t id)
    {
        return Number(QStringLiteral("SELECT COUNT(*) FROM TRANSLATION_LOCAL WHERE TRANSLATION = %1").arg(id));
    }
    // The column name goes into the statement as it stands, so a caller must quote names that need
    // it, as in "\"TYPE\"".
    QString Column(std::int64_t id, const char* column)
    {
        return Text(QStringLiteral("SELECT %1 FROM TRANSLATION WHERE ID = %2").arg(QLatin1String(column)).arg(id));
    }
    QString Version(std::int64_t id, std::int64_t language, const char* column)
    {
        return Text(QStringLiteral("SELECT %1 FROM TRANSLATION_LOCAL WHERE TRANSLATION = %2 AND \"LANGUAGE\" = %3")
                        .arg(QLatin1String(column))
                        .arg(id)
                        .arg(language));
    }
    // Opens the record as the host opens records: its dialog runs modally.
    void OpenDialog(const s_Translation& t) { host->OpenRecord(t.REG_ID); }

    std::unique_ptr<ModuleTestHost> host;
    QString translator;
};

class TranslationList : public Translations {
protected:
    // Has to run before the other helpers, which use `window` and `grid` without checking them.
    void OpenList()
    {
        window = host->OpenView(39005);
        ASSERT_NE(window, nullptr);
        view = zq::frames::FirstViewIn(window);
        grid = Child<CExtGrid>(window, IdGrid);
        ASSERT_TRUE(view && grid);
    }
    void Search(const QString& text)
    {
        auto* search = Child<QLineEdit>(window, 10706);
        // Setting the text does not search; the view searches on Enter, so that signal is sent by
        // hand.
        search->setText(text);
        emit search->returnPressed();
    }
    // Finds the row by its key, the translation's ID, so the order of the grid does not matter. A
    // row that is not listed gives the same empty text as an empty cell.
    QString Cell(std::int64_t id, int column) const
    {
        const int row = grid->Data().FindRow(id);
        const int position = grid->Column(column).position;
        return row < 0 ? QString() : grid->Data().GetRow(row).cells[static_cast<std::size_t>(position)].text;
    }
    std::vector<std::int64_t> Listed() const
    {
        std::vector<std::int64_t> ids;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            ids.push_back(grid->Data().GetRow(r).key);
        // Sorted so that the order of the grid plays no part. The expected lists name the records
        // in the order they were added, which is by rising ID.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Ticks exactly the rows whose texts are given in the next selection dialog.
    void TickInNextSelection(ModalQueue& modals, QStringList texts)
    {
        // The texts are captured by value because the handler runs later, when the dialog opens.
        modals.Then([texts](QDialog& d) {
            auto* tree = d.findChild<QTreeWidget*>();
            for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = tree->topLevelItem(i);
                // Clears the other ticks as well, so the result does not depend on what the filter
                // held before.
                item->setCheckState(0, texts.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
            }
            // The dialog counts a tick when its posted notice arrives.
            QCoreApplication::processEvents();
            Press(d, 1);
        });
    }

    // Belongs to the host's window, as do the two below; all are null until OpenList.
    QWidget* window = nullptr;
    QWidget* view = nullptr;
    CExtGrid* grid = nullptr;
};

} // namespace

TEST_F(TranslationList, SearchFiltersGridmaxAndFindOfARid)
{
    // The four texts separate the cases: two spellings of "apple", a German text without it, and
    // one with a percent sign, an underscore and quotes. Their states differ so that the state
    // filter has something to choose between.
    const s_Translation pie = Add(QStringLiteral("Apple pie"), English, 0, {QStringLiteral("de")});
    const s_Translation juice = Add(QStringLiteral("APPLE juice"), English, 2);
    const s_Translation birne = Add(QStringLiteral("Apfel und Birne"), German, 1);
    const s_Translation odd = Add(QStringLiteral("100% apple_x 'q'"), English, 0);
    Add(QString(), English, 0);  // no text: never found
    OpenList();
    EXPECT_EQ(Child<QLineEdit>(window, 10740)->text(), QStringLiteral("English"));
    EXPECT_EQ(Child<QLineEdit>(window, 10741)->text(), QStringLiteral("not set, Wrong original, OK"));

    // As a wildcard, "e_" would also match the "e " in "Apple pie" and the "E " in "APPLE juice";
    // taken as typed it is found only in "apple_x". In the same way the percent sign and the quote
    // must not act as parts of the query.
    const struct {
        const char* what;
        QString text;
        std::vector<std::int64_t> found;
    } searches[] = {
        {"any case of Latin letters", QStringLiteral("apple"), {pie.ID, juice.ID, odd.ID}},
        {"percent and quote found as typed", QStringLiteral("0% apple_x 'q"), {odd.ID}},
        {"underscore is no wildcard", QStringLiteral("e_"), {odd.ID}},
        {"empty text: every text of the language", QString(), {pie.ID, juice.ID, odd.ID}},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.what);
        Search(s.text);
        EXPECT_EQ(Listed(), s.found);
    }
    EXPECT_EQ(Cell(juice.ID, TrType), QStringLiteral("OK"));
    EXPECT_EQ(Cell(pie.ID, TrTranslateTo), QStringLiteral("de;"));
    EXPECT_EQ(Cell(pie.ID, TrName), QStringLiteral("Apple pie"));
    EXPECT_EQ(Cell(pie.ID, TrLanguage), QString()) << "the actual language is not named";

    // Nothing found: said, and the list stays.
    host->Answers().Clear();
    Search(QStringLiteral("no such text"));
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("No records found"));
    // These are the three rows of the search before, the one with empty text.
    EXPECT_EQ(Listed().size(), 3u);

    ModalQueue modals;
    // The state filter: only "OK"; then none chosen, which means any.
    TickInNextSelection(modals, {QStringLiteral("OK")});
    // The selection dialog runs and closes inside click(), so its result can be read on the next
    // line.
    Child<QPushButton>(window, 10416)->click();
    EXPECT_EQ(Child<QLineEdit>(window, 10741)->text(), QStringLiteral("OK"));
    EXPECT_EQ(Listed().size(), 3u) << "choosing does not search";
    Search(QStringLiteral("apple"));
    // Three texts match "apple", but only the juice was added with state 2, which is "OK".
    EXPECT_EQ(Listed(), (std::vector<std::int64_t> {juice.ID}));
    TickInNextSelection(modals, {});
    Child<QPushButton>(window, 10416)->click();
    EXPECT_EQ(Child<QLineEdit>(window, 10741)->text(), QString());
    // The language filter: German and English.
    TickInNextSelection(modals, {QStringLiteral("English"), QStringLiteral("Deutsch")});
    Child<QPushButton>(window, 10738)->click();
    EXPECT_EQ(Child<QLineEdit>(window, 10740)->text(), QStringLiteral("Deutsch, English"));
    Search(QStringLiteral("A"));
    // One letter in any case matches all four texts, and the emptied state filter lets every state
    // through. The record without a text is still left out.
    EXPECT_EQ(Listed(), (std::vector<std::int64_t> {pie.ID, juice.ID, birne.ID, odd.ID}));
    EXPECT_EQ(Cell(birne.ID, TrLanguage), QStringLiteral("Deutsch"));
    EXPECT_EQ(modals.Handled(), 3);

    // More than gridmax: said, and exactly gridmax rows.
    const QVariant limit(2);
    // Read again by the next search, without reopening the list. Four records match the empty
    // text, so two of them are cut off.
    host->Services()->SetOption(u"gridmax", &limit);
    host->Answers().Clear();
    Search(QString());
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("More than 2 records found. Result was truncated"));
    EXPECT_EQ(grid->Data().RowCount(), 2);

    // Find of a translation's RID adds its row and selects it; again, the same row.
    auto* list = dynamic_cast<CItemFormView*>(view);
    ASSERT_NE(list, nullptr);
    // Leaves a single row, so the row that Find adds is easy to tell: the grid goes from one to
    // two.
    Search(QStringLiteral("juice"));
    ASSERT_EQ(grid->Data().RowCount(), 1);
    const QString rid = F().rID2RID(birne.REG_ID, true);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Nonzero means found. The German record does not match the search text, so Find has to
        // add it; the second round must reuse that row and not add a third.
        EXPECT_NE(list->Find(1, rid), 0);
        EXPECT_EQ(grid->Data().RowCount(), 2);
        EXPECT_EQ(grid->Data().GetRow(grid->GetCurRow()).key, birne.ID);
    }
    // Another kind of record is not taken.
    const std::int64_t language = F().m_tabLanguageDomain.Get(Db(), French).REG_ID;
    // A valid RID, but of a language record; Find answers 0 and leaves the grid as it was.
    EXPECT_EQ(list->Find(1, F().rID2RID(language, true)), 0);
    EXPECT_EQ(grid->Data().RowCount(), 2);
}

TEST_F(TranslationList, NameOpensTheDialogOKRefreshesTheRowCancelLeavesIt)
{
    const s_Translation t = Add(QStringLiteral("Pear"), English, 0, {QStringLiteral("de")});
    OpenList();
    Search(QStringLiteral("pear"));
    ASSERT_EQ(grid->Data().RowCount(), 1);
    // Editing the name cell opens the dialog instead of an editor in the cell, and the call
    // returns when the dialog has closed. BeginEdit takes indexes one higher than those of the
    // data, hence the two "+ 1". The row is looked up afresh each time.
    auto openName = [&] {
        const int row = grid->Data().FindRow(t.ID);
        grid->BeginEdit(row + 1, grid->Column(TrName).position + 1, false, grid->CtrlId(), zq::grid::EditByEnter);
    };
    ModalQueue modals;
    // Cancel: the row stays as it was.
    modals.Then([](QDialog& d) {
        // A change is made before Cancel, so that there is something to drop.
        ChooseState(d, 2);
        Press(d, 2);
    });
    openName();
    EXPECT_EQ(modals.Handled(), 1);
    EXPECT_EQ(Cell(t.ID, TrType), QStringLiteral("not set"));
    EXPECT_EQ(Column(t.ID, "\"TYPE\""), QStringLiteral("0"));
    // OK with a German version: written, and the row refreshed by the notice.
    modals.Then([](QDialog& d) {
        ChooseState(d, 2);
        SelectLanguage(d, QStringLiteral("Deutsch"));
        Type(d, QStringLiteral("Birne"));
        Press(d, 1);
    });
    openName();
    EXPECT_EQ(modals.Handled(), 2);
    EXPECT_EQ(Column(t.ID, "\"TYPE\""), QStringLiteral("2"));
    // No search has run since the save, so the new text can only have come from refreshing the
    // row.
    EXPECT_EQ(Cell(t.ID, TrType), QStringLiteral("OK"));
    EXPECT_EQ(Cell(t.ID, TrLocalization), QStringLiteral("de;"));
    EXPECT_EQ(Cell(t.ID, TrName), QStringLiteral("Pear")) << "the grid stored nothing";
}

// One table of state changes and saves: what the user does in the dialog,
// the questions answered, and what the database holds afterwards.
TEST_F(Translations, StateChangesAndWhatEachSaveWrites)
{
    struct Case {
        const char* what;
        int type;                                   // the row's state before
        std::function<void(Translations&, const s_Translation&)> before;  // versions already there
        int answer;                                 // to the dialog's questions
        std::function<void(QDialog&)> drive;
        // Kept as text because Column() reads the database value as text.
        QString typeAfter;
        std::int64_t versions;
        QString local, original;                    // LANGUAGE_LOCAL, LANGUAGE_ORIGINAL
        QStringList messages;
    };
    const QString acc = translator;
    // Every record starts as "Hello" in English with targets de and fr. A corrected original is
    // stored as a version in the original language, so those cases end with one version and "en;".
    // LANGUAGE_LOCAL names the languages that have a version row; LANGUAGE_ORIGINAL only those
    // whose version carries TRANSLATOR_IN. The versions put in beforehand have none, so they
    // appear in the first list alone.
    const Case cases[] = {
        {"OK to not set drops every version", 2,
         [](Translations& x, const s_Translation& t) { x.AddVersion(t, German, QStringLiteral("Hallo"), QString(), QString()); },
         IDOK, [](QDialog& d) { ChooseState(d, 0); Press(d, 1); },
         QStringLiteral("0"), 0, QString(), QString(), {QStringLiteral("All localized strings will be lost. Continue ?")}},
        {"Cancel to the question keeps OK and its versions", 2,
         [](Translations& x, const s_Translation& t) { x.AddVersion(t, German, QStringLiteral("Hallo"), QString(), QString()); },
         IDCANCEL, [](QDialog& d) {
             // Cancel has already put the state back to "OK" when ChooseState returns. Pressing OK
             // then saves the unchanged record, and that save fills LANGUAGE_LOCAL with "de;".
             ChooseState(d, 0);
             EXPECT_EQ(Child<QListWidget>(&d, IdStatus)->currentRow(), 2);
             Press(d, 1);
         },
         QStringLiteral("2"), 1, QStringLiteral("de;"), QString(), {QStringLiteral("All localized strings will be lost. Continue ?")}},
        {"wrong original with a corrected text", 0, nullptr, IDOK,
         [](QDialog& d) { ChooseState(d, 1); Type(d, QStringLiteral("Hello there")); Press(d, 1); },
         QStringLiteral("1"), 1, QStringLiteral("en;"), QStringLiteral("en;"), {}},
        {"wrong original keeping the original as corrected", 0, nullptr, IDOK,
         [](QDialog& d) { ChooseState(d, 1); Press(d, 1); },
         QStringLiteral("1"), 1, QStringLiteral("en;"), QStringLiteral("en;"), {}},
        {"wrong original with an empty corrected text saves nothing", 0, nullptr, IDOK,
         [](QDialog& d) { ChooseState(d, 1); Type(d, QString()); Press(d, 1); Press(d, 2); },
         QStringLiteral("0"), 0, QString(), QString(), {QStringLiteral("Corrected original cannot be empty")}},
        {"wrong original to OK asks; Cancel keeps wrong original", 1,
         [](Translations& x, const s_Translation& t) { x.AddVersion(t, English, QStringLiteral("Fixed"), QString(), QString()); },
         IDCANCEL, [](QDialog& d) {
             // The refused change leaves row 1 current. The dialog is then cancelled, so nothing
             // is written and both language lists stay empty beside the existing version.
             ChooseState(d, 2);
             EXPECT_EQ(Child<QListWidget>(&d, IdStatus)->currentRow(), 1);
             Press(d, 2);
         },
         QStringLiteral("1"), 1, QString(), QString(), {QStringLiteral("Corrected original string will be deleted. Continue ?")}},
        {"OK with new versions writes them", 0, nullptr, IDOK,
         [](QDialog& d) {
             // The state comes first, because typing is refused while it is "not set". The German
             // text has to survive the move to the French row, since both are saved by the one OK.
             ChooseState(d, 2);
             SelectLanguage(d, QStringLiteral("Deutsch"));
             Type(d, QStringLiteral("Hallo"));
             SelectLanguage(d, QStringLiteral("Francais"));
             Type(d, QStringLiteral("Bonjour"));
             Press(d, 1);
         },
         QStringLiteral("2"), 2, QStringLiteral("de;fr;"), QStringLiteral("de;fr;"), {}},
        {"an emptied version is removed", 2,
         [](Translations& x, const s_Translation& t) { x.AddVersion(t, German, QStringLiteral("Hallo"), QString(), QString()); },
         IDOK, [](QDialog& d) { SelectLanguage(d, QStringLiteral("Deutsch")); Type(d, QString()); Press(d, 1); },
         QStringLiteral("2"), 0, QString(), QString(), {}},
        {"an emptied version handed to a translator stays empty", 2,
         [acc](Translations& x, const s_Translation& t) { x.AddVersion(t, German, QStringLiteral("Hallo"), QString(), acc); },
         IDOK, [](QDialog& d) {
             // Unlike the case before, this version has TRANSLATOR_OUT set. Emptying it keeps the
             // row, because it still records who has the text; the mark "T" and its colour show
             // that in the grid.
             SelectLanguage(d, QStringLiteral("Deutsch"));
             Type(d, QString());
             auto* grid = Child<QTableWidget>(&d, IdGrid);
             EXPECT_EQ(grid->item(LanguageRow(d, QStringLiteral("Deutsch")), 0)->text(), QStringLiteral("T"));
             EXPECT_EQ(grid->item(LanguageRow(d, QStringLiteral("Deutsch")), 0)->background().color(), QColor(100, 100, 255));
             Press(d, 1);
         },
         QStringLiteral("2"), 1, QStringLiteral("de;"), QString(), {}},
        {"typing over the original is refused", 2, nullptr, IDOK,
         [](QDialog& d) {
             SelectLanguage(d, QStringLiteral("English"));
             Type(d, QStringLiteral("changed"));
             // The dialog has already put the original back by the time Type() returns, so the OK
             // that follows has no changed text to save.
             EXPECT_EQ(Child<QPlainTextEdit>(&d, IdEditor)->toPlainText(), QStringLiteral("Hello"));
             Press(d, 1);
         },
         QStringLiteral("2"), 0, QString(), QString(), {QStringLiteral("Original cannot be changed.")}},
        {"typing in state not set is refused", 0, nullptr, IDOK,
         [](QDialog& d) { Type(d, QStringLiteral("changed")); Press(d, 1); },
         QStringLiteral("0"), 0, QString(), QString(), {QStringLiteral("Original cannot be changed.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case, so what one case writes cannot reach the next.
        const s_Translation t = Add(QStringLiteral("Hello"), English, c.type, {QStringLiteral("de"), QStringLiteral("fr")});
        if (c.before)
            c.before(*this, t);
        host->Answers().Clear();
        // Holds for every question the dialog asks in this case; it is set back to OK after the
        // dialog has closed.
        host->Answers().SetAnswer(c.answer);
        ModalQueue modals;
        modals.Then(c.drive);
        OpenDialog(t);
        host->Answers().SetAnswer(IDOK);
        // Shows that the dialog did open. Without this, cases that expect nothing to change would
        // also pass if it never appeared.
        EXPECT_EQ(modals.Handled(), 1);
        EXPECT_EQ(Column(t.ID, "\"TYPE\""), c.typeAfter);
        EXPECT_EQ(Versions(t.ID), c.versions);
        // Left out when the state is the same and no version remains, as after "an emptied version
        // is removed" (2 before and after, 0 versions).
        if (c.typeAfter != QString::number(c.type) || c.versions > 0) {
            EXPECT_EQ(Column(t.ID, "LANGUAGE_LOCAL"), c.local);
            EXPECT_EQ(Column(t.ID, "LANGUAGE_ORIGINAL"), c.original);
        }
        QStringList shown;
        for (const auto& m : host->Answers().Messages())
            shown.push_back(m.text);
        for (const QString& m : c.messages)
            EXPECT_TRUE(shown.contains(m)) << m.toStdString() << " not in " << shown.join(QLatin1Char('|')).toStdString();
        // A case that lists messages only requires those to be among the ones shown; a case that
        // lists none requires silence.
        if (c.messages.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        }
    }
}

// Versions entered by the user carry the user's account; two saves leave the
// language lists without a repeated code; a long original round-trips.
TEST_F(Translations, TranslatorStampRepeatedSavesAndALongOriginal)
{
    ASSERT_FALSE(translator.isEmpty()) << "the first administrator has an account";
    const QString original = QString(10000, QChar(u'x')) + QStringLiteral("end");
    // left(10000) cuts "end" off again, so the stored text is 10000 times "x", the size the editor
    // must show.
    const s_Translation t = Add(original.left(10000), English, 2, {QStringLiteral("de"), QStringLiteral("fr")});
    // Handed out but not entered: TRANSLATOR_OUT is set and TRANSLATOR_IN is empty. This keeps
    // "fr" out of LANGUAGE_ORIGINAL further down.
    AddVersion(t, French, QStringLiteral("Handed out"), QString(), translator);
    ModalQueue modals;
    QString editedBy, mark;
    modals.Then([&](QDialog& d) {
        // The dialog opens on the original language, so its text is in the editor before any row
        // is selected.
        EXPECT_EQ(Child<QPlainTextEdit>(&d, IdEditor)->toPlainText().size(), 10000);
        EXPECT_TRUE(Child<QWidget>(&d, IdLocked)->isEnabled());
        SelectLanguage(d, QStringLiteral("Deutsch"));
        // A letter outside ASCII that takes two bytes in UTF-8, so 10000 characters are 20000
        // bytes there; a limit counted in bytes would show when the text is compared below.
        Type(d, QString(10000, QChar(0x00E4)));
        // Read while the dialog is open; after OK its controls can no longer be relied on.
        editedBy = Child<QLineEdit>(&d, IdEditedBy)->text();
        mark = Child<QTableWidget>(&d, IdGrid)->item(LanguageRow(d, QStringLiteral("Deutsch")), 0)->text();
        Press(d, 1);
    });
    OpenDialog(t);
    ASSERT_EQ(modals.Handled(), 1);
    EXPECT_EQ(mark, QStringLiteral("O")) << "entered by the user";
    EXPECT_TRUE(editedBy.contains(QStringLiteral(" at "))) << editedBy.toStdString();
    EXPECT_EQ(Version(t.ID, German, "TRANSLATOR_IN"), translator);
    // The version keeps the fingerprint of the original it was made from, which ties the
    // translation to that text.
    EXPECT_EQ(Version(t.ID, German, "FINGERPRINT_MD5_SRC"), t.FINGERPRINT_MD5);
    CTranslationLocalArray versions;
    F().m_tabTranslationLocal.Find(Db(), t.ID, versions);
    ASSERT_EQ(versions.GetSize(), 2);
    for (const s_TranslationLocal& v : versions)
        if (v.LANGUAGE == German) {
            EXPECT_EQ(v.NAME, QString(10000, QChar(0x00E4)));
        }
    // Saved again unchanged: the lists are rebuilt, not appended to.
    for (int round = 0; round < 2; ++round) {
        modals.Then([](QDialog& d) { Press(d, 1); });
        OpenDialog(t);
    }
    // One dialog with the edits and two that only press OK.
    EXPECT_EQ(modals.Handled(), 3);
    EXPECT_EQ(Column(t.ID, "LANGUAGE_LOCAL"), QStringLiteral("de;fr;"));
    // Only the German version was entered by an account; the French one was merely handed out.
    EXPECT_EQ(Column(t.ID, "LANGUAGE_ORIGINAL"), QStringLiteral("de;"));
    EXPECT_EQ(F().m_tabTranslation.Get(Db(), t.ID).NAME, original.left(10000));
    EXPECT_EQ(Versions(t.ID), 2);
}

// A translation record opens in the dialog through the host; a missing row
// says so; a refused write keeps everything.
TEST_F(Translations, OpenRecordMissingRowAndRefusedSave)
{
    const s_Translation t = Add(QStringLiteral("Lock me"), English, 0, {QStringLiteral("de")});
    ModalQueue modals;
    QString title;
    modals.Then([&](QDialog& d) {
        title = d.windowTitle();
        Press(d, 2);
    });
    OpenDialog(t);
    EXPECT_EQ(modals.Handled(), 1);
    EXPECT_EQ(title, QStringLiteral("(orig=en)   Translation"));
    // The host would log this if the view place added in SetUp did not cover the record.
    EXPECT_FALSE(host->Logged(QStringLiteral("No record view is placed")));

    // Marked deleted meanwhile: the save is refused and nothing is written.
    modals.Then([&](QDialog& d) {
        // Done from inside the handler because the record must still be valid when the dialog
        // opens and be marked deleted only before the save.
        host->Execute("UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + std::to_string(t.REG_ID));
        UpdateCacheNow(F());
        ChooseState(d, 2);
        SelectLanguage(d, QStringLiteral("Deutsch"));
        Type(d, QStringLiteral("Sperre"));
        // Drops earlier messages, so that LastText() below can only be the answer to this save.
        host->Answers().Clear();
        Press(d, 1);
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        EXPECT_TRUE(host->Answers().LastText().contains(QStringLiteral("not saved")))
            << host->Answers().LastText().toStdString();
        // The refused save did not close the dialog, and OpenDialog returns only once it is
        // closed.
        Press(d, 2);
    });
    // Marked inside the dialog: the host opens no record marked deleted.
    OpenDialog(t);
    EXPECT_EQ(modals.Handled(), 2);
    // The save had two things to write, the new state and a German version; neither may have been
    // stored.
    EXPECT_EQ(Column(t.ID, "\"TYPE\""), QStringLiteral("0"));
    EXPECT_EQ(Versions(t.ID), 0);
}

// The picture of the documentation: the dialog in state "OK" with a version
// entered by the user and one handed out to a translator.
TEST_F(Translations, DialogScreenshot)
{
    const s_Translation t = Add(QStringLiteral("Save the changes before closing?"), English, 2,
                                {QStringLiteral("de"), QStringLiteral("fr")});
    // An empty text with TRANSLATOR_OUT set is a version that is with a translator and not yet
    // done.
    AddVersion(t, French, QString(), QString(), translator);
    ModalQueue modals;
    QString shot;
    modals.Then([&](QDialog& d) {
        SelectLanguage(d, QStringLiteral("Deutsch"));
        Type(d, QStringLiteral("Die Änderungen vor dem Schließen speichern?"));
        // The picture is taken only once the layout has settled, or it could show controls out of
        // place.
        EXPECT_TRUE(zq::test::WaitForLayout(&d));
        shot = zq::test::Screenshot(&d, QStringLiteral("codelists-translation-dialog"));
        // Cancelled, since only the picture is wanted; the typed text is not saved.
        Press(d, 2);
    });
    OpenDialog(t);
    EXPECT_EQ(modals.Handled(), 1);
    EXPECT_FALSE(shot.isEmpty());
}

// "View usage" lists the records whose columns hold a text of the same
// fingerprint: RID, record, table and column.
TEST_F(Translations, UsageListsTheReferencingRecords)
{
    // 72 is the currencies' table number; the record found through "View usage" has to be one of
    // these.
    auto* currencies = host->Table<CDAOTabCurrency>(72);
    ASSERT_NE(currencies, nullptr);
    s_Currency euro;
    euro.NAME = QStringLiteral("Euro");
    ASSERT_EQ(currencies->Add(Db(), &euro, English), 0);
    CMultiString text(English, 10025);
    text.Set(English, QStringLiteral("Money of Europe"));
    // Changed by direct SQL, so the cached registration is loaded again before the description is
    // saved in that language.
    host->Execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1021 WHERE ID = " + std::to_string(euro.REG_ID));
    F().m_tabRegistration.DBLoad(Db(), euro.REG_ID);
    ASSERT_GT(F().SaveMultiStringExt(QStringLiteral("CURRENCY"), euro.ID, QStringLiteral("DESCRIPTION"), 10025, text), 0);
    // The same text as the currency's description gives the same fingerprint, and that is the only
    // link between the two records.
    const s_Translation t = Add(QStringLiteral("Money of Europe"), English, 0);

    ModalQueue modals;
    QStringList lines;
    modals.Then([&](QDialog& d) {
        // The list opens inside the dialog's run: a queue of its own.
        ModalQueue nested;
        nested.Then([&](QDialog& list) {
            auto* tree = list.findChild<QTreeWidget*>();
            for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
                lines.push_back(tree->topLevelItem(i)->text(0));
            list.reject();
        });
        // Returns only after the nested handler has closed the list, so its count can be checked
        // on the next line.
        Press(d, IdUsage);
        EXPECT_EQ(nested.Handled(), 1);
        Press(d, 2);
    });
    OpenDialog(t);
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("RID %1 (").arg(F().rID2RID(euro.REG_ID, true)))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("CURRENCY ("))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(". DESCRIPTION ("))) << lines[0].toStdString();
}

// A user without an account is told so; the versions are saved without a
// translator stamp.
TEST_F(Translations, AUserWithoutAnAccountSavesWithoutAStamp)
{
    host->Execute("UPDATE AUSER SET ACCOUNT_RID = NULL WHERE ID = " + std::to_string(F().GetCurrentUserID()));
    // The account was removed by direct SQL. The cache and the user's own row are both refreshed,
    // or the dialog could still find the old account.
    UpdateCacheNow(F());
    F().m_tabAUser.DBLoad(Db(), F().GetCurrentUserID());
    const s_Translation t = Add(QStringLiteral("Nobody"), English, 0, {QStringLiteral("de")});
    host->Answers().Clear();
    ModalQueue modals;
    modals.Then([](QDialog& d) {
        ChooseState(d, 2);
        SelectLanguage(d, QStringLiteral("Deutsch"));
        Type(d, QStringLiteral("Niemand"));
        Press(d, 1);
    });
    OpenDialog(t);
    EXPECT_EQ(modals.Handled(), 1);
    EXPECT_TRUE(host->Answers().LastText().contains(QStringLiteral("no account"))) << host->Answers().LastText().toStdString();
    // The missing account costs only the stamp: the text itself is stored.
    EXPECT_EQ(Version(t.ID, German, "NAME"), QStringLiteral("Niemand"));
    EXPECT_EQ(Version(t.ID, German, "TRANSLATOR_IN"), QString());
    EXPECT_EQ(Column(t.ID, "LANGUAGE_ORIGINAL"), QString()) << "no version carries a translator";
}

// "View other contexts" lists the translations of the same text in its
// other contexts (the shared translations dialog).
TEST_F(Translations, OtherContextsListTheSameTextElsewhere)
{
    Add(QStringLiteral("Shared text"), English, 2, {QStringLiteral("de")}, 1);
    // Context 9 is the one the dialog is opened for; the record above differs from it in context
    // (1) and state.
    const s_Translation mine = Add(QStringLiteral("Shared text"), English, 0, {QStringLiteral("de")}, 9);
    ModalQueue modals;
    QStringList contexts;
    modals.Then([&](QDialog& d) {
        ModalQueue nested;
        nested.Then([&](QDialog& other) {
            if (auto* list = other.findChild<QListWidget*>())
                for (int i = 0; i < list->count(); ++i)
                    contexts.push_back(list->item(i)->text());
            other.reject();
        });
        // 10655 is the button for the other contexts; the list it opens is answered by the nested
        // queue.
        Press(d, 10655);
        EXPECT_EQ(nested.Handled(), 1);
        Press(d, 2);
    });
    OpenDialog(mine);
    EXPECT_EQ(modals.Handled(), 1);
    // Two records hold the text, but the record's own context is not listed, which leaves one
    // entry.
    EXPECT_EQ(contexts.size(), 1) << contexts.join(QLatin1Char('|')).toStdString();
}
