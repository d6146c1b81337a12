// The record form base in a record window: its command table through the
// host's services, the save protocol and the close question, a record that
// is gone, and the window's keys that stay with the form or a cell editor.
#include "FrameTestSupport.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/FrameIds.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace zq::frametest;
using namespace zq::frames;

// A form that saves as the test tells it: a save that works clears the flags.
class SampleForm : public CRecordFormView {
    Q_OBJECT
public:
    // AddView hands over only the meta-object, and QMetaObject::newInstance can reach a
    // constructor only when it is marked Q_INVOKABLE.
    Q_INVOKABLE explicit SampleForm(QWidget* parent = nullptr) : CRecordFormView(parent) {}
    void Reload() override
    {
        CRecordFormView::Reload();
        // The first argument is the new value; the other two choose the flags it is written to,
        // the record's and then the registration's. A reload therefore clears the record flag here
        // and leaves the registration flag to the base class.
        SetModified(0, true, false);
        ++reloads;
    }
    void Save() override
    {
        // Counted before the outcome is known, so a failed attempt counts too: the "yes: save
        // failed" case expects 1.
        ++saves;
        // Save returns nothing, so the flags carry the result. Left set, they make CmdSave return
        // false and QueryClose refuse.
        if (saveWorks)
            SetModified(0, true, true);
    }
    bool saveWorks = true;
    int saves = 0;
    int reloads = 0;
};

namespace {

enum : int { ViewSample = 601 };

class RecordFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zq::test::ensureApplication();
        scope = std::make_unique<FrameTestScope>();
        // The view has to be registered before Open builds a frame that names ViewSample.
        Host().AddView(ViewSample, QStringLiteral("Sample"), &SampleForm::staticMetaObject);
    }
    void TearDown() override
    {
        // The pointer is null when no form was opened or its window is already destroyed.
        // Otherwise both flags are cleared, so the frame is torn down with an unmodified form.
        if (form)
            form->SetModified(0, true, true);
        // The window goes before the scope it was opened in.
        frame.reset();
        scope.reset();
    }
    void Open(std::int64_t rID)
    {
        // On a repeated call the new frame is constructed first and the assignment then destroys
        // the old one, which also nulls the form pointer until findChild sets it again.
        frame = std::make_unique<CRecordSplitFrame>(rID);
        frame->SetViews({ViewSample}, {});
        ASSERT_TRUE(frame->Create());
        form = frame->findChild<SampleForm*>();
        ASSERT_NE(form, nullptr);
        // Opening may leave calls and messages behind; dropping both lets a test see only what its
        // own command causes.
        Host().calls.clear();
        answers.Clear();
    }

    std::unique_ptr<FrameTestScope> scope;
    std::unique_ptr<CRecordSplitFrame> frame;
    QPointer<SampleForm> form;
    zq::MessageAnswerer answers {IDOK};
};

