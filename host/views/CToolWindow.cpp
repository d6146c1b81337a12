// The tool window and the command panes.
#include "host/views/CToolWindow.h"

#include "host/HostContext.h"
#include "host/views/ViewSlots.h"

#include "core/SelectRow.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CSplitFrame.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace zq::host;

namespace zq::host::views {

namespace {
const QString Section = QStringLiteral("TOOL_SECTION");
// paintEvent and resizeEvent of CToolView share this height, so the list starts exactly where the
// title band ends.
constexpr int BandHeight = 28;

// The context keeps the image lists as plain integers. A zero handle comes back as a null pointer,
// which Fill tests before it asks for an icon.
const zq::win::ImageList* Images(bool small)
{
    const std::intptr_t handle = small ? Context().imageSmall : Context().imageLarge;
    return reinterpret_cast<const zq::win::ImageList*>(handle);
}

QColor Workspace() { return QApplication::palette().color(QPalette::Dark); }
} // namespace

// The one command list shared by the tool window and the upper panes. It does not announce
// changes: whoever edits it saves it and calls ReloadToolPanes.
ToolCommands& Tools()
{
    static ToolCommands tools;
    return tools;
}

// Replaces the list with the one in the ini file. Parts that are not numbers and ids without a
// registered function are dropped: "12, x, 40" gives 12 and 40 if both are registered.
void ToolCommands::Load()
{
    ids.clear();
    const CIniFile ini(Context().guiIniPath);
    QString text;
    if (!ini.GetString(QStringLiteral("TOOL_INDEX"), text, Section)) {
        // A new profile starts with the modules' main commands: the functions
        // placed on the tool window, in their order.
        for (const s_DynFunction& f : Reg().functions.GetByPlace(DYNPLACE_TOOL))
            if (f.id != 0 && std::find(ids.begin(), ids.end(), f.id) == ids.end())
                ids.push_back(f.id);
        // This text is no number, so the loop below adds nothing to the defaults just collected.
        text = QStringLiteral("ERROR");
    }
    for (const QString& part : text.split(QStringLiteral(", "))) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && Reg().functions.Find(id) >= 0)
            ids.push_back(id);
    }
    smallIcons = ini.GetInt(QStringLiteral("TOOL_SMALL"), Section) > 0 ? 1 : 0;
    loaded = true;
}

// Uses the same separator that Load splits at; the two must stay in step.
QString ToolCommands::IndexText() const
{
    QStringList parts;
    for (int id : ids)
        parts.push_back(QString::number(id));
    return parts.join(QStringLiteral(", "));
}

void ToolCommands::Save() const
{
    CIniFile ini(Context().guiIniPath);
    ini.WriteString(QStringLiteral("TOOL_INDEX"), IndexText(), Section);
    ini.WriteInt(QStringLiteral("TOOL_SMALL"), smallIcons, Section);
}

// Runs a command for a view, or with viewID -1 from the tool window, which belongs to none. param
// lives on the stack and is gone once Execute returns.
bool RunToolCommand(int functionID, int viewID, QWidget* target)
{
    s_DynFunctionParam param {viewID, DYNMODE_RUN, DYNPLACE_TOOL, 0, target, functionID};
    return Reg().functions.Execute(functionID, &param);
}

// Makes the open panes refill themselves from Tools(). The search covers the widgets of the whole
// application, so panes in other frames follow a change made in one of them.
void ReloadToolPanes()
{
    CExtWaitCursor wait;
    for (QWidget* w : QApplication::allWidgets())
        if (dynamic_cast<CToolView*>(w) || dynamic_cast<CToolViewBkg*>(w))
            zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(w), zq::win::WM_TOOL_RELOAD, 0, 0);
}

