// CRecordSplitFrame and its splitter: layout per object type, bars and
// status panes, area highlight, paging, the lower area and the close query.
#include "ui/frames/CRecordSplitFrame.h"

#include "core/CResourceException.h"
#include "core/CAppLog.h"
#include "core/CIniFile.h"
#include "platform/qtlayer/AtRest.h"
#include "platform/qtlayer/CommandStateNotice.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "platform/qtlayer/ImageList.h"
#include "platform/qtlayer/MenuKeys.h"
#include "platform/qtlayer/PasteGuard.h"
#include "ui/CColorStatusBar.h"
#include "ui/TitleRoom.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/RecordGoneMessage.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/FinishCellEdits.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/NewRecords.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/ViewMenu.h"
#include "ui/frames/WindowPlacement.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QComboBox>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QSet>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

using namespace zq::frames;
using zq::win::CmdState;
using zq::win::UINT;

// ---------------------------------------------------------------- splitter

CFolderFrame* CRecordSplitter::UpperFolder() const
{
    return qobject_cast<CFolderFrame*>(Pane(0));
}

CFolderFrame* CRecordSplitter::LowerFolder() const
{
    return RowCount() > 1 ? qobject_cast<CFolderFrame*>(Pane(1)) : nullptr;
}

QWidget* CRecordSplitter::CreateView(int index)
{
    auto* folder = new CFolderFrame(this);
    folder->viewIDs = index == 0 ? upperViews : lowerViews;
    folder->showTabs = index == 0 ? upperViews.size() >= 2 : !lowerViews.isEmpty();
    // A window smaller than its form (on a small screen, or made so by the
    // user) scrolls the form rather than draw its fields over each other.
    folder->scrollPage = index == 0;
    // The first page is shown without activating it while the window is
    // being made; a later split activates the new page.
    const bool activate = !(index == 0 && m_creating) && !quietSplit;
    m_creating = false;
    if (!folder->CreateFolder(activate)) {
        delete folder;
        return nullptr;
    }
    return folder;
}

// ---------------------------------------------------------------- frame

CRecordSplitFrame::CRecordSplitFrame(std::int64_t rID, QWidget* parent)
    : QMainWindow(parent)
    , m_rID(rID)
{
    IFrameData* data = FrameData();
    if (!data || !data->GetRegistration(rID, registration) || registration.ID == 0) {
        zq::RootLog().LogSource(QStringLiteral("CRecordSplitFrame::CRecordSplitFrame"), LogLevel::Error,
                                u"Record %I64i does not exist", static_cast<qlonglong>(rID));
        throw CResourceException(QStringLiteral("Record %1 does not exist").arg(rID));
    }
    setAttribute(Qt::WA_DeleteOnClose, false);
    zq::frames::MarkWindowOpened(this);
    m_router.setFrame(this);
    m_splitter = new CRecordSplitter(this);
    qApp->installEventFilter(this);
    // The keys its menus show are the window's, also in a field.
    zq::win::KeepMenuKeys(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || now->window() != this)
            return;
        for (QWidget* w = now; w && w != this; w = w->parentWidget()) {
            if (auto* view = qobject_cast<CFrameView*>(w)) {
                if (view != m_activeView)
                    SetActiveView(view, false);
                return;
            }
        }
    });
}

CRecordSplitFrame::~CRecordSplitFrame()
{
    qApp->removeEventFilter(this);
}

void CRecordSplitFrame::SetViews(const QList<int>& recordViews, const QList<int>& childViews)
{
    m_splitter->upperViews = recordViews;
    m_splitter->lowerViews = childViews;
}

QString CRecordSplitFrame::LayoutSection() const
{
    return ObjectTypeKey(m_rID);
}

