// The diary window: folder frame and day grid side by side.
#include "modules/diary/CDiaryDayFrame.h"

#include "modules/diary/CDiaryDayOverView.h"
#include "modules/diary/DiaryModule.h"
#include "modules/diary/DiaryNavigator.h"
#include "modules/diary/DiaryTables.h"

#include "core/CIniFile.h"
#include "protocol/DynMessageTables.h"
#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/KeyTable.h"
#include "ui/frames/SplitterColumns.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

using zq::win::UINT;

namespace zq::diary {
namespace {

constexpr int DiaryFirstPaneID = 0xE900;
// The commands of the diary's keys Alt+Left and Alt+Right.
constexpr UINT CmdAltLeft = 33078;
constexpr UINT CmdAltRight = 33082;

} // namespace

CDiaryDayFrame::CDiaryDayFrame(QWidget* parent)
    : CFrameView(parent)
{
    setObjectName(QStringLiteral("DiaryDayFrame"));
    m_splitter = new CExtSplitterWnd(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    m_splitter->SetPanes(
        [this](QWidget* parent) -> QWidget* {
            m_folder = new CFolderFrame(parent);
            m_folder->viewIDs = {DiaryDayView, DiaryMonthView};
            m_folder->showTabs = true;
            return m_folder;
        },
        [this](QWidget* parent) -> QWidget* {
            m_grid = new CDiaryDayOverView(parent);
            return m_grid;
        },
        false, true);
    qApp->installEventFilter(this);
    // The diary's key table.
    zq::frames::LoadKeyTable(this, {{QKeySequence(Qt::ALT | Qt::Key_Left), CmdAltLeft},
                                    {QKeySequence(Qt::ALT | Qt::Key_Right), CmdAltRight}});
}

QString CDiaryDayFrame::Section() const
{
    QString section;
    if (s_DynServices* s = State().services; s && s->GetViewSection)
        s->GetViewSection(&section, DiaryFrameView);
    return section;
}

void CDiaryDayFrame::OnInitialUpdate()
{
    const CIniFile ini(zq::dyn::GuiIniPath(State().services));
    m_rightWidth = ini.GetInt(QStringLiteral("DIARY_SPLIT_WIDTH"), Section());
    QString stored;
    const bool widthStored = ini.GetString(QStringLiteral("DIARY_SPLIT_WIDTH"), stored, Section());
    if (!m_splitter->CreateStatic(50, DiaryFirstPaneID))
        return;
    // The grid first: the pages read its day and filter.
    m_grid->InitialUpdate();
    m_folder->CreateFolder(true);
    // Until the user sizes it, the day grid is as wide as its calendar asks;
    // so it is where the stored width is too narrow for what it shows.
    if (!widthStored || m_rightWidth < LeastRightWidth())
        m_rightWidth = m_grid->sizeHint().width();
    // The width the user gives it is kept.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { SaveWidth(); });
}

int CDiaryDayFrame::LeastRightWidth() const
{
    return m_grid ? m_grid->minimumSizeHint().width() : 0;
}

void CDiaryDayFrame::SaveWidth()
{
    if (m_splitter->count() != 2)
        return;
    // A hidden diary, or one its window squeezes (a view behind another in
    // the main window keeps a size of a few pixels), shows no width of the
    // user's: the last good one is kept.
    const int width = m_splitter->GetColumnWidth(1);
    if (m_splitter->isVisible() && width >= LeastRightWidth())
        m_rightWidth = width;
    CIniFile ini(zq::dyn::GuiIniPath(State().services));
    ini.WriteInt(QStringLiteral("DIARY_SPLIT_WIDTH"), m_rightWidth, Section());
}

CFrameView* CDiaryDayFrame::Page() const
{
    return m_folder ? qobject_cast<CFrameView*>(m_folder->Page()) : nullptr;
}

bool CDiaryDayFrame::onCommand(UINT id)
{
    switch (id) {
    case zq::frames::CmdSaveLayout:
        SaveWidth();
        return false;  // the grid saves its own part
    case CmdDayChanged:
    case CmdFilterChanged:
        if (CFrameView* page = Page())
            page->onCommand(id);
        return true;
    case zq::frames::CmdRefresh:
        return false;  // every view in the frame refreshes itself
    default: {
        CFrameView* view = CommandView();
        return view && view->onCommand(id);
    }
    }
}

bool CDiaryDayFrame::onCommandState(UINT id, zq::win::CmdState& state)
{
    CFrameView* view = CommandView();
    return view && view->onCommandState(id, state);
}

CFrameView* CDiaryDayFrame::CommandView() const
{
    if (m_grid && zq::frames::IsInside(QApplication::focusWidget(), m_grid))
        return m_grid;
    return Page();
}

bool CDiaryDayFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The right column keeps its width whenever the window is sized or shown
    // (an MDI window gets its size before it is shown).
    if (watched == m_splitter && (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        && m_splitter->count() == 2) {
        zq::frames::SetFirstColumnWidth(m_splitter, 1, m_rightWidth);
        return false;
    }
    if (event->type() != QEvent::KeyPress || !m_folder)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_PageDown && key->key() != Qt::Key_PageUp) || key->modifiers() != Qt::ControlModifier)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Only while the focus lies in the left column.
    if (!w || w != QApplication::focusWidget() || !zq::frames::IsInside(w, m_folder))
        return false;
    m_folder->ShowNextPage(key->key() == Qt::Key_PageUp);
    return true;
}

} // namespace zq::diary
