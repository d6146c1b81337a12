// An occurrence's own task (an override, made as opening an occurrence makes
// it) deleted from the task manager, from the recurrent task's Subtasks page
// and from its own window, the recurrent task being the user's, a
// colleague's in a group they share, or one the user may not change. Where
// the deletion goes through, the occurrence is a plain occurrence of its rule
// again: Open on the Subtasks page gives it a new task of its own, which
// opens, and Complete completes that task. Where the user may not change the
// recurrent task, the deletion is refused naming the recurrent task, and the
// occurrence keeps its task, which Open opens and Complete completes. No
// occurrence ever names a task that is gone. Removed from the recurrent
// task instead (Remove from destination), the task stays; a recurrent task
// the user may not change keeps it, and the refusal names it. The longest
// refusal (a colleague's subtask of a colleague's recurrent task) is read
// whole in the deletion's window.
#include "TaskTestSupport.h"

#include "tests/support/LabelText.h"
#include "tests/support/PendingDriver.h"
#include "tests/support/RecordRefusals.h"
#include "tests/support/RecordWindows.h"
#include "tests/support/RefusalTable.h"

#include "core/db/TransactionScope.h"
#include "host/HostContext.h"
#include "host/recordops/CConfirmDeleteDlg.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/DialogRunner.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using namespace zq::tasks::test;
using zq::test::RecordCase;

namespace {

constexpr int SubtasksPage = 37028, TaskManager = 37027;
constexpr int CmdComplete = 37026;
constexpr int OcRecDate = 8;
const QString Day = QStringLiteral("02.03.2026");

// The recurrent task's case and the subtask's, and why the recurrent task
// may not change (null: the deletion or removal goes through).
struct RuleCase {
    RecordCase rule;
    const char* refusal;
    RecordCase subtask = RecordCase::Writable;
};

class OverrideDeletion : public TaskHost
{
protected:
    void Seed(zq::fb::FbSession& s) override { zq::test::SeedStranger(s); }
    void SetUp() override
    {
        TaskHost::SetUp();
        const QVariant rows(100);
        Host().Services()->SetOption(u"gridmax", &rows);
        // "Confirm deletion" removes the records from the database.
        zq::ui::SetDialogRunner([](QDialog& dialog) {
            auto* confirm = qobject_cast<CConfirmDeleteDlg*>(&dialog);
            if (!confirm)
                return int(QDialog::Rejected);
            confirm->choice = 1;
            confirm->complete->setChecked(true);
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        zq::ui::SetDialogRunner(nullptr);
        TaskHost::TearDown();
    }

    // A daily rule from 1 to 5 March and the task of its occurrence on 2
    // March, made as opening the occurrence makes it.
    std::pair<s_Task, s_Task> RuleWithOverride(const QString& subject)
    {
        const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 1, 9, 0), CTimestamp(2026, 3, 5), subject);
        s_Task made = rule;
        made.DATE = CTimestamp(2026, 3, 2, 9, 0);
        {
            zq::db::TransactionScope transaction(Db());
            Tasks()->GenerateSubtask(Db(), rule, &made, 1021, {});
            transaction.Commit();
        }
        UpdateCacheNow(Facade());
        return {rule, made};
    }

    // The task of the rule's occurrence on 2 March (TASK_RECURRENCE), 0 when none.
    std::int64_t OccurrenceTask(const s_Task& rule)
    {
        return Count(QStringLiteral("SELECT COALESCE(MAX(TASK_OVERRIDE), 0) FROM TASK_RECURRENCE WHERE TASK = %1 "
                                    "AND \"DATE\" = '2026-03-02 09:00:00'")
                         .arg(rule.ID));
    }
    std::string RidText(std::int64_t rID)
    {
        return Host().Scratch().attach().queryValue("SELECT TRIM(REG_ID) FROM REGISTRATION WHERE ID = "
                                                    + std::to_string(rID));
    }
    std::int64_t Exists(std::int64_t taskID)
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM TASK WHERE ID = %1").arg(taskID));
    }