void CRecordSplitFrame::LoadLayout()
{
    const CIniFile ini(GuiPath());
    const QString section = LayoutSection();
    flags = ini.GetInt(QStringLiteral("RECORD_FLAGS"), section);
    topHeight = ini.GetInt(QStringLiteral("RECORD_TOPHEIGHT"), section);
    QString pos;
    m_storedLayout = ini.GetString(QStringLiteral("RECORD_OPENPOS"), pos, section);
    // A record kind never laid out shows its pages of linked records.
    if (!m_storedLayout && !ini.GetString(QStringLiteral("RECORD_FLAGS"), pos, section))
        flags = 2;
    if (m_storedLayout) {
        const QStringList parts = pos.split(QLatin1Char(';'));
        // Fields are parsed in order; the first bad one ends the parse.
        for (int i = 0; i < 4 && i < parts.size(); ++i) {
            bool ok = false;
            const int v = parts[i].trimmed().toInt(&ok);
            if (!ok)
                break;
            m_open[i] = v;
        }
    }
    m_open[0] = std::max(0, m_open[0]);
    m_open[1] = std::max(0, m_open[1]);
    if (m_open[2] - m_open[0] < 100)
        m_open[2] = m_open[0] + 100;
    if (m_open[3] - m_open[1] < 100)
        m_open[3] = m_open[1] + 100;
}

void CRecordSplitFrame::SaveLayout()
{
    flags &= ~(2 | 4);
    if (m_splitter->RowCount() > 1) {
        flags |= 2;
        topHeight = m_splitter->GetRowHeight(0);
    }
    if (isMaximized())
        flags |= 4;
    // Size and place are kept as they are applied again (PlaceIn): the
    // window's own, without the window manager's frame, so that it neither
    // grows nor creeps from one opening to the next.
    const QRect r = geometry();
    m_open[0] = std::max(0, r.left());
    m_open[1] = std::max(0, r.top());
    m_open[2] = m_open[0] + width();
    m_open[3] = m_open[1] + height();
    CIniFile ini(GuiPath());
    const QString section = LayoutSection();
    ini.WriteInt(QStringLiteral("RECORD_FLAGS"), flags, section);
    ini.WriteInt(QStringLiteral("RECORD_TOPHEIGHT"), topHeight, section);
    ini.WriteString(QStringLiteral("RECORD_OPENPOS"),
                    QStringLiteral("%1;%2;%3;%4").arg(m_open[0]).arg(m_open[1]).arg(m_open[2]).arg(m_open[3]), section);
    ini.WriteString(QStringLiteral("RECORD_BARS"), QString::fromLatin1(saveState().toBase64()), section);
}