// Lets the user choose and order the commands. The present ones come first, ticked and in their
// order, then the other functions placed on the tool window. With ids 5, 3 and placed functions 3,
// 7 the dialog gets 5 and 3 ticked and 7 not.
bool SelectToolCommands()
{
    ToolCommands& tools = Tools();
    QList<s_SelectRow> rows;
    for (int id : tools.ids) {
        // A command whose function is not registered is not offered, so it also drops out of the
        // saved list on OK.
        if (Reg().functions.Find(id) < 0)
            continue;
        s_SelectRow row;
        row.ID = id;
        row.ticked = 1;
        row.text = CDynFunctions::GetPlainName(Reg().functions.Get(id));
        rows.push_back(row);
    }
    for (const s_DynFunction& f : Reg().functions.GetByPlace(DYNPLACE_TOOL)) {
        // rows grows during the loop, so this test also keeps a function that is placed twice from
        // being listed twice.
        if (std::any_of(rows.begin(), rows.end(), [&](const s_SelectRow& r) { return r.ID == f.id; }))
            continue;
        s_SelectRow row;
        row.ID = f.id;
        row.text = CDynFunctions::GetPlainName(f);
        rows.push_back(row);
    }
    // Cancelled: the list, the ini file and the panes stay as they were.
    if (!Slot59_SelectViews(&rows))
        return false;
    // The dialog returns the selected rows first and in the chosen order, so copying the ticked
    // ones in sequence keeps that order.
    tools.ids.clear();
    for (const s_SelectRow& row : rows)
        if (row.ticked)
            tools.ids.push_back(static_cast<int>(row.ID));
    tools.Save();
    ReloadToolPanes();
    return true;
}

} // namespace zq::host::views

using namespace zq::host::views;

// ---------------------------------------------------------------- the icon list

CToolCommandList::CToolCommandList(QWidget* parent) : QListWidget(parent), m_rest(this)
{
    zq::win::setCtrlId(this, 1157);
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setAcceptDrops(true);
    // Comes after setMovement, because static movement switches off drops on the viewport.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    QPalette p = palette();
    p.setColor(QPalette::Base, Workspace());
    p.setColor(QPalette::Text, Qt::white);
    setPalette(p);
    m_rest.setObjectName(QStringLiteral("dragRest"));  // its state is the list's: a drag resting
    // One rest runs the command once; dragMoveEvent starts the timer again.
    m_rest.setSingleShot(true);
    m_rest.setInterval(DragRestMs);
    connect(&m_rest, &QTimer::timeout, this, [this] {
        // m_hot is a row number, not a pointer, so it is looked up only when the timer fires. If
        // the list was refilled with fewer rows meanwhile, item() gives null and nothing runs.
        QListWidgetItem* hot = m_hot >= 0 ? item(m_hot) : nullptr;
        if (!hot || !onDragRest)
            return;
        CExtWaitCursor wait;
        onDragRest(hot->data(Qt::UserRole).toInt());
    });
}

// Rebuilds the items from Tools().ids and sets the layout for the icon size. Items are deleted and
// made anew, so no item pointer may be kept across this call.
void CToolCommandList::Fill(bool smallIcons)
{
    clear();
    const zq::win::ImageList* images = Images(smallIcons);
    const int size = smallIcons ? 16 : 32;
    setIconSize(QSize(size, size));
    // Small icons fill a column downwards before the next one starts; large icons fill a row
    // first.
    setFlow(smallIcons ? QListView::TopToBottom : QListView::LeftToRight);
    setWrapping(true);
    // Large icons: the text under the picture, broken between its words.
    setWordWrap(!smallIcons);
    for (int id : Tools().ids) {
        if (Reg().functions.Find(id) < 0)
            continue;
        const s_DynFunction f = Reg().functions.Get(id);
        auto* it = new QListWidgetItem(CDynFunctions::GetPlainName(f), this);
        // Without an image list or with a negative image number the item shows its text alone.
        if (images && f.image >= 0)
            it->setIcon(images->icon(f.image));
        // The function id travels with the item; clicks, Enter and a resting drag read it from
        // here.
        it->setData(Qt::UserRole, id);
        it->setForeground(Qt::white);
    }
    // Has to come last, since FittingGrid measures the finished items and the icon size set above.
    setGridSize(FittingGrid(smallIcons, smallIcons ? QSize(160, 24) : QSize(96, 72)));
}

