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

#include "host/HostContext.h"
#include "host/app/CMainFrame.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "modules/mail/MailSession.h"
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

constexpr int ImportSelection = 35501, NoteManager = 37501, Position = 10100, NoteGrid = 10001;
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

} // namespace