bool CRecordSplitFrame::Create()
{
    LoadLayout();
    resize(m_open[2] - m_open[0], m_open[3] - m_open[1]);
    setFont(zq::win::GetControlFont());
    BuildMenus();
    BuildBars();
    connect(&zq::win::CommandStateNotice::instance(), &zq::win::CommandStateNotice::changed, this,
            [this] { UpdateRecordBar(); });
    setCentralWidget(m_splitter);
    if (!m_splitter->CreateDynamic(2, 1, 50, 50, IdFirstPane))
        return false;
    // Without a stored layout the form keeps the height it asks for above the pages.
    if (!m_storedLayout && UpperFolder())
        topHeight = UpperFolder()->sizeHint().height();
    // The saved bar state is used only when it names the bars this window has.
    QString bars;
    if (CIniFile(GuiPath()).GetString(QStringLiteral("RECORD_BARS"), bars, LayoutSection()))
        restoreState(QByteArray::fromBase64(bars.toLatin1()));
    if (flags & 4)
        setWindowState(windowState() | Qt::WindowMaximized);
    ActivateFrame();
    if (!m_storedLayout)
        FitInto(screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    return true;
}

QSize CRecordSplitFrame::ChromeSize() const
{
    return (sizeHint() - m_splitter->sizeHint()).expandedTo(QSize(0, 0));
}

int CRecordSplitFrame::FormLeastHeight() const
{
    CFolderFrame* upper = UpperFolder();
    if (!upper || !upper->Page() || !upper->sizeHint().isValid())
        return 0;
    return upper->Page()->minimumSizeHint().height() + upper->sizeHint().height() - upper->Page()->sizeHint().height();
}

QSize CRecordSplitFrame::LeastSize() const
{
    const int pages = LowerFolder() ? m_splitter->handleWidth() + LowerPaneLeast : 0;
    return QSize(0, ChromeSize().height() + FormLeastHeight() + pages).expandedTo(minimumSize());
}

QRect CRecordSplitFrame::RoomFor(const QSize& size) const
{
    for (const QRect& room : m_rooms)
        if (room.width() >= size.width() && room.height() >= size.height())
            return room;
    if (!m_rooms.isEmpty())
        return m_rooms.last();
    return screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
}

void CRecordSplitFrame::FitInto(const QRect& room)
{
    const QSize chrome = ChromeSize();
    CFolderFrame* upper = UpperFolder();
    const QSize form = upper && upper->sizeHint().isValid() ? upper->sizeHint() : QSize(400, 300);
    const int formLeast = std::min(form.height(), FormLeastHeight());
    CFolderFrame* lower = LowerFolder();
    const int handle = lower ? m_splitter->handleWidth() : 0;
    QSize want(form.width(), form.height() + (lower ? handle + LowerPaneHeight : 0));
    want = (want + chrome).expandedTo(minimumSize()).boundedTo(room.size());
    setGeometry(QRect(QPoint(room.left() + (room.width() - want.width()) / 2, room.top() + (room.height() - want.height()) / 2),
                      want));
    if (!lower)
        return;
    // The form keeps its height; the pages give way first, down to a few
    // rows; a room smaller still leaves the form less, and it scrolls.
    const int available = want.height() - chrome.height() - handle;
    const int top = std::min(std::min(form.height(), std::max(formLeast, available - LowerPaneHeight)), available - LowerPaneLeast);
    topHeight = std::clamp(top, 0, std::max(0, available));
    m_splitter->SetFirstPaneSize(topHeight);
}

void CRecordSplitFrame::PlaceIn(const QList<QRect>& rooms)
{
    if (rooms.isEmpty() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    m_rooms = rooms;
    const QRect room = RoomFor(LeastSize());
    if (!m_storedLayout) {
        FitInto(room);
        // A larger room than the preferred one: as near the main window as it allows.
        if (room != rooms.first()) {
            QRect frame = geometry();
            frame.moveCenter(rooms.first().center());
            setGeometry(KeptIn(frame, room));
        }
    } else {
        // Where it was left, moved into the room and no larger than it.
        setGeometry(KeptIn(QRect(QPoint(m_open[0], m_open[1]), size().boundedTo(room.size())), room));
    }
    m_placed = geometry();
}

void CRecordSplitFrame::KeepFrameOnScreen()
{
    if (m_framed || !isVisible() || !screen() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QRect client = geometry();
    const QRect outer = frameGeometry();
    // Not framed yet, or no window manager frames it.
    if (outer == client)
        return;
    m_framed = true;
    // Only a window placed on the screen whose frame runs past its edge: the
    // window manager may also have moved it by its frame.
    const QRect available = screen()->availableGeometry();
    if (!available.contains(m_placed) || available.contains(outer))
        return;
    const QMargins frame(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                         outer.bottom() - client.bottom());
    setGeometry(FramedWithin(client, frame, available));
}

void CRecordSplitFrame::GrowForForm()
{
    CFolderFrame* upper = UpperFolder();
    if (!upper || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QSize grow = (upper->sizeHint() - upper->size()).expandedTo(QSize(0, 0));
    if (grow.isNull())
        return;
    const int formHeight = upper->height() + grow.height();
    QRect frame = geometry();
    const QRect room = RoomFor(frame.size() + grow);
    frame.setSize((frame.size() + grow).boundedTo(room.size()));
    // Kept on the screen when it grows past its right or bottom edge.
    setGeometry(KeptIn(frame, room));
    if (LowerFolder())
        m_splitter->SetFirstPaneSize(formHeight);
}

QAction* CRecordSplitFrame::MakeAction(const QString& text, UINT id, const QKeySequence& key)
{
    auto* action = new QAction(text, this);
    zq::win::setCommandId(action, id);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    m_actions.append(action);
    return action;
}

namespace {

// The keys of the record window and the commands they send. Keys that the
// application keeps for itself (F1 help) are not among them.
struct Accelerator {
    QKeySequence key;
    UINT id;
};

const std::vector<Accelerator>& Accelerators()
{
    static const std::vector<Accelerator> table = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), 33982},
        {QKeySequence(Qt::CTRL | Qt::Key_D), CmdDelete},
        {QKeySequence(Qt::CTRL | Qt::Key_F), CmdFindText},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), CmdFindRid},
        {QKeySequence(Qt::CTRL | Qt::Key_G), 33944},
        {QKeySequence(Qt::CTRL | Qt::Key_H), 33964},
        {QKeySequence(Qt::CTRL | Qt::Key_I), CmdDetails},
        {QKeySequence(Qt::CTRL | Qt::Key_L), 33005},
        {QKeySequence(Qt::CTRL | Qt::Key_N), CmdNew},
        {QKeySequence(Qt::CTRL | Qt::Key_O), CmdOpen},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), 33959},
        {QKeySequence(Qt::CTRL | Qt::Key_R), CmdRefresh},
        {QKeySequence(Qt::CTRL | Qt::Key_S), CmdSave},
        {QKeySequence(Qt::CTRL | Qt::Key_U), CmdChangeOwner},
        {QKeySequence(Qt::ALT | Qt::Key_Down), CmdAreaDown},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down), 33901},
        {QKeySequence(Qt::Key_F11), 33943},
        {QKeySequence(Qt::Key_F2), CmdSaveClose},
        {QKeySequence(Qt::Key_F3), 1078},
        {QKeySequence(Qt::Key_F4), 33003},
        {QKeySequence(Qt::Key_F5), 1073},
        {QKeySequence(Qt::Key_F6), 1075},
        {QKeySequence(Qt::Key_F7), 1076},
        {QKeySequence(Qt::Key_F8), 1077},
        {QKeySequence(Qt::Key_F9), CmdNextPane},
        {QKeySequence(Qt::ALT | Qt::Key_Left), 33078},
        {QKeySequence(Qt::ALT | Qt::Key_Right), 33082},
        {QKeySequence(Qt::ALT | Qt::Key_Up), CmdAreaUp},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up), 33900},
        {QKeySequence(Qt::CTRL | Qt::Key_W), 33963},
    };
    return table;
}

