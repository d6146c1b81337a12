// The slots of views, notices, pickers and dialogs.
#include "host/views/ViewSlots.h"

#include "host/HostContext.h"
#include "host/views/CDynViewWindows.h"
#include "host/views/CRecordNotifier.h"
#include "host/views/FrameHooks.h"
#include "host/views/DirSlots.h"
#include "host/views/RecordPickers.h"

#include "ui/CSelectRow2Dlg.h"
#include "ui/frames/CFrameView.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/WindowMessages.h"

#include <QMdiSubWindow>

namespace zq::host::views {

namespace {

// The frame a view registry entry holds (an MDI child holds it as its widget).
QWidget* FrameOf(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window))
        return sub->widget();
    return window;
}

// The view that answers for a frame: its active view, else its first view.
QWidget* ActiveViewOf(QWidget* window)
{
    QWidget* frame = FrameOf(window);
    if (auto* host = dynamic_cast<CFrameHost*>(frame))
        if (CFrameView* view = host->GetActiveView())
            return view;
    if (CFrameView* view = zq::frames::FirstViewIn(frame))
        return view;
    return frame;
}

// Asks one view; what a view that does not answer appended is dropped.
std::intptr_t AskView(QWidget* view, s_DynViewState* info, ZqIDList* rIDs)
{
    const int kept = rIDs ? rIDs->GetSize() : 0;
    const std::intptr_t answer = Services()->QueryViewWindow(view, info, rIDs);
    if (answer == 0 && rIDs)
        rIDs->SetSize(kept);
    return answer;
}

// A window of several panes answers through its active view, else through
// the first of its views that answers (a tree beside a list does not).
std::intptr_t AskWindow(QWidget* window, s_DynViewState* info, ZqIDList* rIDs)
{
    QWidget* active = ActiveViewOf(window);
    if (const std::intptr_t answer = AskView(active, info, rIDs))
        return answer;
    for (CFrameView* view : zq::frames::ViewsIn(FrameOf(window))) {
        if (view == active)
            continue;
        if (const std::intptr_t answer = AskView(view, info, rIDs))
            return answer;
    }
    return 0;
}

// A shown view of that class inside a window the registry did not open for
// it (a page of a record window): the one in the most recently active
// record window first.
QWidget* ShownViewOfClass(const s_DynView& view)
{
    if (!view.viewClass)
        return nullptr;
    QList<QWidget*> windows;
    if (QWidget* main = Context().mainWindow ? Context().mainWindow() : nullptr)
        windows.append(main);
    for (int i = 0; i < ViewWindows().RecordWindowCount(); ++i)
        if (QWidget* w = ViewWindows().GetRecordAt(i).window)
            windows.append(w);
    for (QWidget* window : windows) {
        QWidget* active = ActiveViewOf(window);
        if (active && active->metaObject()->inherits(view.viewClass))
            return active;
        for (CFrameView* candidate : zq::frames::ViewsIn(window))
            if (candidate->metaObject()->inherits(view.viewClass))
                return candidate;
    }
    return nullptr;
}

} // namespace

std::intptr_t Slot13_QueryView(int viewID, s_DynViewState* info, ZqIDList* rIDs)
{
    if (viewID == 0)
        return 0;
    const s_DynView* view = Reg().views.FindView(viewID);  // an unknown ID is logged and raised
    const int open = Reg().views.FindOpenView(viewID);
    if (open >= 0)
        return AskWindow(Reg().views.GetAt(open).hWnd, info, rIDs);
    if (QWidget* shown = ShownViewOfClass(*view))
        return AskView(shown, info, rIDs);
    return 0;
}

std::intptr_t Slot30_ShowRecordInView(std::int64_t rID, int viewID)
{
    QWidget* window = Reg().views.OpenView(viewID);
    if (!window)
        return 0;
    // The child of the view's class inside the frame shows the record.
    const s_DynView* info = Reg().views.FindView(viewID);
    QWidget* target = nullptr;
    for (QWidget* w : FrameOf(window)->findChildren<QWidget*>())
        if (info->viewClass && w->metaObject()->inherits(info->viewClass)) {
            target = w;
            break;
        }
    if (!target)
        target = ActiveViewOf(window);
    return zq::win::sendShowRecord(dynamic_cast<zq::win::MsgTarget*>(target), rID);
}

std::int64_t Slot15_GetWindowRecordID(QWidget* wnd) { return ViewWindows().GetWindowRecordID(wnd); }
std::int64_t Slot22_GetActiveRecordID() { return ViewWindows().GetActiveRecordID(); }

QWidget* Slot37_GetRecordWindow(std::int64_t rID)
{
    if (!ViewWindows().IsRecordOpen(rID, 1))
        return nullptr;
    return ViewWindows().OpenRecord(rID, 1);
}

// The row-selection dialog over the caller's rows, with no extra rows.
int Slot38_SelectRows(QList<s_SelectRow>* rows, unsigned minCount, unsigned maxCount, int sort)
{
    if (!rows)
        return 0;
    CSelectRow2Dlg dialog;
    return dialog.Select(*rows, minCount, maxCount, nullptr, sort) == 1 ? 1 : 0;
}

void Slot67_NotifyRecordChanged(std::int64_t rID, QWidget* sender) { Notifier().Notify(rID, sender); }

void Slot79_RegisterChangeWindow(QWidget* wnd) { Notifier().AddWindow(wnd); }

int Slot80_NotifyRecordsChanged(ZqIDList* rIDs, int refreshCaches)
{
    if (refreshCaches && Context().database)
        UpdateCacheNow(*Context().database);
    const int n = rIDs ? rIDs->GetSize() : 0;
    for (int i = 0; i < n; ++i)
        Notifier().Notify(rIDs->GetAt(i), nullptr);
    return n;
}

void InstallViewSlots(s_DynServices* t)
{
    t->QueryView = Slot13_QueryView;
    t->InitDirView = Slot17_InitDirView;
    t->MarkDirItem = Slot18_MarkDirItem;
    t->GetDirItem = Slot19_GetDirItem;
    t->GetDirRoots = Slot21_GetDirRoots;
    t->SearchDir = Slot66_SearchDir;
    t->GetWindowRecordID = Slot15_GetWindowRecordID;
    t->ShowRecordInView = Slot30_ShowRecordInView;
    t->NewRecordDlg = Slot16_NewRecordDlg;
    t->GetActiveRecordID = Slot22_GetActiveRecordID;
    t->GetRecordWindow = Slot37_GetRecordWindow;
    t->SelectRows = Slot38_SelectRows;
    t->SelectViews = Slot59_SelectViews;
    t->EditMultiString = Slot61_EditMultiString;
    t->NotifyRecordChanged = Slot67_NotifyRecordChanged;
    t->SelectRecord = SelectRecord;
    t->SelectRecords = SelectRecords;
    t->SelectRelRecord = SelectRelRecord;
    t->SelectRelRecords = SelectRelRecords;
    t->RegisterChangeWindow = Slot79_RegisterChangeWindow;
    t->NotifyRecordsChanged = Slot80_NotifyRecordsChanged;
}

void ConnectViews(CDynDatabase* database)
{
    InstallFrameHooks(database);
    ViewWindows().Install();
    ViewWindows().SetDatabase(database);
    Notifier().SetDatabase(database);
    Notifier().Init();
}

void DisconnectViews()
{
    RemoveFrameHooks();
    ViewWindows().SetDatabase(nullptr);
    Notifier().SetDatabase(nullptr);
}

} // namespace zq::host::views
