// The tasks module's life-cycle steps and its answers to requests.
#include "modules/tasks/TaskModule.h"

#include "modules/tasks/COptionTaskPage.h"
#include "modules/tasks/TaskTables.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "facade/CDynDatabase.h"
#include "protocol/DynMessageTables.h"
#include "platform/qtlayer/WindowMessages.h"
#include "protocol/ModuleSetup.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace zq::tasks {

TaskState& State()
{
    static TaskState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

void OnDynMessage(const s_DynMessage* message)
{
    // The module has no console commands and no translators.
    s_DynServices* s = State().services;
    zq::dyn::AnswerOptionRequest(s, message, TaskOptions, TaskOptionSection);
    zq::dyn::AnswerPreferencePage<COptionTaskPage>(s, message, TaskOptionsPageID);
    zq::dyn::AnswerTableRequest(s, message, TaskFunctions, TaskViews);
}

void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->onMessage = OnDynMessage;
    module->name = QStringLiteral("ZQ Task, version 1");
}

void Connected()
{
    CDynDatabase* facade = State().facade;
    if (!facade) {
        ModuleLog().LogSource(QStringLiteral("zqTodo::Init"), LogLevel::Error, u"No database facade");
        return;
    }
    // A missing table is logged by the table list, which throws to the host.
    CDAODynamicTableList& tables = facade->m_tableList;
    State().tasks = tables.Get<CDAOTabTask>(daoTASK);
    State().recurrences = tables.Get<CDAOTabTaskRecurrence>(daoTASK_RECURRENCE);
    State().accounts = tables.Get<CDAOTabAccount>(daoACCOUNT);
}

void Unloading() { State() = TaskState {}; }

std::int64_t ActualLanguage()
{
    s_DynServices* s = State().services;
    return s ? s->GetActualLanguage() : 0;
}

void BroadcastDateChanged()
{
    // Handlers may open or close windows: the receivers are listed first and
    // skipped once gone.
    std::vector<QPointer<QWidget>> receivers;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* child : top->findChildren<QWidget*>())
            if (dynamic_cast<zq::win::MsgTarget*>(child))
                receivers.emplace_back(child);
    for (const QPointer<QWidget>& w : receivers)
        if (w)
            zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(w.data()), zq::win::WM_TASK_DATECHANGED, 0, 0);
}

} // namespace zq::tasks
