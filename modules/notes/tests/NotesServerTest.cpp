// Two clients on the server: a note that another client deletes leaves the
// note manager's list at the next notice the host's watchdog brings; a note
// form with unsaved edits whose note another client changed asks before it
// saves (reload, overwrite or back to editing), and refuses unattended.
#include "NotesTestSupport.h"

#include "core/AppMessageBox.h"
#include "core/Unattended.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

#include "platform/qtlayer/ControlIds.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::notestest;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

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
    constexpr int SubjectField = 11036;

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
        QWidget* window = host.OpenRecord(note.REG_ID);
        ASSERT_NE(window, nullptr);
        CRecordFormView* form = nullptr;
        ASSERT_TRUE(zq::test::WaitFor([&] {
            form = window->findChild<CRecordFormView*>(QStringLiteral("noteForm"));
            return form && form->isVisible();
        }));
        auto* subject = qobject_cast<QLineEdit*>(zq::win::dlgItem(form, SubjectField));
        ASSERT_NE(subject, nullptr);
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

} // namespace
