// The mail import in the whole program, run in process with its real main
// frame on a scratch database, the modules loaded by the shipped start-up
// script and a Maildir as the mail folder. A user opens the note manager,
// takes "Import selection" from the main menu, picks one message, marks its
// attachment to be stored and presses "&Import": the note, its links and its
// document are in the database and the note manager (the active view) shows
// the note as its current row. A second run ended with "&Cancel" stores
// nothing and leaves no private folder behind.
#include "MailDialogSupport.h"

#include "host/tests/app/AppTestSupport.h"

#include "host/CDynView.h"
#include "host/HostContext.h"
#include "host/app/CMainFrame.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "modules/mail/MailSession.h"
#include "modules/tasks/TaskExports.h"
#include "platform/dynload/ModuleExports.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/grid/CExtGrid.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using namespace zq::mailtest;
using zq::test::WaitFor;
using zq::mailclient::test::TestMaildir;

constexpr int ImportSelection = 35501, ImportLastSent = 35502, NoteManager = 37501, TaskManager = 37027, Position = 10100,
              NoteGrid = 10001;
constexpr std::int64_t Anna = 78101, Bob = 78102, Carl = 78103;
constexpr int WaitMs = 15000;

// A message from Anna to Bob, Carl in copy, with one attachment.
QByteArray OfferMessage(const QString& subject)
{
    return QStringLiteral("From: Anna Sender <anna@example.com>\r\n"
                          "To: Bob To <bob@example.com>\r\n"
                          "Cc: Carl Copy <carl@example.com>\r\n"
                          "Subject: %1\r\n"
                          "Date: Mon, 01 Jan 2024 09:00:00 +0000\r\n"
                          "Message-ID: <%2@example.com>\r\n"
                          "MIME-Version: 1.0\r\n"
                          "Content-Type: multipart/mixed; boundary=\"part\"\r\n"
                          "\r\n"
                          "--part\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n"
                          "\r\n"
                          "The offer is attached.\r\n"
                          "--part\r\n"
                          "Content-Type: text/plain; name=\"plan.txt\"\r\n"
                          "Content-Disposition: attachment; filename=\"plan.txt\"\r\n"
                          "\r\n"
                          "the plan\r\n"
                          "--part--\r\n")
        .arg(subject, QString(subject).replace(u' ', u'-'))
        .toUtf8();
}

// What a view shows as its current record (its answer to WM_VIEW_QUERY): the
// selected rIDs, empty when it shows none or does not answer.
std::vector<std::int64_t> Shown(int viewID)
{
    s_DynViewState state {};
    ZqIDList ids;
    if (zq::host::Services()->QueryView(viewID, &state, &ids) == 0)
        return {};
    return {ids.begin(), ids.end()};
}

// The table a view lists (its answer to WM_VIEW_QUERY), 0 when it names none.
std::int64_t TableOf(int viewID)
{
    s_DynViewState state {};
    ZqIDList ids;
    zq::host::Services()->QueryView(viewID, &state, &ids);
    return state.table;
}

// Every call of the services slot ShowRecordInView while it lives: the rID
// and the view, then the program's own slot.
class ShowRecordCalls
{
public:
    ShowRecordCalls()
    {
        s_DynServices* s = zq::host::Services();
        s_program = s->ShowRecordInView;
        s_calls = &m_calls;
        s->ShowRecordInView = [](std::int64_t rID, int viewID) -> std::intptr_t {
            s_calls->push_back({rID, viewID});
            return s_program(rID, viewID);
        };
    }
    ~ShowRecordCalls()
    {
        zq::host::Services()->ShowRecordInView = s_program;
        s_calls = nullptr;
    }
    ShowRecordCalls(const ShowRecordCalls&) = delete;
    ShowRecordCalls& operator=(const ShowRecordCalls&) = delete;

    const std::vector<std::pair<std::int64_t, int>>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

private:
    std::vector<std::pair<std::int64_t, int>> m_calls;
    inline static std::intptr_t (*s_program)(std::int64_t, int) = nullptr;
    inline static std::vector<std::pair<std::int64_t, int>>* s_calls = nullptr;
};