    CFrameView* Subtasks(const s_Task& rule)
    {
        page = zq::test::OpenRecordView<CFrameView>(Host(), rule.REG_ID, QStringLiteral("recChildView"), SubtasksPage);
        grid = page ? qobject_cast<CExtGrid*>(zq::win::dlgItem(page, 10000)) : nullptr;
        return grid ? page : nullptr;
    }
    // The Subtasks page of the rule with the occurrence of 2 March current.
    CFrameView* SubtasksAtTheDay(const s_Task& rule)
    {
        if (!Subtasks(rule))
            return nullptr;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            if (grid->TextMatrix(r + 1, grid->Column(OcRecDate).position + 1) == Day) {
                grid->SetCurRow(r);
                return page;
            }
        return nullptr;
    }
    // Closes the record windows and the task manager.
    void CloseWindows()
    {
        const int open = zq::host::Reg().views.FindOpenView(TaskManager);
        QWidget* manager = open >= 0 ? zq::host::Reg().views.GetAt(open).hWnd : nullptr;
        zq::test::CloseRecordWindows(Host(), {&manager});
        page = nullptr;
        grid = nullptr;
    }

    CFrameView* page = nullptr;
    CExtGrid* grid = nullptr;
};

TEST_F(OverrideDeletion, TheOccurrenceOfADeletedTaskIsAPlainOccurrenceAgain)
{
    struct Way {
        const char* name;
        // Deletes the override as the user does; false when it could not be tried.
        std::function<bool(const s_Task& rule, const s_Task& override)> remove;
    };
    const Way ways[] = {
        {"in the task manager",
         [&](const s_Task&, const s_Task& override) {
             CItemFormView* manager = ManagerWith(Host(), override);
             return manager && manager->onCommand(zq::frames::CmdDelete);
         }},
        {"on the recurrent task's Subtasks page",
         [&](const s_Task& rule, const s_Task&) {
             return SubtasksAtTheDay(rule) && page->onCommand(zq::frames::CmdDelete);
         }},
        {"in its own window",
         [&](const s_Task&, const s_Task& override) {
             auto* form = zq::test::OpenRecordView<CRecordFormView>(Host(), override.REG_ID, QStringLiteral("taskForm"));
             return form && form->onCommand(zq::frames::CmdDelete);
         }},
    };
    // The subtask's own case: one the user may not delete is refused for its
    // own sake too, and the recurrent task is named all the same.
    const RuleCase rules[] = {
        {RecordCase::Writable, nullptr},
        {RecordCase::GroupMember, nullptr},
        {RecordCase::OtherUser, "You may not change this record. It is owned by the user STRANGER; "},
        {RecordCase::Locked, "The record is locked. It is owned by the user "},
        {RecordCase::OtherUser, "You may not change this record. It is owned by the user STRANGER; ",
         RecordCase::OtherUser},
    };
    int round = 0;
    for (const Way& way : ways)
        for (const RuleCase& r : rules) {
            SCOPED_TRACE(std::string(way.name) + ", the recurrent task " + zq::test::RecordCaseName(r.rule)
                         + ", the subtask " + zq::test::RecordCaseName(r.subtask));
            const auto [rule, override] = RuleWithOverride(QStringLiteral("Rule %1").arg(++round));
            ASSERT_EQ(OccurrenceTask(rule), override.ID);
            zq::test::MakeRecordCase(Host(), rule.REG_ID, r.rule);
            const bool ownSubtask = zq::test::IsWritableCase(r.subtask);
            if (!ownSubtask)
                zq::test::MakeRecordCase(Host(), override.REG_ID, r.subtask);
            Host().Answers().Clear();

            ASSERT_TRUE(way.remove(rule, override));
            const QString shown = zq::test::ShownTexts(Host());
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK_RECURRENCE t WHERE NOT EXISTS "
                                           "(SELECT 1 FROM TASK n WHERE n.ID = t.TASK_OVERRIDE)")),
                      0)
                << "an occurrence names a task that is gone";
            if (!r.refusal) {
                EXPECT_EQ(Exists(override.ID), 0) << shown.toStdString();
                EXPECT_EQ(OccurrenceTask(rule), 0) << "the occurrence is a plain one again";
            } else {
                EXPECT_EQ(Exists(override.ID), 1);
                EXPECT_EQ(OccurrenceTask(rule), override.ID);
                // Named by its RID text, as the database's own refusal names it, and its subject.
                const QString refusal = QStringLiteral("ERROR: Access denied. This task is the subtask of an occurrence "
                                                       "of the recurrent task %1 '%2', which its deletion changes: %3")
                                            .arg(QString::fromStdString(RidText(rule.REG_ID)), rule.SUBJECT,
                                                 QString::fromUtf8(r.refusal));
                EXPECT_TRUE(shown.contains(refusal)) << shown.toStdString();
                if (!ownSubtask) {
                    EXPECT_TRUE(shown.contains(QStringLiteral("ERROR: Access denied. You may not delete this record.")))
                        << shown.toStdString();
                }
            }
            CloseWindows();
            // A colleague's subtask is not the user's to open and complete.
            if (!ownSubtask)
                continue;

            // The occurrence opened on the Subtasks page, then completed.
            ASSERT_NE(SubtasksAtTheDay(rule), nullptr);
            Host().Answers().Clear();
            page->onCommand(zq::frames::CmdOpen);
            const std::int64_t task = OccurrenceTask(rule);
            ASSERT_NE(task, 0) << zq::test::ShownTexts(Host()).toStdString();
            EXPECT_EQ(Exists(task), 1);
            if (!r.refusal) {
                EXPECT_NE(task, override.ID) << "the occurrence got a task of its own again";
            } else {
                EXPECT_EQ(task, override.ID);
            }
            const std::int64_t taskRID = Facade().ID2rIDByTable(daoTASK, task, false);
            EXPECT_TRUE(zq::test::WaitFor([&] { return Host().Services()->GetRecordWindow(taskRID) != nullptr; }))
                << "the occurrence's task opens; shown: " << zq::test::ShownTexts(Host()).toStdString();
            EXPECT_TRUE(zq::test::ShownTexts(Host()).isEmpty()) << zq::test::ShownTexts(Host()).toStdString();

            ASSERT_NE(SubtasksAtTheDay(rule), nullptr);
            page->onCommand(CmdComplete);
            EXPECT_EQ(Stored(task).TYPE, TASK_STATUS_COMPLETED) << zq::test::ShownTexts(Host()).toStdString();
            EXPECT_EQ(OccurrenceTask(rule), task);
            EXPECT_TRUE(zq::test::ShownTexts(Host()).isEmpty()) << zq::test::ShownTexts(Host()).toStdString();
            CloseWindows();
        }
}

