// The tool window and the command panes: the user's list of commands (the
// functions placed at the tool-window place 0x10), kept in gui.ini section
// TOOL_SECTION, shown as icons in the tool window (CToolFrameBkg with
// CToolViewBkg, an MDI child of the main frame) and in the upper command pane
// of every view frame (CToolView; CToolViewExt below it). Clicking an icon
// runs its command; records dragged onto an icon and held there for a second
// run it too.
#pragma once

#include "ui/frames/CFrameView.h"

#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class QLabel;

namespace zq::host::views {

// The command list shared by every pane.
struct ToolCommands {
    std::vector<int> ids;
    int smallIcons = 0;
    bool loaded = false;

    // Reads TOOL_INDEX and TOOL_SMALL; unknown function IDs are dropped.
    void Load();
    void Save() const;
    // Text of the list as stored ("id, id, ...").
    QString IndexText() const;
};
ToolCommands& Tools();

// Runs a command as the tool panes do (mode 2, place 0x10).
bool RunToolCommand(int functionID, int viewID, QWidget* target);
// Every pane rebuilds its items (message 2018 to every pane).
void ReloadToolPanes();
// "Select commands": chooses and orders the list; true on OK.
bool SelectToolCommands();

} // namespace zq::host::views

// The icon list of a pane: hot item under a drag, the 1000 ms rest timer
// (its child "dragRest").
class CToolCommandList : public QListWidget
{
    Q_OBJECT
public:
    explicit CToolCommandList(QWidget* parent = nullptr);
    // Rebuilds the items from the command list.
    void Fill(bool smallIcons);
    int HotItem() const { return m_hot; }
    // A drag resting on an item runs it after this many ms.
    static constexpr int DragRestMs = 1000;
    std::function<void(int functionID)> onDragRest;
    bool acceptDrags = true;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The grid cell every entry's text fits into, at least `least`.
    QSize FittingGrid(bool smallIcons, QSize least) const;

    QTimer m_rest;
    int m_hot = -1;
    QPoint m_lastPos;
};

// Upper command pane of a view frame.
class CToolView : public CFrameView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CToolView(QWidget* parent = nullptr);

    void Reload();
    QString ViewName() const { return m_viewName; }
    int ViewID() const { return m_viewID; }
    CToolCommandList* List() const { return m_list; }
    // Runs the selected items (a click or Enter), clearing their selection.
    void RunSelected();
    void SetIconMode(int smallIcons);
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    void OnInitialUpdate() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMenu(const QPoint& at);
    CToolCommandList* m_list = nullptr;
    QString m_viewName;
    int m_viewID = 0;
};

// Lower pane of a view frame: an empty small-icon list.
class CToolViewExt : public CFrameView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CToolViewExt(QWidget* parent = nullptr);
    QListWidget* List() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* m_list = nullptr;
};

// The tool window's view: large icons above a picture.
class CToolViewBkg : public CFrameView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CToolViewBkg(QWidget* parent = nullptr);
    void Reload();
    CToolCommandList* List() const { return m_list; }
    void RunSelected();
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    void OnInitialUpdate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CToolCommandList* m_list = nullptr;
    QLabel* m_picture = nullptr;
};

// The tool window: always maximized; it refuses closing while connected.
class CToolFrameBkg : public QWidget
{
    Q_OBJECT
public:
    explicit CToolFrameBkg(QWidget* parent = nullptr);
    CToolViewBkg* View() const { return m_view; }
    // Creates the tool window (an MDI child when the main window has an MDI area).
    static CToolFrameBkg* Create();
    // Closes it at disconnect, whatever the connection.
    void Destroy();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CToolViewBkg* m_view = nullptr;
    bool m_destroying = false;
};