// Cut, copy and paste act on the focused control: an edit through its own
// operation, any other control through the key it knows them by.
void EditCommand(UINT id)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) {
        if (id == CmdEditPaste)
            zq::win::Paste(focus);
        else
            QMetaObject::invokeMethod(focus, id == CmdEditCut ? "cut" : "copy");
        return;
    }
    const int key = id == CmdEditCut ? Qt::Key_X : id == CmdEditCopy ? Qt::Key_C : Qt::Key_V;
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(focus, &press);
}

} // namespace

QList<QPair<QKeySequence, UINT>> CRecordSplitFrame::ShortcutTable()
{
    QList<QPair<QKeySequence, UINT>> out;
    for (const Accelerator& a : Accelerators())
        out.append({a.key, a.id});
    return out;
}

void CRecordSplitFrame::BuildMenus()
{
    // The menus show each item's key in its text; the keys themselves are
    // the window's accelerators below, so that no key is bound twice.
    struct Item { const char* text; UINT id; };
    const auto fill = [this](QMenu* menu, std::initializer_list<Item> items) {
        for (const Item& item : items) {
            if (item.id == 0)
                menu->addSeparator();
            else
                menu->addAction(MakeAction(QString::fromUtf8(item.text), item.id));
        }
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnMenuAboutToShow(menu); });
        return menu;
    };
    fill(menuBar()->addMenu(QStringLiteral("&Record")),
         {{"&New\tCtrl+N", CmdNew},
          {"&Delete\tCtrl+D", CmdDelete},
          {"&Open\tCtrl+O", CmdOpen},
          {"", 0},
          {"S&ave *\tCtrl+S", CmdSave},
          {"&Save and close *\tF2", CmdSaveClose},
          {"&Close *\tAlt+F4", CmdCloseQuery},
          {"", 0},
          {"Record detail information\tCtrl+I", CmdDetails},
          {"", 0},
          {"&Duplicate", CmdDuplicate},
          {"Change &owner\tCtrl+U", CmdChangeOwner},
          {"Change original &language", CmdSetLanguage},
          {"&Upgrade record", CmdUpgrade}});
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    fill(view->addMenu(QStringLiteral("&Toolbar")), {{"Standard", IdStandardBar}, {"Record &edit", IdEditBar}});
    fill(view, {{"Status &Bar", CmdStatusBar},
                {"&Child window", CmdChildWindow},
                {"", 0},
                {"&Refresh *\tCtrl+R", CmdRefresh},
                {"Save user interface", CmdSaveLayout},
                {"&Hide selection", CmdHideSelection}});
    fill(menuBar()->addMenu(QStringLiteral("&Edit")),
         {{"Cu&t\tCtrl+X", CmdEditCut},
          {"&Copy\tCtrl+C", CmdEditCopy},
          {"&Paste\tCtrl+V", CmdEditPaste},
          {"", 0},
          {"&Find text\tCtrl+F", CmdFindText},
          {"Find RID\tCtrl+Shift+F", CmdFindRid}});
    QMenu* help = fill(menuBar()->addMenu(QStringLiteral("&?")), {{"&Help\tF1", CmdHelp}, {"About...", CmdAbout}});
    // The menu of the active page's view goes in before "&?".
    m_helpMenu = help->menuAction();
    m_viewMenu = new CViewMenu(
        menuBar(), [this](QWidget*, UINT id) { RouteCommand(id); },
        [this](QWidget*, UINT id) { return CommandState(id); }, this);
    QSet<UINT> inMenus;
    for (QAction* a : m_actions)  // so far the menus' items only
        if (const UINT id = zq::win::commandId(a))
            inMenus.insert(id);
    for (const Accelerator& a : Accelerators()) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("key-%1").arg(a.id));
        action->setShortcut(a.key);
        action->setShortcutContext(Qt::WindowShortcut);
        // A key whose menu item is disabled sends nothing, as the item would not.
        connect(action, &QAction::triggered, this, [this, id = a.id, checked = inMenus.contains(a.id)] {
            if (!checked || CommandState(id).enabled)
                RouteCommand(id);
        });
        addAction(action);
    }
}