// Finds one cell size that holds the largest item and is no smaller than least. For small icons, a
// text of 130 pixels needs 16 + 130 + 24 = 170, more than the minimum of 160; a text of 100 needs
// 140 and leaves it at 160.
QSize CToolCommandList::FittingGrid(bool smallIcons, QSize least) const
{
    // The room the item keeps around its text, on both sides together.
    constexpr int Padding = 12;
    const QFontMetrics metrics(font());
    int width = least.width();
    for (int i = 0; i < count(); ++i) {
        const QString text = item(i)->text();
        if (smallIcons) {
            width = std::max(width, iconSize().width() + metrics.horizontalAdvance(text) + 2 * Padding);
            continue;
        }
        // A line as wide as the longest word; the words beyond go below.
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            width = std::max(width, metrics.horizontalAdvance(word) + Padding);
    }
    int height = least.height();
    if (!smallIcons)
        for (int i = 0; i < count(); ++i) {
            const QRect lines = metrics.boundingRect(QRect(0, 0, width - Padding, 10000),
                                                     Qt::AlignHCenter | Qt::TextWordWrap, item(i)->text());
            height = std::max(height, iconSize().height() + lines.height() + Padding);
        }
    return {width, height};
}

// Only decides whether the list takes part in drags at all; dragMoveEvent judges the position.
void CToolCommandList::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptDrags) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CToolCommandList::dragMoveEvent(QDragMoveEvent* event)
{
    // Between two commands, or with drags switched off, there is no target: the wait ends, so a
    // command left behind cannot run late.
    QListWidgetItem* over = acceptDrags ? itemAt(event->position().toPoint()) : nullptr;
    if (!over) {
        m_hot = -1;
        m_rest.stop();
        event->ignore();
        return;
    }
    m_hot = row(over);
    // Shows which command would run. Making an item current emits no itemClicked, so this does not
    // start it.
    setCurrentItem(over);
    event->setDropAction(Qt::MoveAction);
    event->accept(visualItemRect(over));
    // Every new position restarts the wait: the drag must rest.
    if (event->position().toPoint() != m_lastPos || !m_rest.isActive()) {
        // A move event at the same point leaves a running timer alone, so the wait counts from the
        // moment the drag arrived there.
        m_lastPos = event->position().toPoint();
        m_rest.start();
    }
}

void CToolCommandList::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Stopping the timer cancels a command that was about to run.
    m_rest.stop();
    m_hot = -1;
    QListWidget::dragLeaveEvent(event);
}

void CToolCommandList::dropEvent(QDropEvent* event)
{
    // Dropping on a command does nothing: resting on it ran it.
    m_rest.stop();
    m_hot = -1;
    event->ignore();
}

// ---------------------------------------------------------------- upper pane

CToolView::CToolView(QWidget* parent) : CFrameView(parent)
{
    m_list = new CToolCommandList(this);
    m_list->installEventFilter(this);
    // The list gets the keys and focus changes, but its viewport gets the mouse presses, so both
    // need the filter.
    m_list->viewport()->installEventFilter(this);
    // m_viewID is read when the command runs, not here, where OnInitialUpdate has not set it yet.
    m_list->onDragRest = [this](int id) { RunToolCommand(id, m_viewID, this); };
    connect(m_list, &QListWidget::itemClicked, this, [this] { RunSelected(); });
    setMinimumWidth(60);
}

// Finds the view this pane belongs to by walking up to the nearest CSplitFrame, then has the list
// filled.
void CToolView::OnInitialUpdate()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CSplitFrame*>(w)) {
            m_viewID = frame->ViewID();
            break;
        }
    }
    // A pane outside a registered view's frame stays empty until a reload.
    if (m_viewID == 0 || Reg().views.Find(m_viewID) < 0) {
        // Drags are refused too, so a resting drag cannot run a command without a view.
        m_viewID = 0;
        m_list->acceptDrags = false;
        return;
    }
    m_viewName = zq::dyn::Text(Reg().views.GetAt(Reg().views.Find(m_viewID)).name);
    // The list is shared, so a later pane uses what an earlier one loaded; an empty list is read
    // again.
    if (!Tools().loaded || Tools().ids.empty())
        Tools().Load();
    // Posted, not called: the filling happens in windowProc after this method has returned.
    zq::win::postMsg(this, zq::win::WM_TOOL_RELOAD, 0, 0);
}