// The user's answer to the picker: the rows showing the subject, then OK.
void PickInPicker(const QString& subject)
{
    zq::test::whenModal([subject](QDialog* dialog) {
        auto* view = dialog->findChild<QTableView*>(QStringLiteral("messages"));
        ASSERT_NE(view, nullptr) << "the picker";
        ASSERT_TRUE(WaitFor([view] { return view->model()->rowCount() > 0; }, WaitMs));
        const QAbstractItemModel* model = view->model();
        view->clearSelection();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->index(r, c).data().toString() == subject)
                    view->selectRow(r);
        ASSERT_EQ(view->selectionModel()->selectedRows().size(), 1) << subject.toStdString();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }, WaitMs);
}

class MailDesk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::apptest::EnsureDeskApplication("MailDeskTest");
        zq::test::ensureApplication();
        SeedAccounts();
        m_maildir.makeFolder(QString());
        m_maildir.add(QString(), OfferMessage(QStringLiteral("Desk offer")), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000001);
        m_maildir.add(QString(), OfferMessage(QStringLiteral("Desk reply")), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000002);
        // The message sent last, in the sent folder.
        m_maildir.add(QStringLiteral(".Sent"), OfferMessage(QStringLiteral("Desk sent")), TestMaildir::Place::Cur, QStringLiteral("S"),
                      1700000003);
        // The profile's temporary folder, where the commands keep what they read.
        ASSERT_TRUE(QDir().mkpath(m_ws.Profile().tempDir));
        // The modules as the program ships them.
        m_desk = zq::apptest::StartDesk(m_ws, zq::apptest::ProgramDir() + QStringLiteral("autoexec.cmd"), m_logins);
        ASSERT_NE(m_desk, nullptr) << Diagnose();
        ASSERT_TRUE(WaitFor([this] { return m_desk->IsConnected(); }, WaitMs)) << Diagnose();
        UseMailFolder();
        Frame()->showNormal();
        Frame()->resize(1200, 760);
    }

    void TearDown() override
    {
        m_desk.reset();
        zq::test::HandlePending();
    }

    std::string Diagnose() const { return zq::apptest::Diagnose(m_ws, m_answers); }
    CMainFrame* Frame() const { return m_desk->MainFrame(); }
    const s_DynServices* Services() const { return zq::host::Services(); }
    std::vector<std::string> Query(const std::string& sql) const { return m_db.attach().queryColumn(sql); }

    void SeedAccounts()
    {
        auto s = m_db.attach();
        const std::tuple<std::int64_t, const char*, const char*> accounts[] = {
            {Anna, "Anna Account", "anna@example.com"}, {Bob, "Bob Account", "bob@example.com"}, {Carl, "Carl Account", "carl@example.com"}};
        for (const auto& [rID, name, mail] : accounts)
            for (const std::string& sql : AccountInserts(rID, name, "CONTACT_MAIL", mail))
                s.execute(sql);
    }

    // The mail folder in the layout file, where the module's settings are.
    void UseMailFolder()
    {
        QString layout;
        Services()->GetOptionString(&layout, u"guipath");
        ASSERT_FALSE(layout.isEmpty());
        CIniFile ini(layout);
        const QString section = QString::fromUtf16(zq::mail::MailSettingsSection);
        ASSERT_TRUE(ini.WriteString(QString::fromUtf16(zq::mail::MailRootKey), m_maildir.root(), section));
        ASSERT_TRUE(ini.WriteString(QString::fromUtf16(zq::mail::SentFolderKey), QStringLiteral("Sent"), section));
    }

    // The item of the function in the menu bar, as the menus fill when a user
    // opens them one after another.
    QAction* MenuItem(int function)
    {
        std::vector<QMenu*> open {Frame()->findChild<QMenu*>(QStringLiteral("modulesMenu"))};
        while (!open.empty()) {
            QMenu* menu = open.back();
            open.pop_back();
            if (!menu)
                continue;
            emit menu->aboutToShow();
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    open.push_back(a->menu());
                else if (a->data().isValid() && a->data().toInt() == function)
                    return a;
            }
        }
        return nullptr;
    }

    // "Import selection" from the main menu over the picked message; the
    // import dialog it opens.
    QWidget* ImportFromMenu(const QString& subject)
    {
        QAction* item = MenuItem(ImportSelection);
        EXPECT_NE(item, nullptr) << "Import selection in the main menu";
        if (!item)
            return nullptr;
        EXPECT_TRUE(item->isEnabled());
        PickInPicker(subject);
        item->trigger();
        EXPECT_TRUE(WaitFor([] { return ImportDialogs().size() == 1; }, WaitMs)) << Diagnose();
        const std::vector<QWidget*> dialogs = ImportDialogs();
        return dialogs.size() == 1 ? dialogs.front() : nullptr;
    }

    // A task of the user's, stored by the tasks module's export as the diary stores one.
    std::int64_t AddTask(const QString& subject)
    {
        auto* add = zq::dynload::FindFunction<TaskAddFn>(TaskLibrary, TaskAddExport);
        EXPECT_NE(add, nullptr);
        if (!add)
            return 0;
        s_Task task;
        task.SUBJECT = subject;
        CObjectRelation2Array links;
        EXPECT_EQ(add(&task, 2, &links), 1) << Diagnose();
        return task.REG_ID;
    }

    // Two tasks whose rIDs share their low half: one stored now, the other
    // once the database has handed out 2^32 more IDs (the sequence moved on
    // by as many, as a database of long use has it), through the same
    // export, so that it takes the same IDs 2^32 higher. Their rIDs.
    std::pair<std::int64_t, std::int64_t> TasksOfTheSameLowHalf()
    {
        const auto sequence = [this] { return std::stoll(Query("SELECT GEN_ID(\"GLOBAL\", 0) FROM RDB$DATABASE").front()); };
        const std::int64_t before = sequence();
        const std::int64_t low = AddTask(QStringLiteral("Low half"));
        const std::int64_t step = (std::int64_t(1) << 32) - (sequence() - before);
        Query("SELECT GEN_ID(\"GLOBAL\", " + std::to_string(step) + ") FROM RDB$DATABASE");
        return {low, AddTask(QStringLiteral("High half"))};
    }

    // Opens the view and waits until it is the active one.
    bool MakeActive(int viewID)
    {
        if (!Services()->OpenView(viewID))
            return false;
        return WaitFor([this, viewID] { return Services()->GetActiveViewID() == viewID; }, WaitMs);
    }

    // The RID of the note manager's current row.
    std::int64_t CurrentNote(QWidget* manager) const
    {
        CExtGrid* grid = nullptr;
        for (CExtGrid* g : manager->findChildren<CExtGrid*>())
            if (zq::win::ctrlId(g) == NoteGrid)
                grid = g;
        if (!grid || grid->GetCurRow() < 0)
            return 0;
        return grid->Data().GetRow(grid->GetCurRow()).rID;
    }

    void SaveScreenshot(QWidget* dialog)
    {
        dialog->resize(760, 520);
        ASSERT_TRUE(zq::test::WaitForLayout(dialog));
        QImage shot = Frame()->grab().toImage();
        QPainter painter(&shot);
        zq::apptest::PaintFloatingWindow(painter, dialog, QPoint(shot.width() - dialog->width() - 20, shot.height() - dialog->height() - 20));
        painter.end();
        EXPECT_TRUE(shot.save(zq::apptest::ShotDir() + QStringLiteral("mail-desk-import.png")));
    }

    zq::test::ScratchDatabase m_db;
    zq::apptest::Workspace m_ws {m_db};
    zq::MessageAnswerer m_answers {IDOK};
    TestMaildir m_maildir;
    std::unique_ptr<CZqDesk> m_desk;
    int m_logins = 0;
};

