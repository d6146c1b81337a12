// CExtSplitterWnd: pane classes, swapped panes, keeping the second size.
#include "ui/frames/CExtSplitterWnd.h"

#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/FrameIds.h"

#include <QResizeEvent>

#include <algorithm>

using namespace zq::frames;

// Builds its panes from two factories and keeps their sizes through showing, splitting and
// resizing. SetPanes must come before CreateDynamic or CreateStatic, which take the panes from the
// stored factories; CreateDynamic makes one pane and the Split methods add another, while
// CreateStatic makes two at once. A size asked for too early waits in m_pendingSize until
// showEvent or resizeEvent finds enough room for it. With m_keepSecond set, a resize changes the
// first pane and leaves the second its size.
CExtSplitterWnd::CExtSplitterWnd(QWidget* parent)
    : QSplitter(parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(5);
}

void CExtSplitterWnd::SetPanes(PaneClass first, PaneClass second, bool swapPanes, bool keepSecondSize)
{
    m_first = std::move(first);
    m_second = std::move(second);
    m_swap = swapPanes;
    m_keepSecond = keepSecondSize;
}

bool CExtSplitterWnd::CreateDynamic(int maxRows, int maxColumns, int minWidth, int minHeight, int id)
{
    // More than one row makes the splitter vertical, whatever the columns. One row and two columns
    // give a horizontal splitter with room for two panes.
    setOrientation(maxRows > 1 ? Qt::Vertical : Qt::Horizontal);
    m_max = std::max(1, std::max(maxRows, maxColumns));
    m_minPane = std::max(1, maxRows > 1 ? minHeight : minWidth);
    zq::win::setCtrlId(this, id);
    QWidget* pane = CreateView(0);
    if (!pane)
        return false;
    return CreatePane(0, pane);
}

QWidget* CExtSplitterWnd::CreateView(int index)
{
    // With swapped panes, index 0 takes the second factory and any other index the first.
    const bool firstClass = m_swap ? index != 0 : index == 0;
    const PaneClass& make = firstClass ? m_first : m_second;
    return make ? make(this) : nullptr;
}

bool CExtSplitterWnd::CreatePane(int index, QWidget* window)
{
    // A window made with the splitter as parent is already among its widgets.
    if (!window || (indexOf(window) < 0 && count() >= m_max))
        return false;
    if (orientation() == Qt::Vertical)
        window->setMinimumHeight(m_minPane);
    else
        window->setMinimumWidth(m_minPane);
    // Inserting a widget the splitter already holds moves it to the index. An insertion at 0
    // shifts the other pane, so IDs and stretch are set again below.
    insertWidget(std::clamp(index, 0, count()), window);
    window->show();
    RenumberPanes();
    ApplyStretch();
    // Comes last, so the view starts up when its pane is in place, shown and numbered.
    if (auto* view = FirstViewIn(window))
        view->InitialUpdate();
    return true;
}

// Always side by side. Unlike CreatePane, this does not run InitialUpdate on the views.
bool CExtSplitterWnd::CreateStatic(int minWidth, int id)
{
    setOrientation(Qt::Horizontal);
    m_max = 2;
    m_minPane = std::max(1, minWidth);
    zq::win::setCtrlId(this, id);
    for (int index = 0; index < 2; ++index) {
        QWidget* pane = CreateView(index);
        if (!pane)
            return false;
        pane->setMinimumWidth(m_minPane);
        insertWidget(index, pane);
        pane->show();
    }
    RenumberPanes();
    ApplyStretch();
    return true;
}

void CExtSplitterWnd::SetFirstPaneSize(int size)
{
    // Without two visible panes the size is only remembered, and a later request replaces it.
    if (count() == 2 && isVisible()) {
        ApplySplit(size, false);
        return;
    }
    m_pendingSize = size;
    m_pendingSecond = false;
}

bool CExtSplitterWnd::SplitRow(int height)
{
    return orientation() == Qt::Vertical && Split(height, false);
}

bool CExtSplitterWnd::SplitRowSecond(int height)
{
    return orientation() == Qt::Vertical && Split(height, true);
}

bool CExtSplitterWnd::SplitColumn(int width)
{
    return orientation() == Qt::Horizontal && Split(width, false);
}

bool CExtSplitterWnd::Split(int size, bool sizeOfSecond)
{
    // Needs a first pane and room for another. With swapped panes, the first one came from
    // m_second; the new one from m_first goes in at 0 and pushes it to index 1.
    if (count() >= m_max || count() == 0)
        return false;
    QWidget* pane = CreateView(1);
    if (!pane)
        return false;
    // The added pane goes first when the panes are swapped.
    if (!CreatePane(m_swap ? 0 : 1, pane))
        return false;
    if (isVisible()) {
        ApplySplit(size, sizeOfSecond);
    } else {
        m_pendingSize = size;
        m_pendingSecond = sizeOfSecond;
    }
    return true;
}

