// Record windows, lists, pickers and preferences as a user meets them, in the
// program object with its real main frame against a real embedded database:
// the edition module (with the stand-in of the feature modules it asks for)
// registers the table objects, the records fixture module the views. Every
// seeded kind of record shows its text; records are dragged from a list onto
// a record window's list; Find RID, Select columns, the picker's searches,
// the record form's save and close protocol, the window's keys, Escape in a
// cell editor and the preference sheet's OK and Cancel; screenshots.
#include "AppTestSupport.h"

#include "host/app/CMainFrame.h"
#include "host/app/CZqDesk.h"
#include "host/app/CLoginDlg.h"
#include "host/app/ConsoleDialog.h"
#include "host/HostContext.h"
#include "host/tests/app/fixtures/RecordsFixture.h"
#include "host/views/CDynViewWindows.h"
#include "host/views/CSelectViewsDlg.h"
#include "host/views/DialogRunner.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "core/db/CoreBridge.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CColorButton.h"
#include "ui/CExtCombo.h"
#include "ui/CExtListCtrl.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CDirFrame.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRecordSelectDlg2.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

using namespace zq::recordsfixture;
using zq::apptest::ProgramDir;

// One record of every kind the seed knows, with the text it must show.
struct Kind {
    // Goes into SCOPED_TRACE, so a failure inside the loop tells which kind broke.
    const char* name;
    std::int64_t rID;
    // Table number and otype together form the type filter given to the picker; they must equal
    // the oid and otype that SeedKinds() registers for the same record.
    std::int64_t table;
    int otype;
    // UTF-8 bytes: the test decodes them with fromUtf8 before comparing.
    const char* title;
};

// These numbers serve as the ID in both REGISTRATION and the record's own table. STRING rows use
// 82001 to 82003 and the login user 81019, so a new record needs a number outside those.
constexpr std::int64_t Task = 81001, Opportunity = 81002, Special = 81003, Product = 81004, IndexList = 81005,
                       Country = 81006, Document = 81007, Share = 81008, Note = 81009, Account = 81010, User = 81011,
                       Group = 81012, Country2 = 81013, Discount = 81014, Wildcards = 81015, Quoted = 81016,
                       Foreign = 81017, Unknown = 81018;
// Not inserted by SeedKinds(); it comes with the new database. Its RID is padded differently from
// what RidOf() builds, so the tree test replaces it by hand.
constexpr std::int64_t English = 1121;  // the seeded language record

// Built once on first use and shared by reference; the tests read it for the tree's roots, the
// picker's filter and the expected titles.
const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"language", English, 30, 1, "English"},
        {"task", Task, 35, 2, "Call the printer"},
        {"opportunity", Opportunity, 37, 1, "Big order"},
        {"special string", Special, 38, 1, "Salutation"},
        {"product class", Product, 45, 1, "Printers"},
        {"index list", IndexList, 67, 1, "Priorities"},
        {"geographic classification", Country, 81, 1, "Zambia"},
        {"document", Document, 101, 1, "offer.pdf"},
        {"share", Share, 102, 1, "Sales team share"},
        {"note", Note, 103, 1, "Meeting notes"},
        {"account", Account, 104, 2, "Miller, Anna"},
        {"user", User, 110, 1, "JDOE"},
        {"group", Group, 111, 1, "Sales"},
    };
    return kinds;
}

// Puts "1000" before the plain decimal number: 81010 becomes "100081010". Nothing is padded, so
// the result fits the five-digit IDs of this seed but not the shorter 1121.
QString RidOf(std::int64_t rID) { return QStringLiteral("1000%1").arg(rID); }

// A text in the stored text encoding as a literal of its bytes.
std::string Stored(const QString& text)
{
    // A hexadecimal literal needs no quoting, so texts with quotes such as O'Neil, or with bytes
    // outside ASCII, go into the SQL statement unchanged.
    return "X'" + zq::db::bridge::EncodeStored(text).toHex().toUpper().toStdString() + "'";
}

// The long note text: the word to find lies far behind its start.
QString LongNoteText()
{
    // 1500 letters, 11 characters with the word and its blanks, then 1489 letters: 3000 characters
    // in all, with no other place where the word could match.
    return QString(1500, u'a') + QStringLiteral(" zebrafish ") + QString(1489, u'b');
}

// The user the program logs in as owns the records.
constexpr std::int64_t LoginUser = 81019;

// Inserts the REGISTRATION row that goes with a record. `oid` is the table number, `owner` the
// number of the owning database (1 is this one) and `ownerGroup` the ID of a group record, 0 for
// none. The table name goes into the statement as it is, so pass plain names.
void Register(zq::fb::FbSession& s, std::int64_t rID, const char* table, std::int64_t oid, int otype, int owner = 1,
              std::int64_t ownerGroup = 0)
{
    // REG_ID holds the RID as text while ID holds the number. The final 0 is the TYPE of a living
    // record here; the test of the vanished record sets it to 1.
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (" + std::to_string(rID) + ", '" + RidOf(rID).toStdString() + "', '" + table
              + "', 1021, " + std::to_string(owner) + ", " + std::to_string(otype) + ", " + std::to_string(oid)
              + ", " + std::to_string(LoginUser) + ", " + std::to_string(ownerGroup) + ", 1, 0)");
}