TEST_F(MailDesk, ImportFromTheMainMenuStoresTheNoteAndTheNoteManagerShowsIt)
{
    // The note manager in the MDI area is the active view.
    QWidget* manager = Services()->OpenView(NoteManager);
    ASSERT_NE(manager, nullptr) << Diagnose();
    ASSERT_TRUE(WaitFor([&] { return Services()->GetActiveViewID() == NoteManager; }, WaitMs)) << Diagnose();
    auto* mdi = Frame()->findChild<QMdiArea*>(QStringLiteral("mdi"));
    ASSERT_NE(mdi, nullptr);
    ASSERT_NE(mdi->currentSubWindow(), nullptr);
    EXPECT_TRUE(mdi->currentSubWindow()->isAncestorOf(manager) || mdi->currentSubWindow() == manager);

    QWidget* dialog = ImportFromMenu(QStringLiteral("Desk offer"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogText(dialog, Position), QStringLiteral("1 / 1")) << "only the picked message";
    EXPECT_FALSE(MailTempFolders(Services()).isEmpty()) << "the dialog holds what it read";
    ShowTab(dialog, 1);  // the attachments: plan.txt is stored unless skipped
    SaveScreenshot(dialog);
    Press(dialog, IDOK);
    ASSERT_TRUE(WaitFor([] { return ImportDialogs().empty(); }, WaitMs)) << Diagnose();

    const std::vector<std::string> notes = Query("SELECT REG_ID FROM NOTE WHERE SUBJECT = 'Desk offer'");
    ASSERT_EQ(notes.size(), 1u) << Diagnose();
    const std::string note = notes.front();
    EXPECT_EQ(Query("SELECT \"FROM\" FROM NOTE WHERE REG_ID = " + note), std::vector<std::string> {std::to_string(AccountID(Anna))});
    EXPECT_EQ(Query("SELECT LINK_REG_ID FROM OBJECT_RELATION2 WHERE REL_INDEX = 10304 AND REG_ID = " + note + " ORDER BY LINK_REG_ID"),
              (std::vector<std::string> {std::to_string(Bob), std::to_string(Carl)}))
        << "Bob in To, Carl in Cc; the sender only in FROM";
    EXPECT_EQ(Query("SELECT f.NAME || ':' || f.\"SIZE\" || ':' || IIF(f.CRC > '', 'crc', '') FROM JFILE3 f JOIN OBJECT_RELATION2 o "
                    "ON o.LINK_REG_ID = f.REG_ID WHERE o.REL_INDEX = 10301 AND o.REG_ID = " + note),
              std::vector<std::string> {"plan.txt:8:crc"});
    EXPECT_EQ(Query("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Desk reply'"), std::vector<std::string> {"0"});

    // The active view was asked for and shows the note as its current row.
    EXPECT_EQ(Services()->GetActiveViewID(), NoteManager);
    EXPECT_TRUE(WaitFor([&] { return CurrentNote(manager) == std::stoll(note); }, WaitMs))
        << "current " << CurrentNote(manager) << ", stored " << note;
    EXPECT_TRUE(WaitFor([&] { return MailTempFolders(Services()).isEmpty(); }, WaitMs));

    // A second run ended with Cancel stores nothing and leaves no folder.
    dialog = ImportFromMenu(QStringLiteral("Desk reply"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(MailTempFolders(Services()).isEmpty());
    Press(dialog, IDCANCEL);
    ASSERT_TRUE(WaitFor([] { return ImportDialogs().empty(); }, WaitMs)) << Diagnose();
    EXPECT_TRUE(WaitFor([&] { return MailTempFolders(Services()).isEmpty(); }, WaitMs));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Desk reply'"), std::vector<std::string> {"0"});
    EXPECT_EQ(CurrentNote(manager), std::stoll(note));
}

// WM_VIEW_SHOWRECORD has one form for every view: the services slot shows
// a record in each registered view that has a window, with the shipped
// modules loaded: each view shows that record (its current record after the
// call) or nothing (as before), never another one, and the program goes on.
// The rIDs: a task, a task whose rID has its high half set, an account, no
// record, 0, and a number whose high half is set that names no record. The
// task of the high half comes right after the other task, so that a view
// dropping the high half shows a third task instead (the one whose rID is
// that low half), not what it showed before.
TEST_F(MailDesk, ShowRecordInViewOnEveryViewShowsTheRecordOrNothing)
{
    const std::int64_t task = AddTask(QStringLiteral("Call Anna back"));
    ASSERT_GT(task, 0);
    const std::pair<std::int64_t, std::int64_t> halves = TasksOfTheSameLowHalf();
    const std::int64_t low = halves.first, high = halves.second;
    ASSERT_GT(low, 0);
    ASSERT_EQ(high, low + (std::int64_t(1) << 32));
    struct Record {
        const char* what;
        std::int64_t rID;
        std::int64_t table;  // 0: no record
    };
    const Record records[] = {{"a task", task, 35},
                              {"a task whose rID has its high half set", high, 35},
                              {"an account", Anna, 104},
                              {"no record", 987654321, 0},
                              {"zero", 0, 0},
                              {"the high half set", (std::int64_t(1) << 32) + Anna, 0}};
    std::vector<int> views;
    const CDynView& registry = zq::host::Reg().views;
    for (int i = 0; i < registry.GetSize(); ++i)
        if (registry.GetAt(i).viewClass)
            views.push_back(registry.GetAt(i).id);
    ASSERT_GT(views.size(), 20u);
    for (const int view : views) {
        SCOPED_TRACE(view);
        for (const Record& r : records) {
            SCOPED_TRACE(r.what);
            const std::vector<std::int64_t> before = Shown(view);
            Services()->ShowRecordInView(r.rID, view);
            zq::test::HandlePending();
            const std::vector<std::int64_t> after = Shown(view);
            const bool listsIt = r.table != 0 && TableOf(view) == r.table;
            if (listsIt)
                EXPECT_TRUE(after == before || after == std::vector<std::int64_t> {r.rID}) << "shows the record or nothing";
            else
                EXPECT_EQ(after, before) << "nothing to show";
        }
        if (QWidget* window = Services()->GetViewWindow(view))
            window->close();
        zq::test::HandlePending();
    }
    // The task manager shows the task it is given as its current row, also
    // one whose rID has its high half set (not the task of its low half).
    ASSERT_EQ(Services()->ShowRecordInView(task, TaskManager), 1);
    EXPECT_TRUE(WaitFor([task] { return Shown(TaskManager) == std::vector<std::int64_t> {task}; }, WaitMs));
    ASSERT_EQ(Services()->ShowRecordInView(high, TaskManager), 1);
    EXPECT_TRUE(WaitFor([high] { return Shown(TaskManager) == std::vector<std::int64_t> {high}; }, WaitMs))
        << "shown: " << (Shown(TaskManager).empty() ? 0 : Shown(TaskManager).front()) << ", low half " << low;
}

// Mail imported by each import command that stores a note while the task
// manager is the active view: the commands open the note manager first, and
// the import dialog stays open beside the main window, where the user goes
// back to the task manager before pressing "&Import". The stored note is
// shown in the active view, the task manager, which lists no note and goes
// on showing its task; the program goes on.
TEST_F(MailDesk, ImportsWithTheTaskManagerActiveShowTheNoteOrNothing)
{
    const std::int64_t task = AddTask(QStringLiteral("Read the offer"));
    ASSERT_GT(task, 0);
    ASSERT_TRUE(MakeActive(TaskManager)) << Diagnose();
    ASSERT_EQ(Services()->ShowRecordInView(task, TaskManager), 1);
    ASSERT_TRUE(WaitFor([task] { return Shown(TaskManager) == std::vector<std::int64_t> {task}; }, WaitMs));
    ShowRecordCalls calls;
    struct Import {
        const char* what;
        int function;
        QString subject;
        bool picked;  // the picker comes first
    };
    const Import imports[] = {{"Import selection", ImportSelection, QStringLiteral("Desk offer"), true},
                              {"Import last sent message", ImportLastSent, QStringLiteral("Desk sent"), false}};
    for (const Import& import : imports) {
        SCOPED_TRACE(import.what);
        ASSERT_TRUE(MakeActive(TaskManager)) << Diagnose();
        QAction* item = MenuItem(import.function);
        ASSERT_NE(item, nullptr);
        if (import.picked)
            PickInPicker(import.subject);
        item->trigger();
        ASSERT_TRUE(WaitFor([] { return ImportDialogs().size() == 1; }, WaitMs)) << Diagnose();
        ASSERT_TRUE(MakeActive(TaskManager)) << Diagnose();
        calls.Clear();
        Press(ImportDialogs().front(), IDOK);
        ASSERT_TRUE(WaitFor([] { return ImportDialogs().empty(); }, WaitMs)) << Diagnose();
        const std::vector<std::string> notes = Query("SELECT REG_ID FROM NOTE WHERE SUBJECT = '" + import.subject.toStdString() + "'");
        ASSERT_EQ(notes.size(), 1u) << Diagnose();
        const std::int64_t note = std::stoll(notes.front());
        zq::test::HandlePending();
        EXPECT_EQ(calls.Calls(), (std::vector<std::pair<std::int64_t, int>> {{note, TaskManager}})) << "shown in the active view";
        EXPECT_EQ(Shown(TaskManager), std::vector<std::int64_t> {task}) << "the task manager lists no note";
        EXPECT_NE(Services()->GetViewWindow(TaskManager), nullptr);
    }
}

} // namespace