void CRecordSplitFrame::OnMenuAboutToShow(QMenu* menu)
{
    // The function registry fills the menus it knows for the active view.
    if (m_activeView && FillFunctionMenu(menu, this, m_activeView))
        return;
    for (QAction* a : menu->actions()) {
        if (const UINT id = zq::win::commandId(a)) {
            const CmdState s = CommandState(id);
            a->setEnabled(s.enabled);
            a->setCheckable(s.checked || a->isCheckable());
            a->setChecked(s.checked);
        }
    }
}

void CRecordSplitFrame::UpdateRecordBar()
{
    if (!recordBar || !isVisible())
        return;
    const zq::win::ComputingCommandStates computing;
    for (QAction* a : recordBar->actions())
        if (const UINT id = zq::win::commandId(a))
            a->setEnabled(CommandState(id).enabled);
}

void CRecordSplitFrame::BuildBars()
{
    QStyle* st = style();
    struct Button { UINT id; QStyle::StandardPixmap icon; const char* tip; };
    const auto makeBar = [&](int id, const char* title, std::initializer_list<Button> buttons) {
        auto* bar = addToolBar(QString::fromUtf8(title));
        bar->setObjectName(QString::number(id));
        bar->setIconSize(QSize(16, 16));
        for (const Button& b : buttons) {
            if (b.id == 0) {
                bar->addSeparator();
                continue;
            }
            QAction* a = MakeAction(QString::fromUtf8(b.tip), b.id);
            a->setIcon(st->standardIcon(b.icon));
            bar->addAction(a);
        }
        return bar;
    };
    recordBar = makeBar(IdRecordBar, "Record",
                        {{CmdRefresh, QStyle::SP_BrowserReload, "Refresh"},
                         {0, {}, ""},
                         {CmdOpen, QStyle::SP_DirOpenIcon, "Open"},
                         {CmdNew, QStyle::SP_FileIcon, "New"},
                         {CmdDelete, QStyle::SP_TrashIcon, "Delete"},
                         {CmdDuplicate, QStyle::SP_FileLinkIcon, "Duplicate"},
                         {0, {}, ""},
                         {CmdFindText, QStyle::SP_FileDialogContentsView, "Find text"},
                         {CmdChangeOwner, QStyle::SP_DirHomeIcon, "Change owner"},
                         {CmdLock, QStyle::SP_MessageBoxWarning, "Lock"},
                         {CmdSetLanguage, QStyle::SP_ComputerIcon, "Change original language"},
                         {CmdDetails, QStyle::SP_FileDialogInfoView, "Record detail information"},
                         {CmdShares, QStyle::SP_DriveNetIcon, "Shares"},
                         {CmdTranslations, QStyle::SP_DialogHelpButton, "Translations"}});
    editBar = makeBar(IdEditBar, "Record edit",
                      {{CmdSave, QStyle::SP_DialogSaveButton, "Save"},
                       {CmdSaveClose, QStyle::SP_DialogApplyButton, "Save and close"},
                       {CmdDragRecord, QStyle::SP_ArrowRight, "Drag opened record"}});
    // Pressing the drag button starts a drag of this one record.
    if (auto* drag = qobject_cast<QToolButton*>(editBar->widgetForAction(editBar->actions().last()))) {
        connect(drag, &QToolButton::pressed, this, [this] {
            std::vector<std::int64_t> ids {m_rID};
            zq::grid::DragRecords(0, ids, registration.OID, 0, 0, 1);
        });
    }
    m_statusBar = new CColorStatusBar(this);
    zq::win::setCtrlId(m_statusBar, IdStatusBar);
    setStatusBar(m_statusBar);
    const int quarter = std::max(200, (screen() ? screen()->size().width() : 1200) / 4);
    m_statusBar->SetPaneWidth(1, std::max(120, quarter / 3));
    m_statusBar->SetPaneWidth(2, std::max(200, quarter * 2 / 3));
}