// Fills the database before the program starts. Each record needs two rows with the same ID, one
// from Register() and one in its own table; the titles listed in Kinds() must follow from the
// values written here.
void SeedKinds(zq::test::ScratchDatabase& db)
{
    auto s = db.attach();
    const auto id = [](std::int64_t v) { return std::to_string(v); };
    Register(s, Task, "TASK", 35, 2);
    s.execute("INSERT INTO TASK (ID, REG_ID, SUBJECT, TEXT) VALUES (" + id(Task) + ", " + id(Task)
              + ", 'Call the printer', " + Stored(QStringLiteral("about the toner")) + ")");
    Register(s, Opportunity, "OPPORTUNITY", 37, 1);
    s.execute("INSERT INTO OPPORTUNITY (ID, REG_ID, SUBJECT) VALUES (" + id(Opportunity) + ", " + id(Opportunity)
              + ", 'Big order')");
    // The name is stored in STRING and the SPECIALS row below refers to it by the ID 82001, so the
    // title "Salutation" is reached through that reference. The countries work the same way.
    s.execute("INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (82001, " + id(Special) + ", 1021, "
              + Stored(QStringLiteral("Salutation")) + ")");
    Register(s, Special, "SPECIALS", 38, 1);
    s.execute("INSERT INTO SPECIALS (ID, REG_ID, NAME) VALUES (" + id(Special) + ", " + id(Special) + ", 82001)");
    Register(s, Product, "PRODUCT_CLS", 45, 1);
    s.execute("INSERT INTO PRODUCT_CLS (ID, REG_ID, NAME, CODE) VALUES (" + id(Product) + ", " + id(Product)
              + ", 'Printers', 'P1')");
    Register(s, IndexList, "LINDEX", 67, 1);
    s.execute("INSERT INTO LINDEX (ID, REG_ID, LINDEX, NAME, CODING) VALUES (" + id(IndexList) + ", " + id(IndexList)
              + ", 7, 'Priorities', 0)");
    // Two countries, the later name first: the page's list sorts them.
    s.execute("INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (82002, " + id(Country) + ", 1021, "
              + Stored(QStringLiteral("Zambia")) + ")");
    // Austria has the higher ID and is inserted second, so a list in ID or insertion order would
    // put Zambia first and fail the check in the preferences test.
    s.execute("INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (82003, " + id(Country2) + ", 1021, "
              + Stored(QStringLiteral("Austria")) + ")");
    Register(s, Country, "GEOGRAPHIC_CLASSIFICATION", 81, 1);
    Register(s, Country2, "GEOGRAPHIC_CLASSIFICATION", 81, 1);
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, REG_ID, NAME, CODE) VALUES (" + id(Country) + ", "
              + id(Country) + ", 82002, '0101')");
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, REG_ID, NAME, CODE) VALUES (" + id(Country2) + ", "
              + id(Country2) + ", 82003, '0102')");
    Register(s, Document, "JFILE3", 101, 1);
    s.execute("INSERT INTO JFILE3 (ID, REG_ID, NAME) VALUES (" + id(Document) + ", " + id(Document) + ", 'offer.pdf')");
    // NAME and TEXT differ on purpose of the check: the expected title is the TEXT, "Sales team
    // share", and not 'S1'.
    Register(s, Share, "COMMON", 102, 1);
    s.execute("INSERT INTO COMMON (ID, REG_ID, NAME, TEXT, WHAT) VALUES (" + id(Share) + ", " + id(Share)
              + ", 'S1', " + Stored(QStringLiteral("Sales team share")) + ", '')");
    Register(s, Note, "NOTE", 103, 1);
    s.execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT, TEXT) VALUES (" + id(Note) + ", " + id(Note) + ", 'Meeting notes', "
              + Stored(LongNoteText()) + ")");
    // Notes whose texts hold the characters a search pattern knows.
    const std::pair<std::int64_t, QString> texts[] = {{Discount, QStringLiteral("a 50% discount")},
                                                       {Wildcards, QStringLiteral("file a_b.txt")},
                                                       {Quoted, QStringLiteral("O'Neil said \"yes\"")}};
    // Their subjects read "Note 81014" and so on, so the picker's search for "Meeting" in the
    // subject still finds just the one note.
    for (const auto& [rID, text] : texts) {
        Register(s, rID, "NOTE", 103, 1);
        s.execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT, TEXT) VALUES (" + id(rID) + ", " + id(rID) + ", 'Note "
                  + id(rID) + "', " + Stored(text) + ")");
    }
    // No column holds "Miller, Anna" as a whole; the title has to be put together from the
    // separate name columns.
    Register(s, Account, "ACCOUNT", 104, 2);
    s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME, NAME_DETAIL, LASTNAME) VALUES (" + id(Account) + ", " + id(Account)
              + ", 'Miller', 'Anna', 'Miller')");
    Register(s, User, "AUSER", 110, 1);
    s.execute("INSERT INTO AUSER (ID, REG_ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + id(User) + ", " + id(User)
              + ", 'JDOE', 0, 1, 1)");
    // The login's own user row is the test's (a fixed ID the records name);
    // the row the new database made for its first administrator steps aside.
    s.execute("UPDATE AUSER SET NAME = 'FIRST_ADMIN' WHERE UPPER(NAME) = UPPER('" + db.target().user + "')");
    // The rename above has to come before this insert. The other way round its condition would
    // match this row too and rename the login's own record. UPPER on both sides makes the match
    // independent of letter case.
    Register(s, LoginUser, "AUSER", 110, 1);
    s.execute("INSERT INTO AUSER (ID, REG_ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + id(LoginUser) + ", "
              + id(LoginUser) + ", '" + db.target().user + "', 0, 1, 1)");
    Register(s, Group, "AGROUP", 111, 1);
    s.execute("INSERT INTO AGROUP (ID, REG_ID, NAME, \"TYPE\") VALUES (" + id(Group) + ", " + id(Group) + ", 'Sales', 0)");
    // Another database routes through this one; a third one is unknown.
    s.execute("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (1011, 'Branch office', 2, 1, 1)");
    // Owned by database 2, which is the DB_ID of the branch office row above, and by the group
    // "Sales"; the rights text must show both names.
    Register(s, Foreign, "PRODUCT_CLS", 45, 1, 2, Group);
    s.execute("INSERT INTO PRODUCT_CLS (ID, REG_ID, NAME) VALUES (" + id(Foreign) + ", " + id(Foreign) + ", 'Branch')");
    // Owner 9 has no ABASE row from this seed, so there is neither a name nor a route to find for
    // it.
    Register(s, Unknown, "PRODUCT_CLS", 45, 1, 9);
    s.execute("INSERT INTO PRODUCT_CLS (ID, REG_ID, NAME) VALUES (" + id(Unknown) + ", " + id(Unknown) + ", 'Far away')");
}

QString ShotDir()
{
    // mkpath succeeds when the directory exists already, so each test may call this. The result
    // ends with a slash; callers append the bare file name.
    const QString dir = zq::apptest::BinaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/';
}

template <class T>
T* Find(QWidget* root)
{
    // The first descendant of the type, at any depth; the root itself is not considered. A null
    // root gives null, so callers can check once at the end.
    return root ? root->findChild<T*>() : nullptr;
}

// Delivers a drag to the widget as the desktop's drag loop would: enter,
// move and drop at the point; the answer of the drop is the effect.
int DeliverDrag(QWidget* target, const QPoint& at, QMimeData* data)
{
    // All three actions are offered, leaving the choice to the target. The data is neither kept
    // nor deleted here: it stays with the caller.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the enter gets no further events of the drag, so no leave follows
    // here.
    if (!enter.isAccepted())
        return zq::grid::DROPEFFECT_NONE;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // The target accepted the enter and may have set something up for it, such as a highlight; the
    // leave lets it undo that before the drag is reported as refused.
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return zq::grid::DROPEFFECT_NONE;
    }
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // An accepted drop is reported as a copy whatever action the target set on the event.
    return drop.isAccepted() ? zq::grid::DROPEFFECT_COPY : zq::grid::DROPEFFECT_NONE;
}

