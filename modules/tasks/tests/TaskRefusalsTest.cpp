// Every write of the tasks module on a record the user may not change: the
// task forms' save and owner boxes, the Tasks page of an account (new task,
// linking, removing, dropping, completing) and the Subtasks page of a
// recurrent task (removing an override, tying a task, moving the due date,
// completing and making an occurrence's task) and the manager's Complete,
// each tried on a record that
// is writable, in the user's group, locked, another user's, another group's,
// marked deleted or gone (tests/support/RefusalTable.h).
#include "TaskTestSupport.h"

#include "tests/support/RecordWindows.h"
#include "tests/support/RefusalTable.h"

#include "host/HostContext.h"
#include "host/views/CDynViewWindows.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CExtCombo.h"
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
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zq::tasks::test;
using zq::test::RecordCase;
using zq::test::RefusalTexts;
using zq::test::WriteAttempt;
using zq::test::WritePath;

namespace {

constexpr int TasksPage = 37006, SubtasksPage = 37028;
constexpr int Subject = 10119, ResponsibleOwner = 10139, SimpleSubject = 1178;
constexpr int CmdNewTask = 37022, CmdComplete = 37026, CmdMoveDue = 37030, CmdAddExisting = 33062;
constexpr int OcSubject = 3, OcRecDate = 8;
constexpr int TaskManager = 37027, ManagerSearch = 1706, ManagerColumn = 11017, ManagerFind = 11016, BySubject = 1;
// A third user whose account tasks are handed to by the owner boxes.
constexpr std::int64_t Handed = 74050, HandedAccount = 74051;

// The texts of the host's record form base and of the shared refusal.
constexpr RefusalTexts FormSave {"The record is locked. The changes are not saved.",
                                 "You may not change this record. The changes are not saved.",
                                 "The record is marked deleted. The changes are not saved.",
                                 "This record no longer exists !"};
constexpr RefusalTexts OwnerBox {nullptr, "You may not change the owner of this record: access denied",
                                 "Record is marked deleted", "This record no longer exists !"};
constexpr RefusalTexts Shared {"Access denied", "Access denied", "Record is marked deleted",
                               "This record no longer exists !"};
// The host's batch run checks the record it removes or drops.
constexpr RefusalTexts Batch {"ERROR: Access denied", "ERROR: Access denied", "ERROR: Record is marked deleted",
                              "ERROR: Record no longer exists"};
// The removal run by the host for the page checks the record the link belongs to.
constexpr RefusalTexts Removal {"Access denied: the record", "Access denied: the record", "Record is marked deleted",
                                "no longer exists"};
// Completing through the module's exports.
constexpr RefusalTexts Exports {"Access denied", "Access denied", "Record is marked deleted", "Record no longer exists"};

std::string Rid(std::int64_t rID) { return "9" + std::to_string(rID); }

class TaskRefusals : public TaskHost
{
protected:
    QStringList Modules() const override { return {QStringLiteral("zqTodo"), QStringLiteral("zqContacts")}; }
    void Seed(zq::fb::FbSession& s) override
    {
        zq::test::SeedStranger(s);
        // The handed-over user with an account of his own.
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, "
                  "OWNERG, UMASK, \"TYPE\") SELECT " + std::to_string(HandedAccount) + ", '" + Rid(HandedAccount)
                  + "', 'ACCOUNT', 1021, DB_ID, 2, 104, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE WHERE ID = 1010");
        s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(HandedAccount + 500000) + ", "
                  + std::to_string(HandedAccount) + ", 'Hanna Handed')");
        s.execute("INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK, ACCOUNT_RID) SELECT "
                  + std::to_string(Handed) + ", 0, 'HANNA', 'third user', 0, DB_ID, 1, '" + Rid(HandedAccount)
                  + "' FROM ABASE WHERE ID = 1010");
    }
    void SetUp() override
    {
        TaskHost::SetUp();
        const QVariant rows(100);
        Host().Services()->SetOption(u"gridmax", &rows);
    }

    // A person account of the first user.
    std::int64_t NewAccount()
    {
        const std::int64_t rID = ++m_next;
        Host().Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, "
                       "OWNERG, UMASK, \"TYPE\") SELECT " + std::to_string(rID) + ", '" + Rid(rID)
                       + "', 'ACCOUNT', 1021, DB_ID, 2, 104, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE "
                         "WHERE ID = 1010");
        Host().Execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(rID + 500000) + ", "
                       + std::to_string(rID) + ", 'Account " + std::to_string(rID) + "')");
        UpdateCacheNow(Facade());
        return rID;
    }
    s_Task NewTask(int kind = TASK_KIND_TASK, std::int64_t responsible = 0)
    {
        s_Task t;
        t.SUBJECT = QStringLiteral("Task");
        t.PRIORITY = 1;
        t.DATE = CTimestamp(2026, 5, 4, 10, 0);
        t.DURATION = 60;
        t.RESPONSIBLE = responsible;
        EXPECT_EQ(Tasks()->Add(Db(), &t, 1021, kind), 0);
        UpdateCacheNow(Facade());
        return t;
    }
    s_Task NewRule()
    {
        s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 1, 9, 0), CTimestamp(2026, 3, 5));
        UpdateCacheNow(Facade());
        return rule;
    }
    void Link(std::int64_t task, std::int64_t parent)
    {
        s_ObjectRelation2 link;
        link.REG_ID = task;
        link.LINK_REG_ID = parent;
        link.REL_INDEX = 3501;
        EXPECT_EQ(Facade().m_tabObjectRelation2.Add(Db(), &link), 0);
        UpdateCacheNow(Facade());
    }
    void Tie(const s_Task& rule, const s_Task& task, const CTimestamp& day)
    {
        s_TaskRecurrence tie;
        tie.REG_ID = rule.REG_ID;
        tie.DATE = day;
        tie.TASK = rule.ID;
        tie.TASK_OVERRIDE = task.ID;
        EXPECT_EQ(Recurrences()->Add(Db(), &tie), 0);
        UpdateCacheNow(Facade());
    }

    CRecordFormView* OpenForm(std::int64_t rID, const char* name)
    {
        return zq::test::OpenRecordView<CRecordFormView>(Host(), rID, QString::fromLatin1(name));
    }
    CFrameView* OpenPage(std::int64_t rID, int pageID, const char* name)
    {
        auto* page = zq::test::OpenRecordView<CFrameView>(Host(), rID, QString::fromLatin1(name), pageID);
        grid = page ? qobject_cast<CExtGrid*>(zq::win::dlgItem(page, 10000)) : nullptr;
        return grid ? page : nullptr;
    }
    int RowOfDay(const QString& day) const
    {
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            if (grid->TextMatrix(r + 1, grid->Column(OcRecDate).position + 1) == day)
                return r;
        return -1;
    }
    // The tasks manager opened as the user does (its menu function), the task
    // found by its subject and made the current row.
    CItemFormView* ManagerWith(const s_Task& task)
    {
        if (Host().Services()->ExecuteFunction(nullptr, TaskManager, DYNPLACE_MENU, 0) != 1)
            return nullptr;
        const int open = zq::host::Reg().views.FindOpenView(TaskManager);
        QWidget* window = open >= 0 ? zq::host::Reg().views.GetAt(open).hWnd : nullptr;
        QWidget* view = !window ? nullptr
            : window->objectName() == QLatin1String("taskManager") ? window
                                                                    : window->findChild<QWidget*>(QStringLiteral("taskManager"));
        auto* edit = view ? qobject_cast<QLineEdit*>(zq::win::dlgItem(view, ManagerSearch)) : nullptr;
        auto* combo = view ? qobject_cast<CExtCombo*>(zq::win::dlgItem(view, ManagerColumn)) : nullptr;
        auto* find = view ? qobject_cast<QPushButton*>(zq::win::dlgItem(view, ManagerFind)) : nullptr;
        if (!edit || !combo || !find || !combo->SelectItem(BySubject))
            return nullptr;
        edit->setText(task.SUBJECT);
        find->click();
        grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10000));
        const int row = grid ? grid->Data().FindRowByRegID(task.REG_ID) : -1;
        if (row < 0)
            return nullptr;
        grid->SetCurRow(row);
        return qobject_cast<CItemFormView*>(view);
    }
    void Choose(std::int64_t rID) { dialogs.Choose(rID); }
    // Drops the task's RID block on the page's grid as a drag from another list does.
    void Drop(std::int64_t task)
    {
        const QString rid = Facade().m_tabRegistration.Get(Db(), task).REG_ID;
        auto data = std::make_unique<QMimeData>();
        const auto mime = [](int format) { return zq::win::ClipFormats::mimeType(format); };
        data->setData(mime(zq::grid::DragFormatRid()), zq::grid::BuildRidBlock({rid}));
        data->setData(mime(zq::grid::DragFormatRidInfo()), zq::grid::BuildRidInfo("", rid, 35, 0, 0, 1, 1));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &enter);
        QDropEvent dropped(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &dropped);
    }
    void CloseWindows()
    {
        // Edits a refusal kept are dropped.
        Host().Answers().SetAnswer(IDNO);
        zq::host::views::ViewWindows().CloseAllRecords();
        Host().Answers().SetAnswer(IDOK);
        zq::test::Pump(5);
    }

    zq::test::RecordDialogAnswers dialogs;
    CExtGrid* grid = nullptr;
    std::int64_t m_next = 7400000;
};

