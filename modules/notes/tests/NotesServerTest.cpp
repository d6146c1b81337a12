// Two clients on the server: a note that another client deletes leaves the
// note manager's list at the next notice the host's watchdog brings; a note
// form with unsaved edits whose note another client changed asks before it
// saves (reload, overwrite or back to editing), and refuses unattended; a
// saved note reaches the other windows once and does not come back to its
// saver from the journal.
#include "NotesTestSupport.h"

#include "core/AppMessageBox.h"
#include "core/Unattended.h"
#include "host/views/CRecordNotifier.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#include "platform/qtlayer/ControlIds.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::notestest;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// Another window of the program: keeps every record-change notice it hears.
class NoticeLog : public QWidget, public zq::win::MsgTarget
{
public:
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM) override
    {
        if (msg == zq::win::WM_RECORD_CHANGED) {
            const auto* change = reinterpret_cast<const s_RecordChange*>(wParam);
            notices.emplace_back(change->registration.ID, change->local);
        }
        return 0;
    }
    bool Heard(std::int64_t rID) const
    {
        for (const auto& n : notices)
            if (n.first == rID)
                return true;
        return false;
    }
    std::vector<std::pair<std::int64_t, int>> notices;  // rID, local
};

// The record window of a note, its form and the form's subject field.
struct NoteWindow {
    QWidget* window = nullptr;
    CRecordFormView* form = nullptr;
    QLineEdit* subject = nullptr;
};
constexpr int SubjectField = 11036;

void OpenNoteForm(ModuleTestHost& host, const s_Note& note, NoteWindow& out)
{
    out.window = host.OpenRecord(note.REG_ID);
    ASSERT_NE(out.window, nullptr);
    ASSERT_TRUE(zq::test::WaitFor([&] {
        out.form = out.window->findChild<CRecordFormView*>(QStringLiteral("noteForm"));
        return out.form && out.form->isVisible();
    }));
    out.subject = qobject_cast<QLineEdit*>(zq::win::dlgItem(out.form, SubjectField));
    ASSERT_NE(out.subject, nullptr);
}

TEST(NotesServer, ANoteDeletedByAnotherClientLeavesTheList)
{
    ZQ_REQUIRE_SERVER();
    ModuleHostOptions o = NotesHost(ModuleHostOptions::Database::Server);
    o.watchdog = true;
    ModuleTestHost host(o);
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    const s_Note kept = AddNote(host, {1, "kept", "", 0, CTimestamp(), ""});
    const s_Note gone = AddNote(host, {1, "gone", "", 0, CTimestamp(), ""});
    const QVariant limit(100);
    host.Services()->SetOption(u"gridmax", &limit);
    CItemFormView* view = ViewIn(host.OpenView(NoteManager));
    ASSERT_NE(view, nullptr);
    CExtGrid* grid = GridOf(view);
    qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016))->click();
    ASSERT_EQ(grid->Data().RowCount(), 2);

    {
        // Another client removes the note as the record operations do: its
        // links, its row and its registration.
        auto other = host.Scratch().attach();
        const std::string rID = std::to_string(gone.REG_ID);
        other.execute("DELETE FROM OBJECT_RELATION2 WHERE REG_ID = " + rID + " OR LINK_REG_ID = " + rID);
        other.execute("DELETE FROM NOTE WHERE ID = " + std::to_string(gone.ID));
        other.execute("DELETE FROM REGISTRATION WHERE ID = " + rID);
    }
    EXPECT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == 1; }, 20000));
    EXPECT_EQ(grid->Data().FindRowByRegID(gone.REG_ID), -1);
    EXPECT_GE(grid->Data().FindRowByRegID(kept.REG_ID), 0);
}