// Gives each test its own seeded database, workspace and program object. A test calls Start()
// first, since the services and the paths behind the other helpers come from the running program.
class AppRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The records go in before Start(), because the login needs the user row that SeedKinds()
        // writes.
        zq::test::ensureApplication();
        SeedKinds(m_db);
    }

    void TearDown() override
    {
        // Both runners are set through free functions and outlive the test, while the lambdas the
        // tests install capture locals by reference. Left in place they would refer to variables
        // that no longer exist.
        zq::grid::SetDragRunner(nullptr);
        zq::host::views::SetDialogRunner({});
        // Null when a test ended before the program object was made. Otherwise the modified flags
        // are cleared first, so that closing the windows raises no question about saving.
        if (m_desk) {
            // Forms hold no changes any more: every window may close.
            for (QWidget* w : QApplication::topLevelWidgets())
                for (auto* form : w->findChildren<CRecordFormView*>())
                    form->SetModified(0, true, true);
        }
        // The program goes while the database and workspace members still exist; the events it
        // leaves behind are then handled before the next test begins.
        m_desk.reset();
        zq::test::HandlePending();
    }

    // Starts the program and returns once it is connected. `extra` is appended to the command
    // line, for example "-console" for the test that needs the console window.
    void Start(const QStringList& extra = {})
    {
        const QString script = m_ws.Script(QStringLiteral("autoexec.cmd"),
                                           {QStringLiteral("dload libzqEditionStubFeatures.so"),
                                            QStringLiteral("dload libzqFixtureRecords.so"),
                                            QStringLiteral("dload libzqAdmin.so")});
        QStringList args {QStringLiteral("-pfile"), m_ws.ProfileFile(), QStringLiteral("-autoexec"), script};
        args << extra;
        // Set before the program object is created, so that its messages go to the workspace's
        // log, which Diagnose() prints when a check fails.
        qputenv("ZQDESK_LOG", m_ws.LogFile().toLocal8Bit());
        m_desk = std::make_unique<CZqDesk>();
        // The first call logs in with the workspace's password. A second call would mean the login
        // was asked for again, and is rejected so that a failure ends the start and does not loop.
        m_desk->SetLoginRunner([this](CLoginDlg& dialog) {
            if (++m_logins > 1)
                return int(QDialog::Rejected);
            dialog.Prepare();
            dialog.PasswordEdit()->setText(m_ws.Password());
            return dialog.TryLogin() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // Ticks the first language offered; with an empty list there is nothing to tick and the
        // choice counts as cancelled.
        m_desk->SetLanguageChooser([](QList<s_SelectRow>& rows) {
            if (rows.isEmpty())
                return false;
            rows.first().ticked = 1;
            return true;
        });
        ASSERT_TRUE(m_desk->InitInstance(args, ProgramDir()));
        // The connection may come up after InitInstance() has returned, so this waits for it, for
        // up to 60 seconds.
        ASSERT_TRUE(zq::test::WaitFor([this] { return m_desk->IsConnected(); }, 60000)) << Diagnose();
        // Drops what was said during the start, so that the tests can compare Messages() with
        // exactly what their own steps cause.
        m_answers.Clear();
    }

    // The program's log followed by the messages answered since the last Clear(), for the text of
    // a failed check.
    std::string Diagnose() const
    {
        QString text = m_ws.ReadLog();
        for (const auto& m : m_answers.Messages())
            text += QStringLiteral("\nmessage: ") + m.text;
        return text.toStdString();
    }

    // The texts in the order they appeared. Tests compare the entire list, so an unexpected extra
    // message fails them too.
    QStringList Messages() const
    {
        QStringList out;
        for (const auto& m : m_answers.Messages())
            out << m.text;
        return out;
    }

    // Null when the service opens nothing or a window of another class; the test of the deleted
    // record relies on that. The layout is checked with EXPECT, so a slow window is still returned
    // to the caller.
    CRecordSplitFrame* OpenRecord(std::int64_t rID)
    {
        auto* w = qobject_cast<CRecordSplitFrame*>(zq::host::Services()->OpenRecord(rID));
        if (w) {
            EXPECT_TRUE(zq::test::WaitForLayout(w));
        }
        return w;
    }

    template <class T>
    T* OpenList(int viewID)
    {
        // The wanted view may be a descendant of the opened window or the window itself:
        // descendants are searched first, then the window is tried. If nothing opened, the search
        // list is empty and the result is null.
        QWidget* window = zq::host::Services()->OpenView(viewID);
        if (window) {
            EXPECT_TRUE(zq::test::WaitForLayout(window));
        }
        QWidget* frame = window;
        for (QWidget* w : window ? window->findChildren<QWidget*>() : QList<QWidget*>())
            if (auto* view = qobject_cast<T*>(w))
                return view;
        return frame ? qobject_cast<T*>(frame) : nullptr;
    }

    // Finds the grid by its object name "records", the name it has in the fixture's list view; a
    // null view gives null.
    static CExtGrid* GridOf(QWidget* view) { return view ? view->findChild<CExtGrid*>(QStringLiteral("records")) : nullptr; }

    // A row of the grid's data, counted from 0 and negative if the record is missing. The grid's
    // own cell functions count one more, hence the `row + 1` in the drag test.
    static int RowOf(CExtGrid* grid, std::int64_t rID) { return grid->Data().FindRowByRegID(rID); }

    // Read from the host context at each call, so it is meaningful once Start() has run.
    QString GuiIni() const { return zq::host::Context().guiIniPath; }

    // The order of these members matters: the workspace is built from the database, and
    // destruction runs in reverse, so the program object goes before the database it is connected
    // to.
    zq::test::ScratchDatabase m_db;
    zq::apptest::Workspace m_ws {m_db};
    // Answers message boxes in place of a user, with OK unless a test calls SetAnswer(), and keeps
    // their texts.
    zq::MessageAnswerer m_answers {IDOK};
    std::unique_ptr<CZqDesk> m_desk;
    int m_logins = 0;
};

TEST_F(AppRecordsTest, EveryKindShowsItsTextAsTitleTreeItemAndPickerRow)
{
    // The tree's roots: every kind of record.
    {
        // Done before Start(), so that the tree finds its roots when it opens. The configuration
        // directory may not exist yet.
        QDir().mkpath(m_ws.Profile().configDir);
        CIniFile ini(m_ws.Profile().configDir + QStringLiteral("/gui.ini"));
        QString roots;
        for (const Kind& k : Kinds())
            roots += RidOf(k.rID) + u';';
        // RidOf(1121) gives "10001121", but the language record's RID is "1000001121". The other
        // RIDs go on with 81 after "1000", so the replacement touches this entry alone.
        roots.replace(RidOf(English), QStringLiteral("1000001121"));
        ini.WriteString(QStringLiteral("ROOTELEMENTS"), roots, QStringLiteral("VIEW-%1").arg(TreeView));
    }
    Start();
    const std::int64_t language = zq::host::Services()->GetActualLanguage();
    zq::frames::IFrameData* data = zq::frames::FrameData();
    ASSERT_NE(data, nullptr);

    // The tree beside the list: one item per kind.
    QWidget* window = zq::host::Services()->OpenView(TreeView);
    ASSERT_NE(window, nullptr) << Diagnose();
    ASSERT_TRUE(zq::test::WaitForLayout(window));
    CTabDir3View* tree = Find<CTabDir3View>(window);
    ASSERT_NE(tree, nullptr);
    // Keyed by record ID, so the comparison below does not depend on the order of the tree's
    // items.
    std::map<std::int64_t, QString> items;
    for (int i = 0; i < tree->TreeCtrl()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->TreeCtrl()->topLevelItem(i);
        items[tree->TreeCtrl()->GetItemKey(item)] = item->text(0);
    }

    // The picker with every record selected: one row each.
    std::map<std::int64_t, QString> rows;
    // Takes the place of running the dialog: the preselected rows are read out of the picker, and
    // the rejection then leaves without taking a choice.
    zq::host::views::SetDialogRunner([&rows](QDialog& dialog) {
        auto* picker = qobject_cast<CRecordSelectDlg2*>(&dialog);
        for (int i = 0; picker && i < picker->SelectionList()->topLevelItemCount(); ++i)
            rows[picker->SelectionList()->GetItemKey(i)] = picker->SelectionList()->topLevelItem(i)->text(0);
        return int(QDialog::Rejected);
    });
    // One filter for each record's table and otype, so that no kind is shut out of the picker.
    ZqIDList all;
    CArrayEx<s_TypeFilter> types;
    for (const Kind& k : Kinds()) {
        all.Add(k.rID);
        types.Add({k.table, k.otype, 0});
    }
    zq::host::Services()->SelectRecords(&all, &types, 1, nullptr, 0);

    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        const QString title = QString::fromUtf8(k.title);
        EXPECT_EQ(data->Title(k.rID, language, 64), title);
        s_Registration row;
        ASSERT_TRUE(data->GetRegistration(k.rID, row));
        // The tree puts the state mark and a blank before the title. The mark of a local record is
        // empty, so Product is expected as " Printers" with a leading blank. A record missing from
        // the map gives an empty text and fails here without a crash.
        EXPECT_EQ(items[k.rID], GetRecordStateChar(row) + QStringLiteral(" ") + title) << "tree item";
        EXPECT_EQ(rows[k.rID], title) << "picker row";
    }
    // The record window of a kind with a form shows its title.
    CRecordSplitFrame* record = OpenRecord(Product);
    ASSERT_NE(record, nullptr) << Diagnose();
    // The RID in the caption is the full text form: Product is 81004, so the caption ends with
    // "(RID100081004)".
    EXPECT_EQ(record->windowTitle(), QStringLiteral("Product class: Printers (RID%1)").arg(RidOf(Product)));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
}