void CExtSplitterWnd::ApplySplit(int size, bool sizeOfSecond)
{
    const int total = (orientation() == Qt::Vertical ? height() : width()) - handleWidth();
    // The test protects both panes. With a total of 500 and a minimum of 100, a size of 450 would
    // leave 50, so 250 is used; 150 for the second pane gives 350 and 150.
    if (size < m_minPane || size > total - m_minPane)
        size = total / 2;
    const int first = sizeOfSecond ? total - size : size;
    setSizes({first, std::max(m_minPane, total - first)});
}

bool CExtSplitterWnd::DeleteRow(int row)
{
    if (orientation() != Qt::Vertical || count() < 2)
        return false;
    // The pane made first stays: row 0, or row 1 after a split with swapped panes.
    if (m_swap ? row != 0 : row == 0)
        return false;
    return DeletePane(row);
}

bool CExtSplitterWnd::DeleteColumn(int column)
{
    if (orientation() != Qt::Horizontal || count() < 2)
        return false;
    if (m_swap && column != 0) {
        // The kept column is not deleted: it is narrowed to leave the other the room.
        const int total = width() - handleWidth();
        // With a width of 505, a handle of 5 and a minimum of 50, the kept column gets 440 and the
        // other 500 - 440 = 60. The answer is false because no pane was removed.
        const int keep = std::max(m_minPane, width() - 65);
        setSizes({std::max(m_minPane, total - keep), keep});
        return false;
    }
    if (!m_swap && column == 0)
        return false;
    return DeletePane(column);
}

bool CExtSplitterWnd::DeletePane(int index)
{
    QWidget* pane = widget(index);
    if (!pane)
        return false;
    // The active view moves to the remaining pane before the pane goes.
    if (CFrameHost* frame = ParentFrame(this)) {
        if (IsInside(frame->GetActiveView(), pane))
            frame->SetActiveView(FirstViewIn(widget(index == 0 ? 1 : 0)), false);
    }
    pane->hide();
    // Leaves the splitter at once, so the count and the numbering below see the remaining pane
    // alone. The deletion itself waits for the event loop, so code still running in the pane can
    // return.
    pane->setParent(nullptr);
    pane->deleteLater();
    RenumberPanes();
    ApplyStretch();
    return true;
}

void CExtSplitterWnd::RenumberPanes()
{
    // IDs follow the position, so a pane left alone becomes the first pane whatever it was before.
    for (int i = 0; i < count(); ++i)
        zq::win::setCtrlId(widget(i), i == 0 ? IdFirstPane : IdSecondPane);
}

void CExtSplitterWnd::ApplyStretch()
{
    // A factor of 0 leaves extra room to the first pane when the second keeps its size.
    for (int i = 0; i < count(); ++i)
        setStretchFactor(i, m_keepSecond && i == 1 ? 0 : 1);
}

int CExtSplitterWnd::GetRowHeight(int row) const
{
    // Side by side, the panes share one row, so row 0 has the full height and other rows have 0.
    if (orientation() != Qt::Vertical)
        return row == 0 ? height() : 0;
    const QList<int> s = sizes();
    return row >= 0 && row < s.size() ? s[row] : 0;
}

int CExtSplitterWnd::GetColumnWidth(int column) const
{
    if (orientation() != Qt::Horizontal)
        return column == 0 ? width() : 0;
    const QList<int> s = sizes();
    return column >= 0 && column < s.size() ? s[column] : 0;
}

QWidget* CExtSplitterWnd::Pane(int index) const
{
    return index >= 0 && index < count() ? widget(index) : nullptr;
}

void CExtSplitterWnd::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    const int length = (orientation() == Qt::Vertical ? height() : width()) - handleWidth();
    // Applied too early, the size would fail the check in ApplySplit and become half. A pending
    // 300 with a minimum of 100 waits for a length of 400; -1 means nothing is pending.
    if (m_pendingSize >= 0 && count() == 2 && length >= m_pendingSize + m_minPane) {
        ApplySplit(m_pendingSize, m_pendingSecond);
        m_pendingSize = -1;
    }
}

void CExtSplitterWnd::resizeEvent(QResizeEvent* event)
{
    const int length = (orientation() == Qt::Vertical ? event->size().height() : event->size().width()) - handleWidth();
    if (m_pendingSize >= 0 && isVisible() && count() == 2 && length >= m_pendingSize + m_minPane) {
        // The base class lays the panes out first, so that its own distribution does not overwrite
        // the split.
        QSplitter::resizeEvent(event);
        ApplySplit(m_pendingSize, m_pendingSecond);
        m_pendingSize = -1;
        return;
    }
    if (!m_keepSecond || count() != 2) {
        QSplitter::resizeEvent(event);
        return;
    }
    // Read before the base class resizes, since that shares out the new room. A second pane of 150
    // in a new total of 600 gives 450 and 150.
    const int second = std::max(m_minPane, sizes().value(1));
    QSplitter::resizeEvent(event);
    const int total = (orientation() == Qt::Vertical ? event->size().height() : event->size().width()) - handleWidth();
    setSizes({std::max(m_minPane, total - second), second});
}
