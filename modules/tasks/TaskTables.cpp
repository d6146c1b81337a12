// The tasks module's functions, views and options.
#include "modules/tasks/TaskTables.h"

#include "modules/tasks/CTabTask2View.h"
#include "modules/tasks/CTaskChildView.h"
#include "modules/tasks/CRecChildView.h"
#include "modules/tasks/CTaskRecurrenceView.h"
#include "modules/tasks/CTaskSimpleView.h"
#include "modules/tasks/CTaskTaskView.h"

namespace zq::tasks {

// No callback: a command goes to the active view.
const s_DynFunction TaskFunctions[] = {
    {37021, 0, u"&Simple task", -1, nullptr, u""},
    {37022, 0, u"&Task", -1, nullptr, u""},
    {37023, 0, u"&Recurrent task", -1, nullptr, u""},
    {37026, 0, u"&Complete", -1, nullptr, u""},
    {37030, 0, u"&Move 'Due date' here", -1, nullptr, u""},
    {37027, DYNFUNC_VIEW, u"&Task manager", 67, nullptr, u""},
    {0, 0, u"", 0, nullptr, u""},
};

namespace {

// The window classes of the record forms, the lists and the task manager.
// A view whose class is not in this library yet registers with none: the
// host then opens no window for it.
const QMetaObject* const SimpleTaskForm = &CTaskSimpleView::staticMetaObject;
const QMetaObject* const TaskForm = &CTaskTaskView::staticMetaObject;  // tasks and recurrent tasks alike
const QMetaObject* const RecurrenceEditor = &CTaskRecurrenceView::staticMetaObject;
const QMetaObject* const TasksOfRecord = &CTaskChildView::staticMetaObject;
const QMetaObject* const OccurrencesList = &CRecChildView::staticMetaObject;
const QMetaObject* const TaskManager = &CTabTask2View::staticMetaObject;

constexpr int RecordWindow = DYNVIEW_RECORD | DYNVIEW_WINDOW;
constexpr int ChildWindow = DYNVIEW_CHILD | DYNVIEW_WINDOW;
constexpr int ManagerWindow = DYNVIEW_MANAGER | DYNVIEW_WINDOW;

} // namespace

const s_DynView TaskViews[] = {
    {37007, u"Simple task", 0, SimpleTaskForm, nullptr, RecordWindow, nullptr},
    {37008, u"Task", 0, TaskForm, nullptr, RecordWindow, nullptr},
    {37018, u"Recurrent task", 0, TaskForm, nullptr, RecordWindow, nullptr},
    {37013, u"Recurrence", 0, RecurrenceEditor, nullptr, RecordWindow, nullptr},
    {37006, u"Tasks", 0, TasksOfRecord, nullptr, ChildWindow, nullptr},
    {37028, u"Subtasks", 0, OccurrencesList, nullptr, ChildWindow, nullptr},
    {37027, u"Task manager", 0, TaskManager, nullptr, ManagerWindow, nullptr},
    {0, u"", 0, nullptr, nullptr, 0, nullptr},
};

const char16_t* const TaskOptions[3] = {u"taskpriocolorlow", u"taskpriocolornormal", u"taskpriocolorhigh"};

} // namespace zq::tasks