TEST_F(TaskRefusals, EveryWriteRefusesARecordTheUserMayNotChange)
{
    CRecordFormView* form = nullptr;
    CFrameView* page = nullptr;
    const auto subjectEdit = [&](int kind, const char* name, int control) {
        const s_Task task = NewTask(kind);
        form = OpenForm(task.REG_ID, name);
        QWidget* subject = form ? zq::win::dlgItem(form, control) : nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(subject))
            QTest::keyClicks(line, QStringLiteral(" changed"));
        else if (auto* text = qobject_cast<QPlainTextEdit*>(subject))
            text->setPlainText(QStringLiteral("changed"));
        if (!form || !form->IsModified())
            return WriteAttempt {};
        return WriteAttempt {task.REG_ID, [&] { form->onCommand(zq::frames::CmdSave); }};
    };
    const std::vector<WritePath> paths = {
        {"save the task form", FormSave, [&] { return subjectEdit(TASK_KIND_TASK, "taskForm", Subject); }},
        {"save the simple task form", FormSave,
         [&] { return subjectEdit(TASK_KIND_SIMPLE, "simpleTaskForm", SimpleSubject); }},
        {"tick the responsible's owner box", OwnerBox,
         [&] {
             const s_Task task = NewTask(TASK_KIND_TASK, HandedAccount + 500000);
             form = OpenForm(task.REG_ID, "taskForm");
             auto* box = form ? qobject_cast<QCheckBox*>(zq::win::dlgItem(form, ResponsibleOwner)) : nullptr;
             if (!box || !box->isEnabled() || box->isChecked())
                 return WriteAttempt {};
             return WriteAttempt {task.REG_ID, [box] { box->click(); },
                                  [&, box](const std::string&) {
                                      // Ticked, and the form holds the new owner until it is saved.
                                      return box->isChecked() || form->IsRegistrationModified() || form->IsModified();
                                  }};
         }},
        {"new task for the record (its page)", Shared,
         [&] {
             const std::int64_t account = NewAccount();
             page = OpenPage(account, TasksPage, "taskChildView");
             return WriteAttempt {page ? account : 0, [&] { page->onCommand(CmdNewTask); }};
         }},
        {"link an existing task (the task)", Shared,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Task task = NewTask();
             page = OpenPage(account, TasksPage, "taskChildView");
             Choose(task.REG_ID);
             return WriteAttempt {page ? task.REG_ID : 0, [&] { page->onCommand(CmdAddExisting); }};
         }},
        {"link an existing task (the record)", Shared,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Task task = NewTask();
             page = OpenPage(account, TasksPage, "taskChildView");
             Choose(task.REG_ID);
             return WriteAttempt {page ? account : 0, [&] { page->onCommand(CmdAddExisting); }};
         }},
        {"remove a task from the record (the task)", Batch,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Task task = NewTask();
             Link(task.REG_ID, account);
             page = OpenPage(account, TasksPage, "taskChildView");
             if (!page || grid->Data().FindRowByRegID(task.REG_ID) < 0)
                 return WriteAttempt {};
             grid->SetCurRow(grid->Data().FindRowByRegID(task.REG_ID));
             Choose(0);
             return WriteAttempt {task.REG_ID, [&] { page->onCommand(zq::frames::CmdDelete); }};
         }},
        {"remove a task from the record (the record)", Removal,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Task task = NewTask();
             Link(task.REG_ID, account);
             page = OpenPage(account, TasksPage, "taskChildView");
             if (!page || grid->Data().FindRowByRegID(task.REG_ID) < 0)
                 return WriteAttempt {};
             grid->SetCurRow(grid->Data().FindRowByRegID(task.REG_ID));
             Choose(0);
             return WriteAttempt {account, [&] { page->onCommand(zq::frames::CmdDelete); }};
         }},
        {"drop a task on the record's page", Shared,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Task task = NewTask();
             page = OpenPage(account, TasksPage, "taskChildView");
             Choose(0);
             return WriteAttempt {page ? account : 0, [&, task] { Drop(task.REG_ID); }};
         }},
        {"complete a task on the page", Exports,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Task task = NewTask();
             Link(task.REG_ID, account);
             page = OpenPage(account, TasksPage, "taskChildView");
             if (!page || grid->Data().FindRowByRegID(task.REG_ID) < 0)
                 return WriteAttempt {};
             grid->SetCurRow(grid->Data().FindRowByRegID(task.REG_ID));
             return WriteAttempt {task.REG_ID, [&] { page->onCommand(CmdComplete); }};
         }},
        {"complete a task in the manager", Exports,
         [&] {
             s_Task task = NewTask();
             task.SUBJECT = QStringLiteral("Managed %1").arg(task.ID);
             Host().Execute("UPDATE TASK SET SUBJECT = '" + task.SUBJECT.toStdString() + "' WHERE ID = "
                            + std::to_string(task.ID));
             CItemFormView* manager = ManagerWith(task);
             return WriteAttempt {manager ? task.REG_ID : 0, [manager] { manager->onCommand(CmdComplete); }};
         }},
        {"remove an override (the recurrent task)", Removal,
         [&] {
             const s_Task rule = NewRule();
             const s_Task tied = NewTask();
             Tie(rule, tied, CTimestamp(2026, 3, 2, 9, 0));
             page = OpenPage(rule.REG_ID, SubtasksPage, "recChildView");
             if (!page || RowOfDay(QStringLiteral("02.03.2026")) < 0)
                 return WriteAttempt {};
             grid->SetCurRow(RowOfDay(QStringLiteral("02.03.2026")));
             Choose(0);
             return WriteAttempt {rule.REG_ID, [&] { page->onCommand(zq::frames::CmdDelete); }};
         }},
        {"remove an override (the override)", Batch,
         [&] {
             const s_Task rule = NewRule();
             const s_Task tied = NewTask();
             Tie(rule, tied, CTimestamp(2026, 3, 2, 9, 0));
             page = OpenPage(rule.REG_ID, SubtasksPage, "recChildView");
             if (!page || RowOfDay(QStringLiteral("02.03.2026")) < 0)
                 return WriteAttempt {};
             grid->SetCurRow(RowOfDay(QStringLiteral("02.03.2026")));
             Choose(0);
             return WriteAttempt {tied.REG_ID, [&] { page->onCommand(zq::frames::CmdDelete); }};
         }},
        {"tie a task to an occurrence (the recurrent task)", Shared,
         [&] {
             const s_Task rule = NewRule();
             const s_Task chosen = NewTask();
             page = OpenPage(rule.REG_ID, SubtasksPage, "recChildView");
             if (!page)
                 return WriteAttempt {};
             grid->SetCurRow(RowOfDay(QStringLiteral("03.03.2026")));
             Choose(chosen.REG_ID);
             return WriteAttempt {rule.REG_ID, [&] { page->onCommand(CmdAddExisting); }};
         }},
        {"tie a task to an occurrence (the task)", Shared,
         [&] {
             const s_Task rule = NewRule();
             const s_Task chosen = NewTask();
             page = OpenPage(rule.REG_ID, SubtasksPage, "recChildView");
             if (!page)
                 return WriteAttempt {};
             grid->SetCurRow(RowOfDay(QStringLiteral("03.03.2026")));
             Choose(chosen.REG_ID);
             return WriteAttempt {chosen.REG_ID, [&] { page->onCommand(CmdAddExisting); }};
         }},
        {"move the due date", Shared,
         [&] {
             const s_Task rule = NewRule();
             page = OpenPage(rule.REG_ID, SubtasksPage, "recChildView");
             if (!page)
                 return WriteAttempt {};
             grid->SetCurRow(RowOfDay(QStringLiteral("04.03.2026")));
             return WriteAttempt {rule.REG_ID, [&] { page->onCommand(CmdMoveDue); }};
         }},
        {"complete an occurrence", Exports,
         [&] {
             const s_Task rule = NewRule();
             page = OpenPage(rule.REG_ID, SubtasksPage, "recChildView");
             if (!page)
                 return WriteAttempt {};
             grid->SetCurRow(RowOfDay(QStringLiteral("03.03.2026")));
             return WriteAttempt {rule.REG_ID, [&] { page->onCommand(CmdComplete); }};
         }},
        {"complete an occurrence's own task", Exports,
         [&] {
             const s_Task rule = NewRule();
             const s_Task tied = NewTask();
             Tie(rule, tied, CTimestamp(2026, 3, 2, 9, 0));
             page = OpenPage(rule.REG_ID, SubtasksPage, "recChildView");
             if (!page || RowOfDay(QStringLiteral("02.03.2026")) < 0)
                 return WriteAttempt {};
             grid->SetCurRow(RowOfDay(QStringLiteral("02.03.2026")));
             return WriteAttempt {tied.REG_ID, [&] { page->onCommand(CmdComplete); }};
         }},
        {"make an occurrence's task from its subject", Exports,
         [&] {
             const s_Task rule = NewRule();
             page = OpenPage(rule.REG_ID, SubtasksPage, "recChildView");
             const int row = page ? RowOfDay(QStringLiteral("05.03.2026")) : -1;
             if (row < 0)
                 return WriteAttempt {};
             return WriteAttempt {rule.REG_ID, [&, row] {
                                      zq::grid::s_GridCellChange change;
                                      change.row = row;
                                      change.column = OcSubject;
                                      page->windowProc(zq::win::WM_GRID_CELLCHANGED,
                                                       reinterpret_cast<zq::win::WPARAM>(&change), 0);
                                  }};
         }},
    };
    zq::test::RunRefusalTable(Host(), paths, [&] { CloseWindows(); });
}

} // namespace
