// CSplitFrame: the window of a registered view (an MDI child's content): the
// view and, on demand, a tool column on its left. CToolSplitFrame: the tool
// column, the host's tool view and, on demand, an extension below it that
// keeps its height. Both keep their layout per view in "VIEW-%i".
#pragma once

#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/CFrameView.h"

#include <QPointer>
#include <QWidget>

class CToolSplitFrame;

class CSplitFrame : public QWidget, public CFrameHost, public zq::win::CmdTarget, public zq::win::MsgTarget {
    Q_OBJECT
public:
    explicit CSplitFrame(int viewID, QWidget* parent = nullptr);

    // The tool view and its extension (the host's tool window panes).
    static void SetToolPaneClasses(CExtSplitterWnd::PaneClass toolView, CExtSplitterWnd::PaneClass toolExtension);

    // Makes the client from the registered view's class (or `viewClass` when
    // given) and activates the frame; false when the view cannot be made.
    bool Create(CExtSplitterWnd::PaneClass viewClass = {});
    void LoadLayout();
    void SaveLayout();

    bool RouteCommand(zq::win::UINT id);
    zq::win::CmdState CommandState(zq::win::UINT id);

    void SetActiveView(CFrameView* view, bool notify = true) override;
    CFrameView* GetActiveView() const override { return m_activeView; }
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    int ViewID() const { return m_viewID; }
    int Flags() const { return flags; }
    int ToolWidth() const { return toolWidth; }
    CExtSplitterWnd* Splitter() const { return m_splitter; }
    CToolSplitFrame* ToolFrame() const;
    static QString Section(int viewID) { return QStringLiteral("VIEW-%1").arg(viewID); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int m_viewID;
    int flags = 0;
    int toolWidth = 0;
    CExtSplitterWnd* m_splitter = nullptr;
    QPointer<CFrameView> m_activeView;
    zq::win::CommandRouter m_router;
};

class CToolSplitFrame : public QWidget, public CFrameHost, public zq::win::CmdTarget {
    Q_OBJECT
public:
    CToolSplitFrame(int viewID, CExtSplitterWnd::PaneClass toolView, CExtSplitterWnd::PaneClass toolExtension,
                    QWidget* parent = nullptr);

    bool Create();
    void LoadLayout();
    void SaveLayout();
    // Its own route: the active view, itself, the application; never its parent.
    bool RouteCommand(zq::win::UINT id);

    void SetActiveView(CFrameView* view, bool notify = true) override;
    CFrameView* GetActiveView() const override { return m_activeView; }
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;

    int FlagsExt() const { return flagsExt; }
    int ExtHeight() const { return extHeight; }
    CExtSplitterWnd* Splitter() const { return m_splitter; }

private:
    int m_viewID;
    int flagsExt = 0;
    int extHeight = 0;
    QPointer<CFrameView> m_activeView;
    CExtSplitterWnd* m_splitter = nullptr;
    CExtSplitterWnd::PaneClass m_toolView;
    CExtSplitterWnd::PaneClass m_toolExtension;
    zq::win::CommandRouter m_router;
};
