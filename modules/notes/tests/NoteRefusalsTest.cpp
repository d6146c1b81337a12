// Every write of the notes module on a record the user may not change: the
// note and mail editors' save and owner toggle, the mail text view's save,
// and the Notes pane of an account (new note, linking, removing, dropping,
// the reminder commands),
// each tried on a record that is writable, in the user's group, locked,
// another user's, another group's, marked deleted or gone
// (tests/support/RefusalTable.h).
#include "NotesTestSupport.h"

#include "tests/support/RecordWindows.h"
#include "tests/support/RefusalTable.h"

#include "facade/CDynDatabase.h"
#include "host/views/CDynViewWindows.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "protocol/DynMessageTables.h"
#include "protocol/DynProtocol.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zq::notestest;
using zq::test::RefusalTexts;
using zq::test::WriteAttempt;
using zq::test::WritePath;

constexpr int RelatedNotes = 37516, NewNoteCommand = 37510, CompleteCommand = 37507, AddExisting = 33062;
constexpr int Subject = 11036, OwnerToggle = 10139, MailText = 37520, MailTextBody = 10178;
constexpr std::int64_t Plain = 10301;
// A third user, whose account notes are handed to by the owner toggle.
constexpr std::int64_t Handed = 76050, HandedAccount = 76051;

constexpr RefusalTexts FormSave {"The record is locked. The changes are not saved.",
                                 "You may not change this record. The changes are not saved.",
                                 "The record is marked deleted. The changes are not saved.",
                                 "This record no longer exists !"};
constexpr RefusalTexts OwnerBox {nullptr, "You may not change the owner of this record: access denied",
                                 "Record is marked deleted", "This record no longer exists !"};
constexpr RefusalTexts Shared {"Access denied", "Access denied", "Record is marked deleted",
                               "This record no longer exists !"};
constexpr RefusalTexts Batch {"ERROR: Access denied", "ERROR: Access denied", "ERROR: Record is marked deleted",
                              "ERROR: Record no longer exists"};
constexpr RefusalTexts Removal {"Access denied: the record", "Access denied: the record", "Record is marked deleted",
                                "no longer exists"};
constexpr RefusalTexts Reminders {"You may not change these notes", "You may not change these notes",
                                  "You may not change these notes", "You may not change these notes"};

zq::test::ModuleHostOptions Options()
{
    zq::test::ModuleHostOptions o;
    o.modules = {QStringLiteral("zqContacts"), QStringLiteral("zqMemo")};
    o.seed = [](zq::fb::FbSession& s) {
        zq::test::SeedStranger(s);
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, "
                  "OWNERG, UMASK, \"TYPE\") SELECT " + std::to_string(HandedAccount) + ", '"
                  + PersonAccountRid(HandedAccount) + "', 'ACCOUNT', 1021, DB_ID, 2, 104, (SELECT MIN(ID) FROM AUSER), "
                  "0, 1, 0 FROM ABASE WHERE ID = 1010");
        s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(PersonAccountID(HandedAccount))
                  + ", " + std::to_string(HandedAccount) + ", 'Hanna Handed')");
        s.execute("INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK, ACCOUNT_RID) SELECT "
                  + std::to_string(Handed) + ", 0, 'HANNA', 'third user', 0, DB_ID, 1, '"
                  + PersonAccountRid(HandedAccount) + "' FROM ABASE WHERE ID = 1010");
    };
    return o;
}

class NoteRefusals : public ::testing::Test
{
protected:
    NoteRefusals() : host(Options()) {}
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // The mail text view, which the edition does not ask for, asked for
        // and placed beside the mail editor as an edition would.
        host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, MailText));
        const s_DynViewPlace place {NoteTable, 2, MailText};
        host.Services()->AddViewPlace(&place);
    }

    std::int64_t NewAccount()
    {
        const std::int64_t rID = ++next;
        AddPersonAccount(host, rID, "Account " + std::to_string(rID));
        return rID;
    }
    s_Note NewNote(int kind = 1, std::int64_t responsible = 0)
    {
        s_Note note = AddNote(host, {kind, QStringLiteral("note"), QStringLiteral("text"), 2, CTimestamp(2024, 3, 2),
                                     QString()});
        if (responsible) {
            note.REMIND_RESPONSIBLE = responsible;
            EXPECT_EQ(host.Table<CDAOTabNote>(NoteTable)->Add(host.Database(), &note, 1021, kind), 0);
            UpdateCacheNow(host.Facade());
        }
        return note;
    }
    void Link(std::int64_t note, std::int64_t to)
    {
        s_ObjectRelation2 link;
        link.REG_ID = note;
        link.LINK_REG_ID = to;
        link.REL_INDEX = Plain;
        EXPECT_EQ(host.Facade().m_tabObjectRelation2.Add(host.Database(), &link), 0);
        UpdateCacheNow(host.Facade());
    }
    CRecordFormView* OpenForm(std::int64_t rID, const char* name)
    {
        return zq::test::OpenRecordView<CRecordFormView>(host, rID, QString::fromLatin1(name));
    }
    CItemFormView* OpenPane(std::int64_t account)
    {
        pane = zq::test::OpenRecordView<CItemFormView>(host, account, QStringLiteral("relatedNotes"), RelatedNotes);
        grid = pane ? GridOf(pane) : nullptr;
        return grid ? pane : nullptr;
    }
    // The pane of an account with a note linked to it, the note selected.
    std::pair<std::int64_t, std::int64_t> PaneWithNote()
    {
        const std::int64_t account = NewAccount();
        const s_Note note = NewNote();
        Link(note.REG_ID, account);
        if (!OpenPane(account) || grid->Data().FindRowByRegID(note.REG_ID) < 0)
            return {0, 0};
        SelectRIDs(*grid, {note.REG_ID});
        return {account, note.REG_ID};
    }
    void Drop(std::int64_t note)
    {
        const QString rid = host.Facade().m_tabRegistration.Get(host.Database(), note).REG_ID;
        auto data = std::make_unique<QMimeData>();
        const auto mime = [](int format) { return zq::win::ClipFormats::mimeType(format); };
        data->setData(mime(zq::grid::DragFormatRid()), zq::grid::BuildRidBlock({rid}));
        data->setData(mime(zq::grid::DragFormatRidInfo()), zq::grid::BuildRidInfo("", rid, NoteTable, 0, 0, 1, 1));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &enter);
        QDropEvent dropped(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &dropped);
    }
    void CloseWindows()
    {
        host.Answers().SetAnswer(IDNO);  // edits a refusal kept are dropped
        zq::host::views::ViewWindows().CloseAllRecords();
        host.Answers().SetAnswer(IDOK);
        zq::test::Pump(5);
    }

    zq::test::ModuleTestHost host;
    zq::test::RecordDialogAnswers dialogs;
    CItemFormView* pane = nullptr;
    CExtGrid* grid = nullptr;
    std::int64_t next = 7600000;
};