void CRecordSplitFrame::ActivateFrame()
{
    IFrameData* data = FrameData();
    UpdateTitle();
    // The window opens wide enough for its title; a title changed later (a
    // saved name) leaves the window the size it has.
    m_titleWidth = zq::ui::TitleTextWidth(windowTitle()) + zq::ui::TitleBarReserve;
    if (const zq::win::ImageList* icons = SmallIcons())
        setWindowIcon(icons->icon(data->ObjectTypeIcon(registration.OID, registration.OTYPE)));
    RegisterChangeWindow(this);
    UpdateStatusPanes();
    if (flags & 2) {
        // The pages opened with the window leave the form active.
        m_splitter->quietSplit = true;
        RouteCommand(CmdChildWindow);
        m_splitter->quietSplit = false;
    }
    if (CFolderFrame* upper = UpperFolder())
        SetActiveView(FirstViewIn(upper->Page()), true);
    UpdateLeastSize();
}

void CRecordSplitFrame::UpdateLeastSize()
{
    if (!m_activeView)
        return;
    int width = std::max(400, layout() ? layout()->minimumSize().width() : 0);
    width = std::max(width, screen() ? std::min(m_titleWidth, screen()->availableGeometry().width()) : m_titleWidth);
    if (minimumSize() != QSize(width, 300))
        setMinimumSize(width, 300);
}

bool CRecordSplitFrame::event(QEvent* event)
{
    const bool done = QMainWindow::event(event);
    // A page shown, a part of a form shown or a status text changed: the
    // least width follows.
    if (event->type() == QEvent::LayoutRequest)
        UpdateLeastSize();
    return done;
}

void CRecordSplitFrame::UpdateTitle()
{
    IFrameData* data = FrameData();
    const QString typeName = data->ObjectTypeName(registration.OID, registration.OTYPE);
    const QString title = data->Title(m_rID, ActualLanguage(), 64);
    setWindowTitle(QStringLiteral("%1: %2 (RID%3)").arg(typeName, title, registration.REG_ID));
}

void CRecordSplitFrame::UpdateStatusPanes()
{
    IFrameData* data = FrameData();
    const std::int64_t actual = ActualLanguage();
    const zq::win::COLORREF face = zq::win::sysColor(zq::win::SysColor::ButtonFace);
    const QString language = data->LanguageName(registration.DEFAULT_LANGUAGE, actual);
    m_statusBar->SetPaneText(1, QStringLiteral("record: %1").arg(language),
                             registration.DEFAULT_LANGUAGE == actual
                                 ? face
                                 : static_cast<zq::win::COLORREF>(OptionInt(QStringLiteral("langdiffcolor_bkg"))));
    m_statusBar->SetPaneText(2, OwnerText(registration),
                             data->HasAccess(registration)
                                 ? face
                                 : static_cast<zq::win::COLORREF>(OptionInt(QStringLiteral("noaccesscolor_bkg"))));
}

CFolderFrame* CRecordSplitFrame::UpperFolder() const { return m_splitter->UpperFolder(); }
CFolderFrame* CRecordSplitFrame::LowerFolder() const { return m_splitter->LowerFolder(); }

CFolderFrame* CRecordSplitFrame::FolderOfActiveView() const
{
    CFolderFrame* lower = LowerFolder();
    if (lower && IsInside(m_activeView, lower))
        return lower;
    return UpperFolder();
}