// "Remove from destination", the default of "Confirm deletion" on the
// recurrent task's Subtasks page, takes the subtask off the recurrent task,
// which it changes: the user's own recurrent task or one of a group he is in
// loses it (the task stays, a task of its own), and one he may not change
// keeps it, and the refusal names the recurrent task by its RID and subject
// and says whose it is.
TEST_F(OverrideDeletion, RemovingASubtaskFromARecurrentTaskNamesTheOneThatMayNotChange)
{
    bool offeredFromDestination = false;
    // The user takes the dialog's default and presses OK.
    zq::ui::SetDialogRunner([&](QDialog& dialog) {
        auto* confirm = qobject_cast<CConfirmDeleteDlg*>(&dialog);
        if (!confirm)
            return int(QDialog::Rejected);
        offeredFromDestination = confirm->fromDestination->isEnabled() && confirm->fromDestination->isChecked();
        for (QPushButton* button : confirm->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&OK"))
                button->click();
        return confirm->result();
    });
    constexpr const char* Colleagues = "You may not change this record. It is owned by the user STRANGER; you are "
                                       "neither its owner nor a member of its group.";
    // A subtask the user may not change is refused for its own sake, before
    // its recurrent task is asked.
    const RuleCase cases[] = {
        {RecordCase::Writable, nullptr},
        {RecordCase::GroupMember, nullptr},
        {RecordCase::OtherUser, Colleagues},
        {RecordCase::Locked, "The record is locked. It is owned by the user "},
        {RecordCase::OtherUser, nullptr, RecordCase::OtherUser},
    };
    int round = 0;
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(std::string("the recurrent task ") + zq::test::RecordCaseName(c.rule) + ", the subtask "
                     + zq::test::RecordCaseName(c.subtask));
        const auto [rule, override] = RuleWithOverride(QStringLiteral("Weekly report %1").arg(++round));
        zq::test::MakeRecordCase(Host(), rule.REG_ID, c.rule);
        const bool ownSubtask = zq::test::IsWritableCase(c.subtask);
        if (!ownSubtask)
            zq::test::MakeRecordCase(Host(), override.REG_ID, c.subtask);
        Host().Answers().Clear();
        offeredFromDestination = false;

        ASSERT_NE(SubtasksAtTheDay(rule), nullptr);
        ASSERT_TRUE(page->onCommand(zq::frames::CmdDelete));
        EXPECT_TRUE(offeredFromDestination) << "the page's deletion offers Remove from destination first";
        const QString shown = zq::test::ShownTexts(Host());
        EXPECT_EQ(Exists(override.ID), 1) << "the subtask stays a task either way";
        if (!ownSubtask) {
            EXPECT_EQ(OccurrenceTask(rule), override.ID) << "nothing was removed";
            EXPECT_TRUE(shown.contains(QStringLiteral("ERROR: Access denied. ") + QString::fromUtf8(Colleagues)))
                << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("recurrent task"))) << shown.toStdString();
        } else if (!c.refusal) {
            EXPECT_EQ(OccurrenceTask(rule), 0) << shown.toStdString();
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
        } else {
            EXPECT_EQ(OccurrenceTask(rule), override.ID) << "nothing was removed";
            const QString refusal = QStringLiteral("ERROR: Access denied. This task is the subtask of an occurrence "
                                                   "of the recurrent task %1 '%2', which its removal changes: %3")
                                        .arg(QString::fromStdString(RidText(rule.REG_ID)), rule.SUBJECT,
                                             QString::fromUtf8(c.refusal));
            EXPECT_TRUE(shown.contains(refusal)) << shown.toStdString();
        }
        CloseWindows();
    }
}