TEST_F(RecordFormTest, CommandsGoToTheHostWithTheFormsRecord)
{
    // Holds the slots expected in call order; an empty message means that no box may appear.
    struct Case {
        const char* what;
        zq::win::UINT id;
        bool modified;
        std::vector<std::string> calls;
        QString message;
    };
    // Delete and default language stop at the message when the record has changes, without
    // reaching the host, while shares goes through even then.
    const std::vector<Case> cases = {
        {"delete", CmdDelete, false, {"RID_DeleteRel", "NotifyRecordsChanged"}, QString()},
        {"delete with changes", CmdDelete, true, {}, QStringLiteral("Save record first")},
        {"default language", CmdSetLanguage, false, {"RID_SetLang", "NotifyRecordsChanged"}, QString()},
        {"default language with changes", CmdSetLanguage, true, {}, QStringLiteral("Save record first")},
        {"shares", CmdShares, true, {"ShowShares"}, QString()},
        {"translations", CmdTranslations, false, {"ShowTranslations"}, QString()},
        {"lock", CmdLock, false, {"RID_Lock", "NotifyRecordsChanged"}, QString()},
        {"permissions", CmdChangeOwner, false, {"SelectPermissions"}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Alpha);
        form->SetModified(c.modified ? 1 : 0, true, false);
        EXPECT_TRUE(form->onCommand(c.id));
        std::vector<std::string> calls;
        for (const SlotCall& call : Host().calls) {
            calls.push_back(call.slot);
            // Some calls carry no record list; those that do must name just the open record.
            if (!call.rIDs.empty()) {
                EXPECT_EQ(call.rIDs, std::vector<std::int64_t>{Alpha}) << call.slot;
            }
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(answers.LastText(), c.message);
    }
    // Details stands apart from the table because its record arrives in the call's current field,
    // not in the rIDs list.
    Open(Alpha);
    EXPECT_TRUE(form->onCommand(CmdDetails));
    ASSERT_EQ(Host().calls.size(), 1u);
    EXPECT_EQ(Host().calls[0].current, Alpha);
}

TEST_F(RecordFormTest, LockLocksAWritableRecordAndPermissionsWaitForTheSave)
{
    Open(Alpha);  // UMASK 1: writable
    form->onCommand(CmdLock);
    ASSERT_FALSE(Host().calls.empty());
    // For the lock call, current holds the lock state to set, not a record ID.
    EXPECT_EQ(Host().calls[0].current, 1) << "lock";
    zq::win::CmdState state;
    ASSERT_TRUE(form->onCommandState(CmdLock, state));
    EXPECT_FALSE(state.checked) << "the user may change the record";

    struct Case { std::int64_t group; bool changed; };
    // Group 0 leaves the registration untouched. Group 55 lands in OWNERG and raises the
    // registration flag, so the change stays in the form until a save.
    for (const Case& c : {Case{0, false}, Case{55, true}}) {
        Open(Alpha);
        Host().permissionsGroup = c.group;
        form->onCommand(CmdChangeOwner);
        EXPECT_EQ(form->IsRegistrationModified(), c.changed);
        EXPECT_EQ(form->Registration().OWNERG, c.changed ? c.group : 0);
    }
    Host().permissionsGroup = 0;
}

TEST_F(RecordFormTest, DeleteClosesTheWindowOnlyWhenTheRecordWentAway)
{
    for (const bool takes : {false, true}) {
        SCOPED_TRACE(takes);
        Open(Alpha);
        // A window that was never shown also reports itself as not visible, so without this the
        // second round would pass even if nothing closed.
        frame->show();
        const QPointer<CRecordSplitFrame> window(frame.get());
        Host().deleteTakes = takes;
        form->onCommand(CmdDelete);
        zq::test::HandlePending();  // a close the form asked for
        EXPECT_EQ(frame->isVisible(), !takes);
    }
    Host().deleteTakes = true;
}

TEST_F(RecordFormTest, SaveAndCloseFollowTheFlags)
{
    Open(Alpha);
    zq::win::CmdState state;
    form->onCommandState(CmdSave, state);
    EXPECT_FALSE(state.enabled) << "nothing to save";
    form->onCommandState(CmdSaveClose, state);
    EXPECT_FALSE(state.enabled);
    form->SetModified(1, true, false);
    form->onCommandState(CmdSave, state);
    EXPECT_TRUE(state.enabled);

    // Opening may already have reloaded the form, so the count is compared with this baseline:
    // unchanged after a failed save, one higher after a good one.
    const int reloads = form->reloads;
    form->saveWorks = false;
    EXPECT_FALSE(form->onCommand(CmdSave)) << "a failed save is not handled";
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(form->reloads, reloads);
    form->saveWorks = true;
    EXPECT_TRUE(form->onCommand(CmdSave));
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(form->reloads, reloads + 1);

    // Reload with changes asks first; Cancel keeps them.
    form->SetModified(1, true, false);
    answers.SetAnswer(IDCANCEL);
    EXPECT_FALSE(form->onCommand(CmdRefresh));
    EXPECT_EQ(answers.LastText(), QStringLiteral("Changes will be lost. Do you want to continue ?"));
    EXPECT_TRUE(form->IsModified());
    // The same command now goes ahead, and SampleForm's Reload clears the record flag.
    answers.SetAnswer(IDOK);
    EXPECT_TRUE(form->onCommand(CmdRefresh));
    EXPECT_FALSE(form->IsModified());
}

TEST_F(RecordFormTest, TheCloseQuestion)
{
    struct Case {
        const char* what;
        bool modified;
        int answer;
        bool saveWorks;
        CloseAnswer expected;
        bool asked;
        int saves;
    };
    const Case cases[] = {
        {"no changes", false, IDOK, true, CloseAnswer::Allow, false, 0},
        {"cancel", true, IDCANCEL, true, CloseAnswer::Refuse, true, 0},
        {"no: dropped", true, IDNO, true, CloseAnswer::Allow, true, 0},
        {"yes: saved", true, IDYES, true, CloseAnswer::Allow, true, 1},
        {"yes: save failed", true, IDYES, false, CloseAnswer::Refuse, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Alpha);
        // Only the registration flag is touched here, the record flag staying as Open left it.
        form->SetModified(c.modified ? 1 : 0, false, true);  // a changed registration counts too
        form->saveWorks = c.saveWorks;
        answers.SetAnswer(c.answer);
        EXPECT_EQ(form->QueryClose(), c.expected);
        EXPECT_EQ(answers.LastText(), c.asked ? QStringLiteral("Do you want to save changes ?") : QString());
        // Each round opens a new form, so the count starts at 0 and shows the saves of this one
        // question.
        EXPECT_EQ(form->saves, c.saves);
        // Holds for "no: dropped" as well: the flags are cleared although Save never ran.
        if (c.expected == CloseAnswer::Allow) {
            EXPECT_FALSE(form->IsModified()) << "asking again lets the window go";
        }
    }
    answers.SetAnswer(IDOK);
}

TEST_F(RecordFormTest, ARecordThatIsGoneIsNotShown)
{
    // The row stays in the table; changing its TYPE from 0 to 1 is enough for the window to treat
    // the record as gone.
    Execute("UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + std::to_string(Beta));
    // Built by hand because Open asserts that Create succeeds.
    CRecordSplitFrame window(Beta);
    window.SetViews({ViewSample}, {});
    EXPECT_FALSE(window.Create());
    EXPECT_EQ(answers.LastText(), QStringLiteral("This record no longer exists !"));
    EXPECT_EQ(window.findChild<SampleForm*>(), nullptr);
    // Puts the row back, so that Beta can be opened again from this database.
    Execute("UPDATE REGISTRATION SET \"TYPE\" = 0 WHERE ID = " + std::to_string(Beta));
}

} // namespace

#include "RecordFormTest.moc"