void CRecordSplitFrame::SetActiveView(CFrameView* view, bool notify)
{
    m_activeView = view;
    m_router.setActiveView(view);
    // The keys go to the view's field, not to the view, which takes none.
    if (view && notify)
        FocusTarget(view)->setFocus(Qt::OtherFocusReason);
    UpdateHighlight();
    if (m_viewMenu)
        m_viewMenu->Update(this, view, m_helpMenu);
}

void CRecordSplitFrame::UpdateHighlight()
{
    if (m_activeView == lastActiveView)
        return;
    CFolderFrame* upper = UpperFolder();
    CFolderFrame* lower = LowerFolder();
    if (upper)
        upper->SetHighlight(m_splitter->RowCount() == 1 || IsInside(m_activeView, upper));
    if (lower)
        lower->SetHighlight(IsInside(m_activeView, lower));
    lastActiveView = m_activeView;
}

CmdState CRecordSplitFrame::CommandState(UINT id)
{
    UpdateHighlight();
    CmdState state;
    switch (id) {
    case CmdRefresh:
    case CmdDragRecord:
    case CmdSaveLayout:
    case CmdAreaUp:
    case CmdAreaDown:
        return state;
    case CmdChildWindow:
        state.enabled = !m_splitter->lowerViews.isEmpty();
        state.checked = m_splitter->RowCount() == 2;
        return state;
    case CmdCloseQuery:
        return state;
    case CmdNextPane:
        state.enabled = m_splitter->RowCount() == 2;
        return state;
    case CmdEditCut:
    case CmdEditCopy:
    case CmdEditPaste:
        state.enabled = QApplication::focusWidget() && QApplication::focusWidget()->window() == this;
        return state;
    default:
        return m_router.state(id);
    }
}

void CRecordSplitFrame::ActivateOtherArea()
{
    CFolderFrame* upper = UpperFolder();
    CFolderFrame* lower = LowerFolder();
    if (!upper || !lower)
        return;
    CFolderFrame* other = IsInside(m_activeView, lower) ? upper : lower;
    SetActiveView(FirstViewIn(other->Page()), true);
}

namespace {

// Commands that leave a cell being typed in open: the clipboard's act on its
// editor, and saving the layout is sent to every window at once.
bool KeepsCellEditor(UINT id)
{
    return id == CmdEditCut || id == CmdEditCopy || id == CmdEditPaste || id == CmdSaveLayout;
}

} // namespace

bool CRecordSplitFrame::RouteCommand(UINT id)
{
    UpdateHighlight();
    // Every other command, whichever page it is for, reads or writes the
    // record or moves the user elsewhere: a cell being typed in any page is
    // finished first, as Enter does. The user who goes on typing has taken
    // the command.
    if (!KeepsCellEditor(id) && !FinishCellEdits(this))
        return true;
    switch (id) {
    case CmdRefresh: {
        CExtWaitCursor wait;
        RouteCmdToChildren(m_splitter, CmdRefresh);
        return true;
    }
    case CmdDragRecord:
        return true;
    case CmdCloseQuery:
        // The menu's Close closes whenever the record's form allows it (it is asked on close).
        close();
        return true;
    case CmdEditCut:
    case CmdEditCopy:
    case CmdEditPaste:
        EditCommand(id);
        return true;
    case CmdNextPane:
        ActivateOtherArea();
        return true;
    case CmdAreaUp:
        if (CFolderFrame* upper = UpperFolder(); upper && !IsInside(m_activeView, upper))
            SetActiveView(FirstViewIn(upper->Page()), true);
        return true;
    case CmdAreaDown:
        if (CFolderFrame* lower = LowerFolder(); lower && !IsInside(m_activeView, lower))
            SetActiveView(FirstViewIn(lower->Page()), true);
        return true;
    case CmdSaveLayout: {
        CExtWaitCursor wait;
        RouteCmdToChildren(m_splitter, CmdSaveLayout);
        SaveLayout();
        return true;
    }
    case CmdChildWindow:
        if (m_splitter->lowerViews.isEmpty())
            return true;
        if (m_splitter->RowCount() == 1)
            m_splitter->SplitRow(topHeight);
        else
            m_splitter->DeleteRow(1);
        UpdateHighlight();
        return true;
    default:
        break;
    }
    // Functions registered for the active view run before the usual route.
    s_DynServices* services = Services();
    if (m_activeView && services && services->ExecuteFunction && services->GetViewID) {
        if (services->ExecuteFunction(this, static_cast<int>(id), 1, services->GetViewID(m_activeView)))
            return true;
    }
    return m_router.execute(id);
}