// A colleague's subtask of a colleague's recurrent task deleted in the task
// manager: both refusals show in the deletion's window, each word of them at
// the size the window shows them with.
TEST_F(OverrideDeletion, TheRefusalIsReadWholeInTheDeletionsWindow)
{
    const auto [rule, override] = RuleWithOverride(QStringLiteral("Old daily check"));
    zq::test::MakeRecordCase(Host(), rule.REG_ID, RecordCase::OtherUser);
    zq::test::MakeRecordCase(Host(), override.REG_ID, RecordCase::OtherUser);
    CItemFormView* manager = ManagerWith(Host(), override);
    ASSERT_NE(manager, nullptr);

    Host().Answers().SetAnswer(0);  // the window shows the refusal; the driver closes it
    QString shown, cut = QStringLiteral("never shown");
    const zq::test::PendingDriver* watching = nullptr;
    const zq::test::PendingDriver driver(
        [&](const QString& text, bool) {
            const auto* label = watching ? qobject_cast<QLabel*>(zq::win::dlgItem(watching->Window(), 10000)) : nullptr;
            if (!label || text.isEmpty())
                return 0;
            shown = text;
            cut = zq::test::LabelTextCut(*label);
            return 2;
        },
        QStringLiteral("'Old daily check'"));  // the window is titled by the record it refuses
    watching = &driver;
    manager->onCommand(zq::frames::CmdDelete);
    Host().Answers().SetAnswer(IDOK);

    EXPECT_TRUE(shown.contains(QStringLiteral("which its deletion changes: You may not change this record. It is "
                                              "owned by the user STRANGER; you are neither its owner nor a member of "
                                              "its group.")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("ERROR: Access denied. You may not delete this record.")))
        << shown.toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.toStdString() << ": " << shown.toStdString();
    EXPECT_EQ(Exists(override.ID), 1);
    CloseWindows();
}

} // namespace
