// CSplitFrame and CToolSplitFrame: panes, the tool column and its extension,
// layout per view, and the close query of every view inside.
#include "ui/frames/CSplitFrame.h"

#include "core/CIniFile.h"
#include "platform/qtlayer/AtRest.h"
#include "platform/qtlayer/Fonts.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FinishCellEdits.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMetaObject>
#include <QVBoxLayout>

using namespace zq::frames;
using zq::win::CmdState;
using zq::win::UINT;

namespace {
// Builds a view's window from two nested splitters: the outer one can open a tool column to the
// left of the view, the inner one an extension below the tool view. Both Create methods load the
// saved layout before making panes, because the saved flags decide which optional panes reopen.
// Commands enter through RouteCommand, which handles the layout itself and gives the rest to a
// router that follows the active view. Focus changes keep that view current, and the tool frame
// passes its own on to the outer frame. The tool pane classes are shared by all windows and must
// be set before a tool column is made.
CExtSplitterWnd::PaneClass g_toolView;
CExtSplitterWnd::PaneClass g_toolExtension;

// The registered view's class as a pane class.
CExtSplitterWnd::PaneClass ViewClassOf(int viewID)
{
    // An unregistered view, or one without a class, gives an empty pane class, which Create takes
    // as failure.
    const s_DynView* view = FindViewInfo(viewID);
    if (!view || !view->viewClass)
        return {};
    const QMetaObject* cls = view->viewClass;
    return [cls](QWidget* parent) { return NewViewWidget(cls, parent); };
}

// A splitter that fills the frame's whole client area.
CExtSplitterWnd* FillWithSplitter(QWidget* frame)
{
    auto* splitter = new CExtSplitterWnd(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    return splitter;
}

void TrackFocus(QWidget* frame, CFrameHost* host)
{
    // The frame is the context object of the connection, so Qt drops the handler when the frame is
    // destroyed and the captured pointers are not used after that.
    QObject::connect(qApp, &QApplication::focusChanged, frame, [frame, host](QWidget*, QWidget* now) {
        // The signal reports focus moves in all windows of the application, and null when focus is
        // lost; neither case changes the active view.
        if (!now || !IsInside(now, frame))
            return;
        // Climbs from the focused widget to the nearest view. For a view in the tool column the
        // handlers of both frames run, but only the tool frame is its parent frame and acts.
        for (QWidget* w = now; w && w != frame; w = w->parentWidget()) {
            if (auto* view = qobject_cast<CFrameView*>(w)) {
                // The innermost frame that holds the view tracks it.
                if (ParentFrame(view) == host && host->GetActiveView() != view)
                    host->SetActiveView(view, false);
                return;
            }
        }
    });
}
} // namespace

// ---------------------------------------------------------------- split frame

CSplitFrame::CSplitFrame(int viewID, QWidget* parent)
    : QWidget(parent)
    , m_viewID(viewID)
{
    setProperty("zqViewID", viewID);
    m_router.setFrame(this);
    m_splitter = FillWithSplitter(this);
    TrackFocus(this, this);
}

void CSplitFrame::SetToolPaneClasses(CExtSplitterWnd::PaneClass toolView, CExtSplitterWnd::PaneClass toolExtension)
{
    // The pane lambda in Create reads these globals when it runs, so a tool column opened later
    // gets the new classes while an existing one keeps its own copies.
    g_toolView = std::move(toolView);
    g_toolExtension = std::move(toolExtension);
}

bool CSplitFrame::Create(CExtSplitterWnd::PaneClass viewClass)
{
    if (!viewClass)
        viewClass = ViewClassOf(m_viewID);
    if (!viewClass)
        return false;
    setFont(zq::win::GetControlFont());
    setWindowTitle(ViewName(m_viewID));
    // Must come before the tool column is opened below: flags says whether to open it and
    // toolWidth how wide.
    LoadLayout();
    const int viewID = m_viewID;
    m_splitter->SetPanes(
        [viewID](QWidget* parent) -> QWidget* {
            auto* tool = new CToolSplitFrame(viewID, g_toolView, g_toolExtension, parent);
            // A tool frame that cannot make its panes is deleted here, as it would otherwise
            // remain a child of the splitter; null reports the failure.
            if (!tool->Create()) {
                delete tool;
                return nullptr;
            }
            return tool;
        },
        viewClass, true, false);
    if (!m_splitter->CreateDynamic(1, 2, 50, 50, IdFirstPane))
        return false;
    // Taken while the view is still pane 0. Opening the tool column puts the tool frame in that
    // place.
    CFrameView* view = FirstViewIn(m_splitter->Pane(0));
    if (flags & 1)
        RouteCommand(CmdToolWindow);
    // Comes last so that the focus ends up in the view even when the tool column has just been
    // opened.
    SetActiveView(view, true);
    return true;
}

CToolSplitFrame* CSplitFrame::ToolFrame() const
{
    // Pane 0 is the tool frame only while two columns are open; with one column it is the view,
    // and callers get null.
    return m_splitter->ColumnCount() == 2 ? qobject_cast<CToolSplitFrame*>(m_splitter->Pane(0)) : nullptr;
}

void CSplitFrame::LoadLayout()
{
    const CIniFile ini(GuiPath());
    flags = ini.GetInt(QStringLiteral("SPLITFRM_FLAGS"), Section(m_viewID));
    toolWidth = ini.GetInt(QStringLiteral("SPLITFRM_TOOLWIDTH"), Section(m_viewID));
}

void CSplitFrame::SaveLayout()
{
    // The width is measured only while the column is open. When it is closed, the width last
    // loaded or saved is written back, so reopening the column later still has a size.
    flags = m_splitter->ColumnCount() == 2 ? 1 : 0;
    if (flags & 1)
        toolWidth = m_splitter->GetColumnWidth(0);
    CIniFile ini(GuiPath());
    ini.WriteInt(QStringLiteral("SPLITFRM_FLAGS"), flags, Section(m_viewID));
    ini.WriteInt(QStringLiteral("SPLITFRM_TOOLWIDTH"), toolWidth, Section(m_viewID));
}

CmdState CSplitFrame::CommandState(UINT id)
{
    CmdState state;
    // This command and CmdRefresh are answered here because RouteCommand carries them out itself,
    // without the router.
    if (id == CmdToolWindow) {
        state.checked = m_splitter->ColumnCount() == 2;
        return state;
    }
    if (id == CmdRefresh)
        return state;
    return m_router.state(id);
}

bool CSplitFrame::RouteCommand(UINT id)
{
    // A command reads the lists again, adds or removes rows, or moves the
    // user elsewhere: the cell being edited is finished first, as Enter
    // does. Only saving the layout, which every window is sent at once,
    // leaves it open. The user who goes on editing has taken the command.
    if (id != CmdSaveLayout && !FinishCellEdits(this))
        return true;
    switch (id) {
    case CmdSaveLayout:
        SaveLayout();
        if (CToolSplitFrame* tool = ToolFrame())
            tool->RouteCommand(CmdSaveLayout);
        RouteCmdToChildren(m_splitter, CmdSaveLayout);
        return true;
    case CmdRefresh: {
        CExtWaitCursor wait;
        RouteCmdToChildren(m_splitter, CmdRefresh);
        return true;
    }
    case CmdToolExtension:
        if (CToolSplitFrame* tool = ToolFrame())
            return tool->RouteCommand(CmdToolExtension);
        return false;
    case CmdToolWindow:
        // Works as a toggle: Create relies on this and sends the command once, while there is a
        // single column, to restore an open tool column.
        if (m_splitter->ColumnCount() == 2)
            m_splitter->DeleteColumn(0);
        else
            m_splitter->SplitColumn(toolWidth + 2);
        return true;
    default:
        return m_router.execute(id);
    }
}

void CSplitFrame::SetActiveView(CFrameView* view, bool notify)
{
    m_activeView = view;
    m_router.setActiveView(view);
    // TrackFocus passes false for notify, since the focus is already in the view and must not be
    // moved from the child widget that has it.
    if (view && notify)
        view->setFocus(Qt::OtherFocusReason);
}

zq::win::LRESULT CSplitFrame::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM)
{
    if (msg == zq::win::WM_COMMAND_ID)
        return RouteCommand(static_cast<UINT>(wParam)) ? 1 : 0;
    return 0;
}

