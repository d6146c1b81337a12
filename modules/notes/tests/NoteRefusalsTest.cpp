// Every write of the notes module on a record the user may not change: the
// note and mail editors' save and owner toggle, the mail text view's save,
// and the Notes pane of an account (new note, linking, removing, dropping,
// the reminder commands),
// each tried on a record that is writable, in the user's group, locked,
// another user's, another group's, marked deleted or gone
// (tests/support/RefusalTable.h). A new note is the user's own, and so are
// its links: the pane files it under a locked or another user's record too.
#include "NotesTestSupport.h"

#include "tests/support/RecordGoneOnce.h"
#include "tests/support/RefusalTable.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "protocol/DynMessageTables.h"
#include "protocol/DynProtocol.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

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

constexpr RefusalTexts Reminders {"You may not change these notes", "You may not change these notes",
                                  "You may not change these notes", "You may not change these notes"};

zq::test::ModuleHostOptions Options()
{
    zq::test::ModuleHostOptions o;
    o.modules = {QStringLiteral("zqContacts"), QStringLiteral("zqMemo")};
    o.seed = [](zq::fb::FbSession& s) {
        zq::test::SeedStranger(s);
        zq::test::SeedHandedUser(s, Handed, HandedAccount);
    };
    return o;
}

class NoteRefusals : public zq::test::RefusalTableTest
{
protected:
    NoteRefusals() : RefusalTableTest(Options(), 7600000) {}
    void SetUp() override
    {
        RefusalTableTest::SetUp();
        if (HasFatalFailure())
            return;
        // The mail text view, which the edition does not ask for, asked for
        // and placed beside the mail editor as an edition would.
        host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, MailText));
        const s_DynViewPlace place {NoteTable, 2, MailText};
        host.Services()->AddViewPlace(&place);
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
    void Link(std::int64_t note, std::int64_t to) { zq::test::LinkRecords(host, note, to, Plain); }
    CRecordFormView* OpenForm(std::int64_t rID, const char* name)
    {
        return zq::test::OpenRecordView<CRecordFormView>(host, rID, QString::fromLatin1(name));
    }
    // The mail note's window on its mail text view.
    CFrameView* OpenMailText(std::int64_t note)
    {
        return zq::test::OpenRecordView<CFrameView>(host, note, QStringLiteral("mailTextView"), MailText);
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
        zq::test::DropRecord(*grid, host.Facade().m_tabRegistration.Get(host.Database(), note).REG_ID, NoteTable);
    }

    CItemFormView* pane = nullptr;
};

TEST_F(NoteRefusals, EveryWriteRefusesARecordTheUserMayNotChange)
{
    const auto editAndSave = [&](int kind, const char* name) {
        const s_Note note = NewNote(kind);
        return zq::test::SaveAttempt(OpenForm(note.REG_ID, name), note.REG_ID, Subject);
    };
    const std::vector<WritePath> paths = {
        {"save the note editor", zq::test::FormSaveRefusals, [&] { return editAndSave(1, "noteForm"); }},
        {"save the mail editor", zq::test::FormSaveRefusals, [&] { return editAndSave(2, "mailNoteForm"); }},
        {"save the mail text view", zq::test::AccessRefusals,
         [&] {
             const s_Note note = NewNote(2);
             CFrameView* view = OpenMailText(note.REG_ID);
             auto* text = view ? qobject_cast<QPlainTextEdit*>(zq::win::dlgItem(view, MailTextBody)) : nullptr;
             if (!text)
                 return WriteAttempt {};
             text->setPlainText(QStringLiteral("changed body"));
             return WriteAttempt {note.REG_ID, [view] { view->onCommand(zq::frames::CmdSave); }};
         }},
        {"tick the owner toggle", zq::test::OwnerBoxRefusals,
         [&] {
             const s_Note note = NewNote(1, PersonAccountID(HandedAccount));
             return zq::test::OwnerBoxAttempt(OpenForm(note.REG_ID, "noteForm"), note.REG_ID, OwnerToggle);
         }},
        {"new note for the record (its pane)", zq::test::NewLinkedRefusals,
         [&] {
             const std::int64_t account = NewAccount();
             return WriteAttempt {OpenPane(account) ? account : 0, [&] { Command(pane, NewNoteCommand); }};
         }},
        {"link an existing note (the note)", zq::test::AccessRefusals,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Note note = NewNote();
             dialogs.Choose(note.REG_ID);
             return WriteAttempt {OpenPane(account) ? note.REG_ID : 0, [&] { Command(pane, AddExisting); }};
         }},
        {"link an existing note (the record)", zq::test::AccessRefusals,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Note note = NewNote();
             dialogs.Choose(note.REG_ID);
             return WriteAttempt {OpenPane(account) ? account : 0, [&] { Command(pane, AddExisting); }};
         }},
        {"remove a note from the record (the note)", zq::test::BatchRefusals,
         [&] {
             const auto [account, note] = PaneWithNote();
             return WriteAttempt {note, [&] { Command(pane, zq::frames::CmdDelete); }};
         }},
        {"remove a note from the record (the record)", zq::test::RemovalRefusals,
         [&] {
             const auto [account, note] = PaneWithNote();
             return WriteAttempt {note ? account : 0, [&] { Command(pane, zq::frames::CmdDelete); }};
         }},
        {"drop a note on the record's pane", zq::test::AccessRefusals,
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
    zq::test::RunRefusalTable(host, paths, [&] { zq::test::CloseRecordWindows(host); });
}

// A mail note a colleague removes, met by its window's mail text view: its
// Refresh says it is gone once, and the window, told of the removal later,
// says nothing more.
TEST_F(NoteRefusals, TheMailTextViewSaysARemovedNoteIsGoneOnce)
{
    const std::vector<zq::test::GoneCommand> commands = {
        {"refresh the mail text view",
         [&] {
             const s_Note note = NewNote(2);
             CFrameView* view = OpenMailText(note.REG_ID);
             return WriteAttempt {view ? note.REG_ID : 0, [view] { view->onCommand(zq::frames::CmdRefresh); }};
         }},
    };
    zq::test::RunGoneOnceTable(host, commands, [&] { zq::test::CloseRecordWindows(host); });
}

} // namespace