bool CRecordSplitFrame::onCommand(UINT id)
{
    switch (id) {
    case CmdCloseQuery:
        close();
        return true;
    case IdEditBar:
        editBar->setVisible(!editBar->isVisible());
        return true;
    case IdStandardBar:  // the window's standard bar is its record bar
    case IdRecordBar:
        recordBar->setVisible(!recordBar->isVisible());
        return true;
    case CmdStatusBar:
        m_statusBar->setVisible(!m_statusBar->isVisible());
        return true;
    default:
        return false;
    }
}

bool CRecordSplitFrame::onCommandState(UINT id, CmdState& state)
{
    switch (id) {
    case CmdCloseQuery:
        state.enabled = true;
        return true;
    case IdEditBar:
        state.checked = editBar->isVisible();
        return true;
    case IdStandardBar:
    case IdRecordBar:
        state.checked = recordBar->isVisible();
        return true;
    case CmdStatusBar:
        state.checked = m_statusBar->isVisible();
        return true;
    default:
        return false;
    }
}

zq::win::LRESULT CRecordSplitFrame::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM)
{
    if (msg == zq::win::WM_RECORD_CHANGED && wParam) {
        const auto* change = reinterpret_cast<const s_RecordChange*>(wParam);
        if (change->objectType.OID == daoLANGUAGE_DOMAIN)
            UpdateStatusPanes();
        if (change->registration.ID == m_rID) {
            registration = change->registration;
            UpdateStatusPanes();
            UpdateTitle();
        }
        return 0;
    }
    if (msg == zq::win::WM_COMMAND_ID)
        return RouteCommand(static_cast<UINT>(wParam)) ? 1 : 0;
    return 0;
}

bool CRecordSplitFrame::PreTranslateMessage(QKeyEvent* event, QWidget* receiver)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // An open drop-down list takes the key for itself, and so does a
        // grid's cell editor (Escape cancels the edit only).
        QWidget* focus = receiver ? receiver : QApplication::focusWidget();
        auto* combo = qobject_cast<QComboBox*>(focus);
        if (combo && combo->view() && combo->view()->isVisible())
            return false;
        if (CExtGrid::EditingGridOf(focus))
            return false;
        zq::win::CloseWhenAtRest(this);
        return false;
    }
    if ((key == Qt::Key_PageDown || key == Qt::Key_PageUp) && event->modifiers() == Qt::ControlModifier) {
        if (CFolderFrame* folder = FolderOfActiveView())
            folder->ShowNextPage(key == Qt::Key_PageUp);
        return true;
    }
    return false;
}

bool CRecordSplitFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Shown on the screen, the window has the frame its window manager gave it.
    if (event->type() == QEvent::Expose && !m_framed && watched == windowHandle())
        QTimer::singleShot(0, this, [this] { KeepFrameOnScreen(); });
    // A key press is over once its release comes: a later press may reuse
    // the address of the one seen last.
    if (event->type() == QEvent::KeyRelease)
        m_seenKey = nullptr;
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A key passed on to the parents comes by again: look at it once.
        const bool passedOn = event == m_seenKey && w && m_seenBy && w == m_seenBy->parentWidget();
        m_seenKey = event;
        m_seenBy = w;
        if (w && w->window() == this && !passedOn)
            return PreTranslateMessage(static_cast<QKeyEvent*>(event), w);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CRecordSplitFrame::closeEvent(QCloseEvent* event)
{
    // A command of the window may wait under an open message or menu.
    if (zq::win::PostponeCloseUntilRest(this, event))
        return;
    if (!FinishCellEdits(this)) {
        event->ignore();
        return;
    }
    // The record's form may refuse while it holds unsaved changes.
    CFolderFrame* upper = UpperFolder();
    if (upper && upper->Page() && AskClose(upper->Page()) == CloseAnswer::Refuse) {
        event->ignore();
        return;
    }
    // The size, the splitter and the pages shown are kept for the record kind.
    SaveLayout();
    event->accept();
    // A record New made and nobody touched goes with its window.
    zq::frames::RecordWindowClosed(m_rID);
}