TEST_F(NoteRefusals, EveryWriteRefusesARecordTheUserMayNotChange)
{
    CRecordFormView* form = nullptr;
    const auto editAndSave = [&](int kind, const char* name) {
        const s_Note note = NewNote(kind);
        form = OpenForm(note.REG_ID, name);
        auto* subject = form ? qobject_cast<QLineEdit*>(zq::win::dlgItem(form, Subject)) : nullptr;
        if (subject)
            QTest::keyClicks(subject, QStringLiteral(" changed"));
        if (!form || !form->IsModified())
            return WriteAttempt {};
        return WriteAttempt {note.REG_ID, [&] { form->onCommand(zq::frames::CmdSave); }};
    };
    const std::vector<WritePath> paths = {
        {"save the note editor", FormSave, [&] { return editAndSave(1, "noteForm"); }},
        {"save the mail editor", FormSave, [&] { return editAndSave(2, "mailNoteForm"); }},
        {"save the mail text view", Shared,
         [&] {
             const s_Note note = NewNote(2);
             auto* view = zq::test::OpenRecordView<CFrameView>(host, note.REG_ID, QStringLiteral("mailTextView"), MailText);
             auto* text = view ? qobject_cast<QPlainTextEdit*>(zq::win::dlgItem(view, MailTextBody)) : nullptr;
             if (!text)
                 return WriteAttempt {};
             text->setPlainText(QStringLiteral("changed body"));
             return WriteAttempt {note.REG_ID, [view] { view->onCommand(zq::frames::CmdSave); }};
         }},
        {"tick the owner toggle", OwnerBox,
         [&] {
             const s_Note note = NewNote(1, PersonAccountID(HandedAccount));
             form = OpenForm(note.REG_ID, "noteForm");
             auto* toggle = form ? qobject_cast<QCheckBox*>(zq::win::dlgItem(form, OwnerToggle)) : nullptr;
             if (!toggle || !toggle->isEnabled() || toggle->isChecked())
                 return WriteAttempt {};
             return WriteAttempt {note.REG_ID, [toggle] { toggle->click(); }, [&, toggle](const std::string&) {
                                      return toggle->isChecked() || form->IsModified();
                                  }};
         }},
        {"new note for the record (its pane)", Shared,
         [&] {
             const std::int64_t account = NewAccount();
             return WriteAttempt {OpenPane(account) ? account : 0, [&] { Command(pane, NewNoteCommand); }};
         }},
        {"link an existing note (the note)", Shared,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Note note = NewNote();
             dialogs.Choose(note.REG_ID);
             return WriteAttempt {OpenPane(account) ? note.REG_ID : 0, [&] { Command(pane, AddExisting); }};
         }},
        {"link an existing note (the record)", Shared,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Note note = NewNote();
             dialogs.Choose(note.REG_ID);
             return WriteAttempt {OpenPane(account) ? account : 0, [&] { Command(pane, AddExisting); }};
         }},
        {"remove a note from the record (the note)", Batch,
         [&] {
             const auto [account, note] = PaneWithNote();
             return WriteAttempt {note, [&] { Command(pane, zq::frames::CmdDelete); }};
         }},
        {"remove a note from the record (the record)", Removal,
         [&] {
             const auto [account, note] = PaneWithNote();
             return WriteAttempt {note ? account : 0, [&] { Command(pane, zq::frames::CmdDelete); }};
         }},
        {"drop a note on the record's pane", Shared,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Note note = NewNote();
             return WriteAttempt {OpenPane(account) ? account : 0, [&, note] { Drop(note.REG_ID); }};
         }},
        {"complete a note's reminder on the pane", Reminders,
         [&] {
             const auto [account, note] = PaneWithNote();
             return WriteAttempt {note, [&] { Command(pane, CompleteCommand); }};
         }},
    };
    zq::test::RunRefusalTable(host, paths, [&] { CloseWindows(); });
}

} // namespace