void CSplitFrame::closeEvent(QCloseEvent* event)
{
    // A command of the view may wait under an open message or menu.
    if (zq::win::PostponeCloseUntilRest(this, event))
        return;
    // Comes before the close queries, so the views answer with the cell edit already finished; an
    // edit that cannot be finished keeps the window open.
    if (!FinishCellEdits(this)) {
        event->ignore();
        return;
    }
    // Every view is asked in turn; the first that refuses keeps the frame open.
    for (CFrameView* view : ViewsIn(this)) {
        if (view->QueryClose() == CloseAnswer::Refuse) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

// ---------------------------------------------------------------- tool frame

CToolSplitFrame::CToolSplitFrame(int viewID, CExtSplitterWnd::PaneClass toolView,
                                 CExtSplitterWnd::PaneClass toolExtension, QWidget* parent)
    : QWidget(parent)
    , m_viewID(viewID)
    , m_toolView(std::move(toolView))
    , m_toolExtension(std::move(toolExtension))
{
    m_router.setFrame(this);
    m_splitter = FillWithSplitter(this);
    TrackFocus(this, this);
}

bool CToolSplitFrame::Create()
{
    LoadLayout();
    m_splitter->SetPanes(m_toolView, m_toolExtension, false, true);
    if (!m_splitter->CreateDynamic(2, 1, 50, 50, IdFirstPane))
        return false;
    // Replays the toggle on a frame that still has one row. Without an extension class onCommand
    // declines, and the tool view stays alone.
    if (flagsExt & 2)
        RouteCommand(CmdToolExtension);
    return true;
}

void CToolSplitFrame::LoadLayout()
{
    const CIniFile ini(GuiPath());
    flagsExt = ini.GetInt(QStringLiteral("SPLITFRM_FLAGSEXT"), CSplitFrame::Section(m_viewID));
    extHeight = ini.GetInt(QStringLiteral("SPLITFRM_TOOLEXTHEIGHT"), CSplitFrame::Section(m_viewID));
}

void CToolSplitFrame::SaveLayout()
{
    flagsExt = m_splitter->RowCount() == 2 ? 2 : 0;
    // As with the tool column's width, a closed extension keeps the height last loaded or saved.
    if (flagsExt & 2)
        extHeight = m_splitter->GetRowHeight(1);
    CIniFile ini(GuiPath());
    ini.WriteInt(QStringLiteral("SPLITFRM_FLAGSEXT"), flagsExt, CSplitFrame::Section(m_viewID));
    ini.WriteInt(QStringLiteral("SPLITFRM_TOOLEXTHEIGHT"), extHeight, CSplitFrame::Section(m_viewID));
}

bool CToolSplitFrame::RouteCommand(UINT id)
{
    // Saving does not end the command: it goes on to the router, so the active tool view can get
    // it too.
    if (id == CmdSaveLayout)
        SaveLayout();
    return m_router.execute(id);
}

bool CToolSplitFrame::onCommand(UINT id)
{
    if (id != CmdToolExtension || !m_toolExtension)
        return false;
    // The extension row opens at its saved height below the tool view.
    if (m_splitter->RowCount() == 1) {
        // Without a usable saved height the extension takes a third of the splitter: 200 of 600
        // pixels.
        m_splitter->SplitRowSecond(extHeight > 0 ? extHeight : m_splitter->height() / 3);
    } else {
        m_splitter->DeleteRow(1);
    }
    return true;
}

bool CToolSplitFrame::onCommandState(UINT id, CmdState& state)
{
    if (id != CmdToolExtension)
        return false;
    // Matches onCommand, which declines the command when there is no extension class.
    state.enabled = static_cast<bool>(m_toolExtension);
    state.checked = m_splitter->RowCount() == 2;
    return true;
}

void CToolSplitFrame::SetActiveView(CFrameView* view, bool notify)
{
    m_activeView = view;
    // The outer frame's router is given the same view below, so commands sent to the window reach
    // the tool view as well.
    m_router.setActiveView(view);
    // The parent frame follows without notification.
    if (CFrameHost* parent = ParentFrame(this))
        parent->SetActiveView(view, false);
    if (view && notify)
        view->setFocus(Qt::OtherFocusReason);
}