// Fill sets the grid anew on each call, so the wider spacing has to follow it. The fitted width
// stays and only the height is replaced, 36 in place of the usual 24.
void CToolView::Reload()
{
    m_list->Fill(Tools().smallIcons != 0);
    if (Tools().smallIcons) {
        // A looser column: the rows one and a half times apart.
        m_list->setGridSize(QSize(m_list->gridSize().width(), 36));
    }
}

// The setting is shared and saved, so the other upper panes change with this one.
void CToolView::SetIconMode(int smallIcons)
{
    Tools().smallIcons = smallIcons ? 1 : 0;
    Tools().Save();
    ReloadToolPanes();
}

// Runs the selected command for this pane's view. Single selection means at most one item, so a
// command that refills the list leaves no stale item pointer for a further round.
void CToolView::RunSelected()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    for (QListWidgetItem* item : selected) {
        // Deselected before the command runs, so a second Enter does not repeat it.
        item->setSelected(false);
        RunToolCommand(item->data(Qt::UserRole).toInt(), m_viewID, this);
    }
}

void CToolView::ShowMenu(const QPoint& at)
{
    m_list->clearSelection();
    QMenu menu(this);
    QAction* large = menu.addAction(QStringLiteral("Large icons"));
    QAction* small = menu.addAction(QStringLiteral("Small icons"));
    QAction* select = menu.addAction(QStringLiteral("Select commands"));
    // exec returns null when the menu is dismissed, and then none of the branches below applies.
    QAction* chosen = menu.exec(at);
    if (chosen == large)
        SetIconMode(0);
    else if (chosen == small)
        SetIconMode(1);
    else if (chosen == select)
        SelectToolCommands();
}

// The reload message arrives here posted by OnInitialUpdate or sent by ReloadToolPanes.
zq::win::LRESULT CToolView::windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    if (msg == zq::win::WM_TOOL_RELOAD) {
        Reload();
        return 0;
    }
    return CFrameView::windowProc(msg, wParam, lParam);
}

// Draws the title band with the view's name. The colour covers the upper 23 of 28 pixels and shows
// whether the list has the focus.
void CToolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect band(0, 0, width(), BandHeight);
    p.fillRect(band, palette().color(QPalette::Button));
    const QColor colour = m_list->hasFocus() ? palette().color(QPalette::Highlight) : Workspace();
    p.fillRect(band.adjusted(0, 0, 0, -5), colour);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(band.adjusted(2, 2, -2, -7), Qt::AlignCenter | Qt::TextSingleLine, m_viewName);
}

void CToolView::resizeEvent(QResizeEvent* event)
{
    // No layout places the list, so it is fitted under the band here. A pane lower than the band
    // gives height 0 instead of a negative one.
    m_list->setGeometry(0, BandHeight, width(), std::max(0, height() - BandHeight));
    CFrameView::resizeEvent(event);
}

bool CToolView::eventFilter(QObject* watched, QEvent* event)
{
    // The repaint gives the band its new focus colour. The event is not consumed, as the list must
    // handle its own focus change.
    if (watched == m_list && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        if (event->type() == QEvent::FocusOut)
            m_list->clearSelection();
        update();
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunSelected();
            return true;
        }
    }
    // Caught before the list sees it, so a right click opens the menu without selecting or running
    // a command.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ShowMenu(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    return CFrameView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- lower pane

CToolViewExt::CToolViewExt(QWidget* parent) : CFrameView(parent)
{
    m_list = new QListWidget(this);
    zq::win::setCtrlId(m_list, 1699);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(16, 16));
    m_list->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