// Rights texts and state marks name owners, groups and databases by their
// texts, and the mark of a record of another database follows the route.
TEST_F(AppRecordsTest, StateMarksFollowTheRouteAndNamesAreTexts)
{
    Start();
    zq::frames::IFrameData* data = zq::frames::FrameData();
    // `mark` is the whole state mark, `database` just the last part of the rights text.
    struct Case { const char* what; std::int64_t rID; QString mark; QString database; };
    const Case cases[] = {
        {"this database", Product, QString(), QStringLiteral("Local database")},
        {"routed through this one", Foreign, QString(QChar(0x21E9)), QStringLiteral("Branch office")},
        {"unknown database", Unknown, QString(QChar(0x21E7)), QStringLiteral("9(unknown)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_Registration row;
        ASSERT_TRUE(data->GetRegistration(c.rID, row));
        // A record of this database has no mark, one whose database routes through this one has
        // the downward arrow U+21E9, and one of an unknown database the upward arrow U+21E7.
        EXPECT_EQ(GetRecordStateChar(row), c.mark);
        // The owner and group in front of the database differ between the records, so this
        // compares the end; the complete text is checked once below.
        EXPECT_TRUE(FormatRecordRights(row).endsWith(QStringLiteral(" : ") + c.database))
            << FormatRecordRights(row).toStdString();
    }
    s_Registration foreign;
    data->GetRegistration(Foreign, foreign);
    // Made of the right, the user, the group and the database. The user is the login's seeded row,
    // so the name equals the one in the profile.
    EXPECT_EQ(FormatRecordRights(foreign), QStringLiteral("w %1 : Sales : Branch office").arg(m_ws.Profile().user));
}

TEST_F(AppRecordsTest, PickerFindsByPlainAndEncodedColumnsWithLiteralWildcards)
{
    Start();
    struct Case { const char* what; std::int64_t table; const char* column; QString text; std::vector<std::int64_t> found; };
    // The last text search is the sharpest for wildcards: as a pattern "%%" would match any text
    // at all, but taken literally it occurs in none of the seeded notes. "zebrafish" starts behind
    // 1501 characters, so a search in just the beginning of a long text would miss it.
    const std::vector<Case> cases = {
        {"plain column", 103, "Subject", QStringLiteral("Meeting"), {Note}},
        {"long encoded text", 103, "Text", QStringLiteral("zebrafish"), {Note}},
        {"percent is literal", 103, "Text", QStringLiteral("50%"), {Discount}},
        {"underscore is literal", 103, "Text", QStringLiteral("a_b"), {Wildcards}},
        {"quotes", 103, "Text", QStringLiteral("O'Neil said \"yes"), {Quoted}},
        {"nothing", 103, "Text", QStringLiteral("%%"), {}},
        {"account name", 104, "Full name", QStringLiteral("Mill"), {Account}},
        {"multi-language name", 81, "Name", QStringLiteral("ustri"), {Country2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_answers.Clear();
        std::vector<std::int64_t> found;
        QImage shot;
        // Runs inside SelectRecord(), which returns after the lambda does; the results are
        // therefore carried out in `found` and `shot` and checked afterwards.
        zq::host::views::SetDialogRunner([&](QDialog& dialog) {
            auto* picker = qobject_cast<CRecordSelectDlg2*>(&dialog);
            const int column = picker->ColumnBox()->findText(QString::fromUtf8(c.column));
            // findText gives -1 for an unknown caption. This is an EXPECT because ASSERT returns
            // without a value and would not compile in a lambda that returns int.
            EXPECT_GE(column, 0);
            picker->ColumnBox()->setCurrentIndex(column);
            picker->FindEdit()->setText(c.text);
            picker->SearchName();
            for (int i = 0; i < picker->ResultList()->topLevelItemCount(); ++i)
                found.push_back(picker->ResultList()->GetItemKey(i));
            // One case supplies the picture, and just when its search worked, so there is a result
            // row for AddSelected() to take.
            if (found.size() == 1 && QString::fromUtf8(c.what) == QStringLiteral("long encoded text")) {
                picker->AddSelected();
                picker->show();
                // The picker is shown here only for the picture; grabbing before its layout has
                // settled would catch unfinished positions.
                EXPECT_TRUE(zq::test::WaitForLayout(picker));
                shot = picker->grab().toImage();
            }
            return int(QDialog::Rejected);
        });
        CArrayEx<s_TypeFilter> types;
        // Accounts are seeded with otype 2, notes and countries with 1; with the wrong otype the
        // filter would not fit the records.
        types.Add({c.table, c.table == 104 ? 2 : 1, 0});
        std::int64_t rID = 0;
        zq::host::Services()->SelectRecord(&rID, &types, 1, nullptr, 0);
        EXPECT_EQ(found, c.found);
        // A search without a hit must say so exactly once, and a search with hits must say
        // nothing.
        EXPECT_EQ(Messages(), c.found.empty() ? QStringList {QStringLiteral("No data found")} : QStringList {});
        if (!shot.isNull()) {
            EXPECT_TRUE(shot.save(ShotDir() + QStringLiteral("records-picker.png")));
        }
    }
}

TEST_F(AppRecordsTest, ARecordDraggedFromAListArrivesWithItsRid)
{
    Start();
    auto* list = OpenList<CItemFormView>(ListView);
    ASSERT_NE(list, nullptr) << Diagnose();
    CExtGrid* grid = GridOf(list);
    ASSERT_NE(grid, nullptr);
    CRecordSplitFrame* record = OpenRecord(Product);
    ASSERT_NE(record, nullptr) << Diagnose();
    // The linked records are in the lower area, which the window may open without. The command is
    // sent just when that area is missing.
    if (!record->LowerFolder())
        record->RouteCommand(zq::frames::CmdChildWindow);  // the lower area with the linked records
    ASSERT_TRUE(zq::test::WaitForLayout(record));
    auto* links = record->findChild<CExtListCtrl*>(QStringLiteral("links"));
    ASSERT_NE(links, nullptr);
    // The fixture's view around the list; it reports what was dropped in its properties "dropped"
    // and "droppedTable".
    QWidget* linksView = links->parentWidget();

    // Whatever is dragged is dropped on the linked records.
    int drags = 0;
    // A real drag loop would wait for a user's mouse. This runner delivers the data straight to
    // the target and returns the effect, as the loop would; the counter shows that one gesture
    // starts one drag.
    zq::grid::SetDragRunner([&](QMimeData* data, int) {
        ++drags;
        return DeliverDrag(links->viewport(), QPoint(10, 10), data);
    });
    const int row = RowOf(grid, Account);
    ASSERT_GE(row, 0);
    // A press on the row's number and a move of more than 3 pixels start the drag.
    grid->window()->show();
    // Scrolls the record's row into view; otherwise its rectangle could lie outside the visible
    // part and the press would miss it.
    grid->SetTopRow(row + 1);
    ASSERT_TRUE(zq::test::WaitForLayout(grid->window()));
    QWidget* numbers = grid->verticalHeader()->viewport();
    // The cell's centre is in the grid's coordinates. The events go to the viewport of the row
    // header, so the header's position is taken off.
    const QPoint start = grid->CellRect(row + 1, 0).center() - grid->verticalHeader()->pos();
    // Qt tells the button that caused an event from the buttons held during it: a move has no
    // causing button but holds the left one, and after the release none is held.
    const auto mouse = [numbers](QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent ev(type, QPointF(at), numbers->mapToGlobal(QPointF(at)),
                       type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(numbers, &ev);
    };
    mouse(QEvent::MouseButtonPress, start);
    // The press alone already makes the row current, before any drag starts.
    EXPECT_EQ(grid->GetCurRow(), row);
    // Five pixels down, which is beyond the three-pixel limit.
    mouse(QEvent::MouseMove, start + QPoint(0, 5));
    mouse(QEvent::MouseButtonRelease, start + QPoint(0, 5));
    EXPECT_EQ(drags, 1);
    // The effect the runner returned has come back to the list where the drag began.
    EXPECT_EQ(list->property("dragEffect").toInt(), zq::grid::DROPEFFECT_COPY);
    // The record arrives as its RID text, "100081010", and the table number with it.
    EXPECT_EQ(linksView->property("dropped").toStringList(), QStringList {RidOf(Account)});
    EXPECT_EQ(linksView->property("droppedTable").toLongLong(), 104);
    ASSERT_EQ(links->topLevelItemCount(), 1);
    EXPECT_EQ(links->topLevelItem(0)->text(0), QStringLiteral("Miller, Anna"));

    // Drag data from elsewhere, cut short or holding no RIDs: nothing arrives, nothing is said.
    const QString zqrid = zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid());
    QByteArray letters(zq::grid::RidBlockBytes, '\0');
    // Four UTF-16 characters are 8 bytes; the zeros behind them end the text. The block has the
    // right size, so the letters are what must lead to the refusal.
    std::memcpy(letters.data(), u"12ab", 8);
    QByteArray tooLong(zq::grid::RidBlockBytes, '\0');
    const QString digits25(25, u'7');
    // 25 characters of two bytes each. A 64-bit number has at most 19 digits, so this text cannot
    // be a record ID.
    std::memcpy(tooLong.data(), digits25.utf16(), 50);
    struct Bad { const char* what; QString type; QByteArray block; };
    const Bad bad[] = {
        {"plain text of another program", QStringLiteral("text/plain"), QByteArray("1000081010")},
        {"block cut short", zqrid, zq::grid::BuildRidBlock({RidOf(Account)}).left(100)},
        {"letters", zqrid, letters},
        {"25 digits", zqrid, tooLong},
        {"empty block", zqrid, QByteArray(zq::grid::RidBlockBytes, '\0')},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        auto* data = new QMimeData;
        data->setData(b.type, b.block);
        // The refusal may come at the enter, the move or the drop; DeliverDrag() answers NONE for
        // each of them.
        EXPECT_EQ(DeliverDrag(links->viewport(), QPoint(10, 10), data), zq::grid::DROPEFFECT_NONE);
        delete data;
        // The one row is the account from the successful drop above.
        EXPECT_EQ(links->topLevelItemCount(), 1);
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();

    // Over the directory tree the records show their target, and are not taken.
    QWidget* treeWindow = zq::host::Services()->OpenView(TreeView);
    ASSERT_NE(treeWindow, nullptr);
    ASSERT_TRUE(zq::test::WaitForLayout(treeWindow));
    CTabDir3View* tree = Find<CTabDir3View>(treeWindow);
    ASSERT_NE(tree, nullptr);
    // This test stores no root elements, so an item is added by hand to have something under the
    // pointer. The tree owns it as its parent.
    auto* root = new QTreeWidgetItem(tree->TreeCtrl(), {QStringLiteral("root")});
    tree->TreeCtrl()->show();
    ASSERT_TRUE(zq::test::WaitForLayout(treeWindow));
    // visualItemRect already gives viewport coordinates, the ones the drag events below need.
    const QPoint over = tree->TreeCtrl()->visualItemRect(root).center();
    auto* data = new QMimeData;
    data->setData(zqrid, zq::grid::BuildRidBlock({RidOf(Account)}));
    QWidget* viewport = tree->TreeCtrl()->viewport();
    // The events are sent one by one here. DeliverDrag() would follow the refused move with a
    // leave, and the highlight would be gone before it could be checked.
    QDragEnterEvent enter(over, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent moveOver(over, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &moveOver);
    EXPECT_FALSE(moveOver.isAccepted()) << "the tree takes no drop";
    // The enter is accepted and the move refused, yet the item under the pointer is marked; the
    // leave below must clear the mark again.
    EXPECT_EQ(tree->DropHighlight(), root);
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(tree->DropHighlight(), nullptr);
    delete data;
}

TEST_F(AppRecordsTest, FindRidFindsARecordAndRefusesBadOnes)
{
    Start();
    auto* list = OpenList<CItemFormView>(ListView);
    ASSERT_NE(list, nullptr) << Diagnose();
    CExtGrid* grid = GridOf(list);
    struct Case { const char* what; QString typed; int foundRow; QString message; };
    // The row of the account is looked up while the cases are built. A `foundRow` of -1 means that
    // the current row must stay where it was, at 0.
    const Case cases[] = {
        {"a record of the list", RidOf(Account), RowOf(grid, Account), QString()},
        {"a record of no list row", QStringLiteral("123"), -1, QStringLiteral("Record with RID '123' was not found")},
        {"letters", QStringLiteral("12ab"), -1, QStringLiteral("A RID consists of digits only.")},
        {"25 digits", QString(25, u'9'), -1, QStringLiteral("Enter no more than 19 characters.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_answers.Clear();
        // Puts the current row back to a known place, so that a search that moves it wrongly
        // shows.
        grid->SetCurRow(0);
        // Must be arranged before the command is sent: the command opens a modal dialog and does
        // not return until that is closed.
        zq::test::whenModal([&](QDialog* dialog) {
            dialog->findChild<QLineEdit*>()->setText(c.typed);
            qobject_cast<QPushButton*>(zq::win::dlgItem(dialog, 1))->click();
            // A refused entry leaves the dialog open. Without this second click the modal dialog
            // would never end and the test would hang.
            if (dialog->isVisible())  // refused: the user gives up
                qobject_cast<QPushButton*>(zq::win::dlgItem(dialog, 2))->click();
        });
        EXPECT_TRUE(list->onCommand(zq::frames::CmdFindRid));
        EXPECT_EQ(m_answers.LastText(), c.message);
        EXPECT_EQ(grid->GetCurRow(), c.foundRow >= 0 ? c.foundRow : 0);
    }
}

// Follows a choice of columns all the way: from the dialog to the open grid, into gui.ini, and
// from there into a list opened afterwards.
TEST_F(AppRecordsTest, SelectColumnsOpensAndItsChoiceStaysInGuiIni)
{
    Start();
    auto* list = OpenList<CItemFormView>(ListView);
    ASSERT_NE(list, nullptr) << Diagnose();
    ASSERT_EQ(GridOf(list)->VisibleCount(), 3);
    QImage shot;
    zq::host::views::SetDialogRunner([&shot](QDialog& dialog) {
        auto* select = qobject_cast<CSelectViewsDlg*>(&dialog);
        EXPECT_NE(select, nullptr);
        // "Kind" goes back to the available columns.
        CExtListCtrl* selected = select->Selected();
        // Matches the three visible columns of the grid checked above.
        EXPECT_EQ(selected->topLevelItemCount(), 3);
        for (int i = 0; i < selected->topLevelItemCount(); ++i)
            if (selected->topLevelItem(i)->text(0) == QStringLiteral("Kind"))
                selected->setCurrentItem(selected->topLevelItem(i));
        // Works on the current item, which the loop above set to "Kind".
        select->MoveToAvailable();
        select->show();
        EXPECT_TRUE(zq::test::WaitForLayout(select));
        shot = select->grab().toImage();
        // accept() lets the dialog finish as it would for a user; the value returned below is what
        // the caller of the dialog receives, since no event loop runs here.
        select->accept();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(list->onCommand(33054));
    // Three columns less "Kind"; the open grid changes at once, without being opened again.
    EXPECT_EQ(GridOf(list)->VisibleCount(), 2);
    EXPECT_TRUE(shot.save(ShotDir() + QStringLiteral("records-select-columns.png")));
    CIniFile ini(GuiIni());
    QString kindIndex;
    // The grid keeps its columns in a section of its own, and the column taken away is stored with
    // the index 0.
    ASSERT_TRUE(ini.GetString(QStringLiteral("2-COLINDEX"), kindIndex, QStringLiteral("GRID-FXRECORDS")));
    EXPECT_EQ(kindIndex, QStringLiteral("0"));
    // A list opened later shows the chosen columns.
    QWidget* child = list;
    // The view is nested in other widgets, so this climbs its parents to the MDI window that holds
    // it; that is the one to close.
    while (child && !qobject_cast<QMdiSubWindow*>(child))
        child = child->parentWidget();
    ASSERT_NE(child, nullptr);
    // Becomes null when the window is really destroyed, which may happen some time after close().
    // Waiting for it makes sure the next OpenList() builds a new list and does not return the old
    // one.
    const QPointer<QWidget> closed(child);
    child->close();
    ASSERT_TRUE(zq::test::WaitFor([&] { return closed.isNull(); }, 5000));
    ASSERT_TRUE(m_desk->IsConnected());
    auto* again = OpenList<CItemFormView>(ListView);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GridOf(again)->VisibleCount(), 2);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(AppRecordsTest, EscapeInACellEditorCancelsTheEditOnly)
{
    Start();
    CRecordSplitFrame* record = OpenRecord(Product);
    ASSERT_NE(record, nullptr) << Diagnose();
    // Escape closes this window if it gets there, so the window is watched through a pointer that
    // turns null when it is deleted.
    const QPointer<CRecordSplitFrame> alive(record);
    auto* grid = record->findChild<CExtGrid*>(QStringLiteral("attributes"));
    ASSERT_NE(grid, nullptr);
    record->show();
    ASSERT_TRUE(zq::test::WaitForLayout(record));
    grid->BeginEdit(1, 2, false, 0, 13);
    QWidget* editor = grid->Editor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("green"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // The editor may be removed by a posted event, so those are handled before it is looked for.
    zq::test::HandlePending();
    EXPECT_EQ(grid->Editor(), nullptr);
    // The stored value is unchanged: "green" was typed but never reached the cell.
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("blue"));
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(record->isVisible());
    // Without an editor Escape closes the window (the form holds no changes).
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(zq::test::WaitFor([&] { return alive.isNull() || !alive->isVisible(); }, 5000));
}

// Walks the window's own shortcut table, so a shortcut added there is tested without a change
// here, provided its command reaches the form or moves between the panes.
TEST_F(AppRecordsTest, EveryKeyOfTheWindowReachesItsCommand)
{
    Start({QStringLiteral("-console")});
    CRecordSplitFrame* record = OpenRecord(Product);
    ASSERT_NE(record, nullptr) << Diagnose();
    record->show();
    if (!record->LowerFolder())
        record->RouteCommand(zq::frames::CmdChildWindow);
    ASSERT_TRUE(zq::test::WaitForLayout(record));
    auto* form = record->findChild<CRecordFormView*>();
    ASSERT_NE(form, nullptr);
    QWidget* links = record->findChild<CExtListCtrl*>(QStringLiteral("links"))->parentWidget();
    form->setProperty("recordOnly", true);
    form->SetModified(1, true, false);  // Save and Save and close are enabled
    // Hidden so that finding it visible after the loop proves that one of the keys brought it up.
    m_desk->Console()->hide();
    for (const auto& [key, id] : CRecordSplitFrame::ShortcutTable()) {
        SCOPED_TRACE(key.toString().toStdString());
        record->activateWindow();
        // Qt delivers shortcuts to the active window; without the wait the key could be sent too
        // early and be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(record));
        // The pane commands change the active view, so each round starts again from the form, with
        // an empty list of received commands.
        record->SetActiveView(form, true);
        form->setProperty("commands", QVariantList());
        QTest::keySequence(record, key);
        zq::test::HandlePending();
        // The form is in the upper area, so both commands lead to the lower one, where the linked
        // records are.
        if (id == zq::frames::CmdAreaDown || id == zq::frames::CmdNextPane) {
            EXPECT_EQ(record->GetActiveView(), links);
        } else if (id == zq::frames::CmdAreaUp) {
            EXPECT_EQ(record->GetActiveView(), form);  // already in the upper area
        } else {
            EXPECT_TRUE(form->property("commands").toList().contains(QVariant::fromValue(id)))
                << "command " << id;
        }
        // Each key has to leave the window open, or the rest of the table could not be tested.
        EXPECT_TRUE(record->isVisible());
    }
    // Alt+Up brings the upper area back; F8 also shows the console.
    record->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(record));
    record->SetActiveView(qobject_cast<CFrameView*>(links), true);
    QTest::keyClick(record, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(record->GetActiveView(), form);
    EXPECT_TRUE(m_desk->Console()->isVisible());
    // Ends the recording and clears the modified flag set above, so that the window can close
    // without a question.
    form->setProperty("recordOnly", false);
    form->SetModified(0, true, true);

    // A menu of the window that the function registry knows is filled by it
    // when it opens (here the functions the installation places in "&Modules").
    QMenu* edit = record->menuBar()->actions().value(2)->menu();
    ASSERT_NE(edit, nullptr);
    // Ties this existing menu to the registry's submenu; the entries are filled in at aboutToShow,
    // so the signal has to come after this call. It is emitted directly, so no menu pops up.
    zq::host::Reg().functions.MapSubmenu(edit, DYNFUNCID_MODULES);
    emit edit->aboutToShow();
    QStringList texts;
    for (QAction* a : edit->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Account manager"))) << texts.join(u',').toStdString();
    // The menu's former entries are replaced by those of the registry, not added to.
    EXPECT_FALSE(texts.contains(QStringLiteral("Find RID\tCtrl+Shift+F")));
}

TEST_F(AppRecordsTest, TheFormReloadsOnNoticesSavesAndAsksOnClose)
{
    Start();
    // Attaches anew for each reading, so the value comes from the database and not from anything
    // the program holds.
    auto nameInDb = [this] {
        return QString::fromStdString(m_db.attach().queryValue("SELECT NAME FROM PRODUCT_CLS WHERE ID = " + std::to_string(Product)));
    };
    CRecordSplitFrame* record = OpenRecord(Product);
    ASSERT_NE(record, nullptr) << Diagnose();
    auto* form = record->findChild<CRecordFormView*>();
    auto* name = form->findChild<QLineEdit*>(QStringLiteral("name"));
    EXPECT_EQ(name->text(), QStringLiteral("Printers"));
    // A counter kept by the fixture's form. The difference is compared, because opening the record
    // may already have loaded it.
    const int reloads = form->property("reloads").toInt();

    // Another user renamed it: the notice reloads the clean form.
    m_db.attach().execute("UPDATE PRODUCT_CLS SET NAME = 'Laser printers' WHERE ID = " + std::to_string(Product));
    zq::host::Services()->NotifyRecordChanged(Product, nullptr);
    // Exactly one reload, and it has happened by the time the notice call returns.
    EXPECT_EQ(form->property("reloads").toInt(), reloads + 1);
    EXPECT_EQ(name->text(), QStringLiteral("Laser printers"));
    // A form with changes keeps them.
    QTest::keyClicks(name, QStringLiteral(" and more"));
    EXPECT_TRUE(form->IsModified());
    zq::host::Services()->NotifyRecordChanged(Product, nullptr);
    // Neither lost nor reloaded: the typed text survives a notice about the same record.
    EXPECT_EQ(name->text(), QStringLiteral("Laser printers and more"));

    // Save (Ctrl+S) writes and reloads.
    EXPECT_TRUE(record->RouteCommand(zq::frames::CmdSave));
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(nameInDb(), "Laser printers and more");

    // `answer` is what the user picks for the question, `failSave` makes the form's save fail, and
    // `stored` is the name the database must hold afterwards.
    struct Case { const char* what; int answer; bool failSave; bool closes; const char* stored; };
    // The order matters: the first three cases must leave the stored name as it was, and the last
    // one changes it to "Copiers".
    const Case cases[] = {
        {"cancel keeps the window and the edits", IDCANCEL, false, false, "Laser printers and more"},
        {"a failing save keeps the window open", IDYES, true, false, "Laser printers and more"},
        {"no drops the changes", IDNO, false, true, "Laser printers and more"},
        {"yes saves and closes", IDYES, false, true, "Copiers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record = OpenRecord(Product);
        ASSERT_NE(record, nullptr);
        const QPointer<CRecordSplitFrame> alive(record);
        form = record->findChild<CRecordFormView*>();
        name = form->findChild<QLineEdit*>(QStringLiteral("name"));
        form->setProperty("failSave", c.failSave);
        name->setText(QStringLiteral("Copiers"));
        // The text was set by the program and not typed, so the change is marked explicitly.
        form->SetModified(1, true, false);
        m_answers.Clear();
        m_answers.SetAnswer(c.answer);
        record->close();
        zq::test::HandlePending();
        // The question comes in all four cases; just the answer and the outcome of the save decide
        // what follows.
        EXPECT_EQ(m_answers.LastText(), QStringLiteral("Do you want to save changes ?"));
        // A window counts as closed when it is deleted or merely hidden, as deletion may come
        // later.
        EXPECT_EQ(alive.isNull() || !alive->isVisible(), c.closes);
        EXPECT_EQ(nameInDb(), c.stored);
        // A window that stayed open still has its edits. It is then cleaned and closed, so that
        // the next case opens a fresh one.
        if (!c.closes) {
            EXPECT_EQ(name->text(), QStringLiteral("Copiers"));
            form->SetModified(0, true, true);
            form->setProperty("failSave", false);
            record->close();
            zq::test::HandlePending();
        }
    }
    // Back to the answer the fixture starts with.
    m_answers.SetAnswer(IDOK);

    // A clean form closes without a question.
    record = OpenRecord(Product);
    m_answers.Clear();
    const QPointer<CRecordSplitFrame> clean(record);
    record->close();
    zq::test::HandlePending();
    EXPECT_TRUE(clean.isNull() || !clean->isVisible());
    EXPECT_TRUE(Messages().isEmpty());

    // The record vanishes: an open window goes quietly, opening it again says so.
    record = OpenRecord(Product);
    const QPointer<CRecordSplitFrame> gone(record);
    // The record is removed without the program knowing: its row is deleted and its registration
    // marked. The cache is updated before the notice, or the program could still work with the old
    // registration.
    m_db.attach().execute("DELETE FROM PRODUCT_CLS WHERE ID = " + std::to_string(Product));
    m_db.attach().execute("UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + std::to_string(Product));
    UpdateCacheNow(*m_desk->Database());
    m_answers.Clear();
    zq::host::Services()->NotifyRecordChanged(Product, nullptr);
    EXPECT_TRUE(zq::test::WaitFor([&] { return gone.isNull() || !gone->isVisible(); }, 5000));
    EXPECT_EQ(OpenRecord(Product), nullptr);
    // Messages were cleared before the notice, so this one text also proves that the open window
    // closed without saying anything.
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Cannot open. Record does not exist !")});
}

// The "Defaults" page: Cancel stores nothing, OK stores every value; its
// lists are sorted.
TEST_F(AppRecordsTest, PreferencesCancelStoresNothingAndOkStores)
{
    Start();
    // The raw bytes of the file, so that any change at all is noticed; a file that cannot be
    // opened reads as empty.
    const auto readIni = [this] {
        QFile f(GuiIni());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The service wants a UTF-16 pointer. The temporary string it points into lives until the call
    // is finished.
    const auto option = [](const char* name) {
        QString text;
        zq::host::Services()->GetOptionString(&text, reinterpret_cast<const char16_t*>(QString::fromLatin1(name).utf16()));
        return text;
    };
    // Every value changed on the page, then the sheet is left by `button`.
    const auto run = [this](QDialogButtonBox::StandardButton button, QImage* shot) {
        // Arranged first, as ShowSheet() below blocks until the sheet is left by the click at the
        // end of this handler.
        zq::test::whenModal([button, shot](QDialog* sheet) {
            auto* tabs = sheet->findChild<QTabWidget*>();
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == QStringLiteral("Defaults"))
                    tabs->setCurrentIndex(i);
            QWidget* page = tabs->currentWidget();
            // The page's controls are found by object names that consist of digits. This field is
            // the one stored as "gridmax".
            page->findChild<QLineEdit*>(QStringLiteral("10705"))->setText(QStringLiteral("77"));
            for (const char* id : {"10272", "10273", "10274"}) {
                auto* combo = page->findChild<CExtCombo*>(QString::fromLatin1(id));
                combo->setCurrentIndex(combo->count() - 1);  // Francais
            }
            auto* country = page->findChild<CExtCombo*>(QStringLiteral("10217"));
            // The first entry of the sorted list is Austria, which is why "defcountry" is expected
            // to be Country2 later.
            country->setCurrentIndex(0);
            if (shot) {
                EXPECT_TRUE(zq::test::WaitForLayout(sheet));
                *shot = sheet->grab().toImage();
            }
            sheet->findChild<QDialogButtonBox*>()->button(button)->click();
        });
        zq::host::Reg().preferences.ShowSheet(m_desk->MainFrame());
    };
    // The lists as the page shows them.
    QStringList languages, countries;
    // A first visit that just reads the lists and leaves by reject(); the indexes used in `run`
    // depend on the order checked here.
    zq::test::whenModal([&](QDialog* sheet) {
        auto* tabs = sheet->findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("Defaults"))
                tabs->setCurrentIndex(i);
        auto* language = tabs->currentWidget()->findChild<CExtCombo*>(QStringLiteral("10272"));
        auto* country = tabs->currentWidget()->findChild<CExtCombo*>(QStringLiteral("10217"));
        for (int i = 0; i < language->count(); ++i)
            languages << language->itemText(i);
        for (int i = 0; i < country->count(); ++i)
            countries << country->itemText(i);
        sheet->reject();
    });
    zq::host::Reg().preferences.ShowSheet(m_desk->MainFrame());
    EXPECT_EQ(languages, (QStringList {QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Francais")}));
    EXPECT_EQ(countries, (QStringList {QStringLiteral("Austria"), QStringLiteral("Zambia")}));

    // Taken after the first visit, so the comparison covers the cancelled sheet alone.
    const QByteArray before = readIni();
    const QString gridmax = option("gridmax");
    int relabels = 0;
    // Counts the updates of the language bar: none for Cancel, and a single one for OK although
    // three languages change together.
    zq::host::Context().updateLanguageBar = [&relabels] { ++relabels; };
    QImage shot;
    // Cancel comes before OK, while the stored values are still the old ones.
    run(QDialogButtonBox::Cancel, &shot);
    EXPECT_EQ(readIni(), before) << "Cancel stores nothing";
    EXPECT_EQ(option("gridmax"), gridmax);
    EXPECT_EQ(relabels, 0);
    EXPECT_TRUE(shot.save(ShotDir() + QStringLiteral("records-defaults-page.png")));

    run(QDialogButtonBox::Ok, nullptr);
    EXPECT_EQ(option("gridmax"), QStringLiteral("77"));
    for (const char* name : {"deflang1", "deflang2", "deflang3"})
        EXPECT_EQ(option(name), QStringLiteral("1000001123")) << name;
    // Stored as the RID text, "100081013" for Austria, and not as the list index.
    EXPECT_EQ(option("defcountry"), RidOf(Country2));
    EXPECT_EQ(relabels, 1);
    CIniFile ini(GuiIni());
    QString stored;
    // Read from the file itself, to show that the value was written and not just kept in memory.
    EXPECT_TRUE(ini.GetString(QStringLiteral("gridmax"), stored, QStringLiteral("DYNOPTIONS")));
    EXPECT_EQ(stored, QStringLiteral("77"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();

    // The "General" page: a colour chosen is stored by OK only. The samples
    // show black text on the colour in force (light when none is stored).
    const int colour = zq::host::Services()->GetOptionInt(u"langdiffcolor_bkg");
    // Cancel has to come first: once OK has stored the new colour, a cancelled choice of the same
    // colour could not be told from a stored one.
    for (const auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        SCOPED_TRACE(button == QDialogButtonBox::Ok ? "OK" : "Cancel");
        // Black is 0, so starting with 1 makes the check fail if the sample button is not found.
        zq::win::COLORREF sampleText = 1, sampleFill = 1;
        zq::test::whenModal([button, &sampleText, &sampleFill](QDialog* sheet) {
            QWidget* general = sheet->findChild<QTabWidget*>()->widget(0);
            if (auto* sample = qobject_cast<CColorButton*>(zq::win::dlgItem(general, 1770))) {
                sampleText = sample->TextColour();
                sampleFill = sample->FillColour();
            }
            // The colour dialog opens on top of the sheet. Its handler is arranged from within the
            // sheet's handler, before the click that opens it, because that click blocks until the
            // colour is chosen.
            zq::test::whenModal([](QDialog* colours) {
                qobject_cast<QColorDialog*>(colours)->setCurrentColor(QColor(10, 20, 30));
                colours->accept();
            });
            qobject_cast<QAbstractButton*>(zq::win::dlgItem(general, 1769))->click();
            sheet->findChild<QDialogButtonBox*>()->button(button)->click();
        });
        zq::host::Reg().preferences.ShowSheet(m_desk->MainFrame());
        // A COLORREF holds blue, green and red from the high byte to the low one: 30, 20 and 10
        // are 1E, 14 and 0A, giving 0x001E140A.
        EXPECT_EQ(zq::host::Services()->GetOptionInt(u"langdiffcolor_bkg"),
                  button == QDialogButtonBox::Ok ? 0x001E140A : colour);
        EXPECT_EQ(sampleText, 0u);
        EXPECT_EQ(sampleFill, static_cast<zq::win::COLORREF>(zq::host::Services()->GetOptionInt(u"noaccesscolor_bkg")));
    }
}

// The record window with its menus, as the user sees it.
TEST_F(AppRecordsTest, Screenshots)
{
    Start();
    // The colours a user would have chosen on the "General" page.
    zq::host::Reg().options.Set(QStringLiteral("langdiffcolor_bkg"), 0x00C0FFFF);
    // Both options are set before the window is opened, so that it is drawn with them from the
    // start.
    zq::host::Reg().options.Set(QStringLiteral("noaccesscolor_bkg"), 0x00C0C0FF);
    CRecordSplitFrame* record = OpenRecord(Product);
    ASSERT_NE(record, nullptr) << Diagnose();
    record->resize(760, 520);
    if (!record->LowerFolder())
        record->RouteCommand(zq::frames::CmdChildWindow);
    record->show();
    // The form is the active view: the record's commands are offered.
    record->SetActiveView(record->findChild<CRecordFormView*>(), true);
    record->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Printers and plotters"));
    // Marks the form as changed, so that the saving commands are enabled in the picture, as in the
    // test of the keys.
    record->findChild<CRecordFormView*>()->SetModified(1, true, false);
    ASSERT_TRUE(zq::test::WaitForLayout(record));
    // Menus are windows of their own and would not be part of this picture, so they are grabbed
    // separately and painted onto it.
    QImage shot = record->grab().toImage();
    QPainter painter(&shot);
    QMenuBar* bar = record->menuBar();
    const QList<QAction*> menus = bar->actions();
    // The "&Record" menu opened under its title, the "&View" menu beside it.
    int x = 0;
    for (int i = 0; i < 2 && i < menus.size(); ++i) {
        QMenu* menu = menus[i]->menu();
        const QRect title = bar->actionGeometry(menus[i]);
        // Gives the menu the chance to bring its entries up to date, as a real opening would,
        // without popping it up; its size is then fitted to the entries.
        emit menu->aboutToShow();
        menu->adjustSize();
        // Each menu starts under its title, but not before `x`, the right edge of the previous
        // menu plus 8 pixels. If the first is wider than its title, the second moves right and
        // covers nothing.
        const QPoint at(std::max(x, title.left()), bar->geometry().bottom());
        painter.drawPixmap(at, menu->grab());
        x = at.x() + menu->width() + 8;
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    EXPECT_TRUE(shot.save(ShotDir() + QStringLiteral("records-window.png")));
}

} // namespace