TEST(NotesServer, AFormAsksBeforeItSavesOverAnotherClientsChange)
{
    ZQ_REQUIRE_SERVER();
    ModuleTestHost host(NotesHost(ModuleHostOptions::Database::Server));
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();

    struct Case {
        const char* what;
        int answer;        // 0: unattended
        const char* stored;
        const char* shown;
        bool modified;
    };
    const Case cases[] = {
        {"back to editing", IDCANCEL, "theirs", "mine", true},
        {"reload", IDYES, "theirs", "theirs", false},
        {"overwrite", IDNO, "mine", "mine", false},
        {"unattended", 0, "theirs", "mine", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const s_Note note = AddNote(host, {1, "plain", "text", 0, CTimestamp(), ""});
        NoteWindow w;
        ASSERT_NO_FATAL_FAILURE(OpenNoteForm(host, note, w));
        QWidget* window = w.window;
        CRecordFormView* form = w.form;
        QLineEdit* subject = w.subject;
        subject->setText(QStringLiteral("mine"));
        emit subject->textEdited(subject->text());

        // Another client changes the note while the edit is unsaved.
        host.Scratch().attach().execute("UPDATE NOTE SET SUBJECT = 'theirs' WHERE ID = " + std::to_string(note.ID));

        host.Answers().Clear();
        host.Answers().SetAnswer(c.answer ? c.answer : IDOK);
        if (!c.answer)
            zq::SetProcessAnswer(IDOK);  // as ZQDESK_ANSWER does
        form->onCommand(zq::frames::CmdSave);
        zq::SetProcessAnswer(0);

        const std::string said = host.Answers().LastText().toStdString();
        if (c.answer) {
            EXPECT_NE(said.find("This record was changed by SYSDBA at "), std::string::npos) << said;
            EXPECT_NE(said.find("No: save your changes over it."), std::string::npos) << said;
        } else {
            EXPECT_EQ(host.Answers().Count(), 0) << "nobody is asked: " << said;
            EXPECT_TRUE(host.Logged(QStringLiteral("This record was changed by SYSDBA at ")));
        }
        EXPECT_EQ(Query(host, "SELECT SUBJECT FROM NOTE WHERE ID = " + std::to_string(note.ID)), c.stored);
        EXPECT_EQ(subject->text().toStdString(), c.shown);
        EXPECT_EQ(form->IsModified(), c.modified);
        form->SetModified(0, true, true);
        window->close();
    }
}

TEST(NotesServer, AChangeReachesTheOtherWindowsOnceAndTheSaversOwnDoesNotComeBack)
{
    ZQ_REQUIRE_SERVER();
    ModuleHostOptions o = NotesHost(ModuleHostOptions::Database::Server);
    o.watchdog = true;
    ModuleTestHost host(o);
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    const s_Note note = AddNote(host, {1, "plain", "text", 0, CTimestamp(), ""});
    const s_Note marker = AddNote(host, {1, "marker", "", 0, CTimestamp(), ""});
    NoteWindow w;
    ASSERT_NO_FATAL_FAILURE(OpenNoteForm(host, note, w));
    QWidget* window = w.window;
    CRecordFormView* form = w.form;
    QLineEdit* subject = w.subject;
    NoticeLog other;
    host.Services()->RegisterChangeWindow(&other);
    const std::string id = std::to_string(note.ID);

    struct Case {
        const char* what;
        std::function<void()> change;
        int local;  // the one notice the other window hears of the note
    };
    const Case cases[] = {
        {"saved in this program's record form", [&] {
             subject->setText(QStringLiteral("mine"));
             emit subject->textEdited(subject->text());
             form->onCommand(zq::frames::CmdSave);
         }, 1},
        // As the related-records list does: the link's row, then the notice,
        // with the cache not yet refreshed.
        {"linked and announced by this program", [&] {
             s_ObjectRelation2 link;
             link.REG_ID = note.REG_ID;
             link.LINK_REG_ID = marker.REG_ID;
             link.REL_INDEX = 10301;
             ASSERT_EQ(host.Facade().m_tabObjectRelation2.Add(host.Database(), &link), 0);
             host.NotifyRecordChanged(note.REG_ID);
         }, 1},
        // Two rows of the note in one transaction: one change.
        {"written by another client", [&] {
             host.Scratch().attach().execute("EXECUTE BLOCK AS BEGIN UPDATE NOTE SET SUBJECT = 'theirs' WHERE ID = " + id
                                             + "; UPDATE NOTE SET TEXT = 'their text' WHERE ID = " + id + "; END");
         }, 0},
    };
    int round = 0;
    // The notices of the notes just added come from the watchdog's later
    // passes: a change of the marker heard means every earlier one was, and
    // none of them reaches the first case.
    host.Scratch().attach().execute("UPDATE NOTE SET SUBJECT = 'marker 0' WHERE ID = " + std::to_string(marker.ID));
    ASSERT_TRUE(zq::test::WaitFor(
        [&] { return other.Heard(marker.REG_ID) && zq::host::views::Notifier().PendingCount() == 0; }, 20000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other.notices.clear();
        c.change();
        // Another client's later change of a second note: once it is heard,
        // the watchdog has read the journal past the change of the case.
        host.Scratch().attach().execute("UPDATE NOTE SET SUBJECT = 'marker " + std::to_string(++round)
                                        + "' WHERE ID = " + std::to_string(marker.ID));
        ASSERT_TRUE(zq::test::WaitFor(
            [&] { return other.Heard(marker.REG_ID) && zq::host::views::Notifier().PendingCount() == 0; }, 20000));
        const std::vector<std::pair<std::int64_t, int>> expected {{note.REG_ID, c.local}, {marker.REG_ID, 0}};
        EXPECT_EQ(other.notices, expected);
    }
    EXPECT_EQ(Query(host, "SELECT SUBJECT FROM NOTE WHERE ID = " + id), "theirs");
    form->SetModified(0, true, true);
    window->close();
}

} // namespace