// Swallows right presses, so they do not select an item in the list.
bool CToolViewExt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    return CFrameView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- tool window

CToolViewBkg::CToolViewBkg(QWidget* parent) : CFrameView(parent)
{
    m_list = new CToolCommandList(this);
    // Commands here run by click or Enter only; onDragRest is left unset as well.
    m_list->acceptDrags = false;
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::itemClicked, this, [this] { RunSelected(); });
    m_picture = new QLabel(this);
    zq::win::setCtrlId(m_picture, 1809);
    QPixmap picture(240, 64);
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 180), 2));
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(28);
        font.setBold(true);
        p.setFont(font);
        p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("zqDesk"));
    }
    m_picture->setPixmap(picture);
    m_picture->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_picture);
    // Needed for the Window colour set below to be painted behind the transparent picture.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Workspace());
    setPalette(p);
    m_list->setFrameShape(QFrame::NoFrame);
}

// Reads the ini file in any case, unlike CToolView, and fills the list at once.
void CToolViewBkg::OnInitialUpdate()
{
    Tools().Load();
    Reload();
}

void CToolViewBkg::Reload()
{
    // The tool window always shows large icons.
    m_list->Fill(false);
}

// Passes -1 as the view. The selection stays, unlike in CToolView.
void CToolViewBkg::RunSelected()
{
    for (QListWidgetItem* item : m_list->selectedItems())
        RunToolCommand(item->data(Qt::UserRole).toInt(), -1, this);
}

zq::win::LRESULT CToolViewBkg::windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    if (msg == zq::win::WM_TOOL_RELOAD) {
        Reload();
        return 0;
    }
    return CFrameView::windowProc(msg, wParam, lParam);
}

bool CToolViewBkg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Without a current item the key goes on to the list.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentItem()) {
            RunSelected();
            return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // No choice of icon size here, since Reload ignores that setting.
        QMenu menu(this);
        QAction* select = menu.addAction(QStringLiteral("Select commands"));
        if (menu.exec(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()) == select)
            SelectToolCommands();
        return true;
    }
    return CFrameView::eventFilter(watched, event);
}

CToolFrameBkg::CToolFrameBkg(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tool window"));
    m_view = new CToolViewBkg(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

// Creates the tool window inside the main window's MDI area, or as a window of its own when there
// is none. mainFrame is asked first, mainWindow only if mainFrame is not set.
CToolFrameBkg* CToolFrameBkg::Create()
{
    auto* frame = new CToolFrameBkg;
    const HostContext& c = Context();
    QWidget* main = c.mainFrame ? c.mainFrame() : (c.mainWindow ? c.mainWindow() : nullptr);
    QMdiArea* area = nullptr;
    if (auto* mw = qobject_cast<QMainWindow*>(main))
        area = qobject_cast<QMdiArea*>(mw->centralWidget());
    if (area) {
        // A view opened before (by the start-up script) stays in front.
        QMdiSubWindow* before = area->activeSubWindow();
        QMdiSubWindow* sub = area->addSubWindow(frame);
        sub->setWindowTitle(frame->windowTitle());
        sub->showMaximized();
        if (before)
            area->setActiveSubWindow(before);
    } else {
        frame->showMaximized();
    }
    // Runs only after the frame has its place, so the view starts inside its final parent.
    frame->m_view->InitialUpdate();
    return frame;
}

// Closes the window from the program's side, past the refusal in closeEvent.
void CToolFrameBkg::Destroy()
{
    // Set before close(), because closing the MDI subwindow also asks this widget, and a refusal
    // here would keep both open.
    m_destroying = true;
    QWidget* outer = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    outer->close();
    // Deleting the subwindow deletes this frame as its child. It is deferred, so the code still
    // running in the frame can finish.
    outer->deleteLater();
}

// Refuses to close while connected, unless Destroy started it.
void CToolFrameBkg::closeEvent(QCloseEvent* event)
{
    if (!m_destroying && IsConnected()) {
        AppMessageBox(QStringLiteral("This window cannot be closed"));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
