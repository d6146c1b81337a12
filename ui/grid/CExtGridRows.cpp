// CExtGrid: the current row (told to the owner before and after, with a
// veto), presses on row numbers that turn into a drag, tooltips with the
// full cell text, the mouse wheel, the control's events and text search.
#include "ui/grid/CExtGrid.h"

#include "platform/qtlayer/Fonts.h"
#include "ui/grid/CGridTip.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <utility>

using namespace zq::grid;

namespace {

constexpr int DragThresholdPx = 3;
constexpr int MaxTipChars = 1000;

} // namespace

int CExtGrid::SetCurRow(int row)
{
    if (!m_rowSelect || !m_data.IsValidRow(row))
        return 0;
    if (row == m_curRow)
        return 1;
    if (RowSel() != Row())
        return 0;  // the user is selecting several rows in the control
    if (m_curRow >= 0) {
        s_GridRowChange before{m_curRow, row, CtrlId(), 0};
        if (SendToOwner(zq::win::WM_GRID_ROWCHANGE, reinterpret_cast<zq::win::WPARAM>(&before), 0))
            return 0;
    }
    m_curRow = row;
    const bool wasBusy = m_busy;
    m_busy = true;
    SetRow(row + 1);
    if (!RowIsVisible(row + 1))
        SetTopRow(row + 1);
    m_busy = wasBusy;
    s_GridRowChange after{row, row, CtrlId(), 1};
    SendToOwner(zq::win::WM_GRID_ROWCHANGE, reinterpret_cast<zq::win::WPARAM>(&after), 0);
    return 1;
}

int CExtGrid::LeaveRows()
{
    if (!m_rowSelect || m_curRow < 0)
        return 1;
    s_GridRowChange before{m_curRow, -1, CtrlId(), 0};
    if (SendToOwner(zq::win::WM_GRID_ROWCHANGE, reinterpret_cast<zq::win::WPARAM>(&before), 0)) {
        // The row stays current: the control shows it again.
        const bool wasBusy = std::exchange(m_busy, true);
        SetRow(m_curRow + 1);
        m_busy = wasBusy;
        return 0;
    }
    m_curRow = -1;
    s_GridRowChange after{-1, -1, CtrlId(), 1};
    SendToOwner(zq::win::WM_GRID_ROWCHANGE, reinterpret_cast<zq::win::WPARAM>(&after), 0);
    return 1;
}

int CExtGrid::LeaveRowsAt(int controlColumn)
{
    // The control shows the empty last line (in the column pressed, where
    // one was), as it does after a press on the line itself.
    const bool wasBusy = std::exchange(m_busy, true);
    SetRow(Rows() - 1);
    if (controlColumn > 0)
        SetCol(controlColumn);
    m_busy = wasBusy;
    return LeaveRows();
}

void CExtGrid::GoToCell(int row, int position)
{
    if (!GetColumnAt(position) || !m_data.IsValidRow(row))
        return;
    const bool wasBusy = m_busy;
    m_busy = true;
    SetRow(row + 1);
    SetCol(position + 1);
    if (!ColIsVisible(position + 1))
        SetLeftCol(position >= 2 ? position - 1 : 1);
    if (!RowIsVisible(row + 1))
        SetTopRow(row >= 6 ? row - 5 : 1);
    m_busy = wasBusy;
    if (!m_busy)
        SetCurRow(Row() - 1);
}

int CExtGrid::FindText(const QString& text, int& row, int& position, bool matchCase, bool fromStart) const
{
    if (text.isEmpty())
        return 0;
    int r = fromStart ? 0 : Row() - 1;
    int p = fromStart ? 0 : Col();
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (r = std::max(r, 0); r < m_data.RowCount(); ++r, p = 0) {
        const s_GridRow& data = m_data.GetRow(r);
        for (; p < m_visible; ++p) {
            if (data.cells[std::size_t(p)].text.contains(text, cs)) {
                row = r;
                position = p;
                return 1;
            }
        }
    }
    return 0;
}

CGridTip* CExtGrid::ToolTipWindow() const
{
    return m_tip.data();
}

void CExtGrid::SetToolTips(bool enable, int timeMs)
{
    m_toolTips = enable;
    m_toolTipTime = std::clamp(timeMs, 0, 32767);
    if (m_tip) {
        m_tip->SetTime(m_toolTipTime);
        if (!enable)
            m_tip->Dismiss();
    }
}

void CExtGrid::RequestToolTip(const QPoint& pos)
{
    // The tip window is made when the first tip is due.
    if (!m_tip) {
        m_tip = new CGridTip(this);
        m_tip->SetTime(m_toolTipTime);
    }
    m_tip->Request(m_tipText, mapToGlobal(pos));
}

void CExtGrid::CollectCheckedCells(int column, std::vector<s_GridCheckedCell>& items) const
{
    const int p = PositionOf(column);
    if (p < 0 || m_columns[std::size_t(column)].domain != GD_CHECK)
        return;
    for (int r = 0; r < m_data.RowCount(); ++r) {
        const s_GridCell& cell = m_data.GetRow(r).cells[std::size_t(p)];
        if (cell.value.Int() != 0)
            items.push_back({r, column, CtrlId(), 1, cell.key});
    }
}

// ---- events of the control ---------------------------------------------------------

void CExtGrid::OnRowColChange()
{
    if (m_busy)
        return;
    // The empty last line shows no row: none is current there.
    if (m_data.IsValidRow(Row() - 1))
        SetCurRow(Row() - 1);
    else if (Row() == Rows() - 1)
        LeaveRows();
}

void CExtGrid::OnClick()
{
    if (m_busy || m_lastButton == Qt::RightButton)
        return;
    BeginEdit(MouseRow(), MouseCol(), true, CtrlId(), EditByClick);
}

void CExtGrid::OnDblClick()
{
    if (MouseRow() >= 1)
        BeginEdit(MouseRow(), MouseCol(), true, CtrlId(), m_lastButton == Qt::RightButton ? EditByRightDblClick : EditByDblClick);
}

void CExtGrid::OnHeaderDblClick(int col)
{
    // The user's sort: a cell being typed in is taken first, as Enter does;
    // where the user keeps a value the list refused, the rows stay as they are.
    if (!FinishEdit())
        return;
    // The same column again reverses the order.
    SortByColumn(col, col == m_sortColumn ? !m_sortAscending : m_sortAscending);
}

void CExtGrid::OnScroll()
{
    // The user's scroll takes the value as Enter does. One that shows the
    // list's own current cell keeps it: a click on a row cut at the list's
    // edge scrolls that row into view first and takes the value (or asks)
    // itself when it is released, once; a list read again shows its
    // current row.
    if (!ShowingCurrentCell())
        EndEdit();
    // A value the owner refused stays open over its cell.
    PlaceEditor();
}

void CExtGrid::resizeEvent(QResizeEvent* event)
{
    // A cell being typed in stays open over its cell: nothing typed is lost
    // to a window or pane the user resizes.
    CMSHFlexGrid::resizeEvent(event);
    PlaceEditor();
}

void CExtGrid::focusInEvent(QFocusEvent* event)
{
    if (!m_busy)
        SetBackColorSel(zq::win::sysColor(zq::win::SysColor::Highlight));
    CMSHFlexGrid::focusInEvent(event);
}

void CExtGrid::focusOutEvent(QFocusEvent* event)
{
    if (!m_busy)
        SetBackColorSel(ColorUnfocusedSelection);
    CMSHFlexGrid::focusOutEvent(event);
}

void CExtGrid::wheelEvent(QWheelEvent* event)
{
    const int notches = event->angleDelta().y() / 120;  // toward zero
    if (notches != 0)
        SetTopRow(std::clamp(TopRow() - 10 * notches, 1, std::max(1, Rows() - 1)));
    event->accept();
}

// ---- mouse before the control sees it ---------------------------------------------------

bool CExtGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor.data()) {
        if (event->type() == QEvent::KeyPress)
            return HandleEditKey(static_cast<QKeyEvent*>(event));
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
        return HandleMouse(watched, event);
    case QEvent::ToolTip:
        // The grid's own tip window shows the text, with the grid's delays.
        return m_toolTips;
    case QEvent::Leave:
    case QEvent::Wheel:
        if (m_tip)
            m_tip->Dismiss();
        return false;
    default:
        return false;
    }
}

bool CExtGrid::HandleMouse(QObject* watched, QEvent* event)
{
    auto* me = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const QPoint pos = widget ? widget->mapTo(this, me->position().toPoint()) : me->position().toPoint();
    TrackMouse(pos);
    const bool onRowNumber = MouseCol() == 0 && m_data.IsValidRow(MouseRow() - 1);
    // In the list's body below its last line, where no row is.
    const bool belowRows = MouseRow() < 0 && viewport()->geometry().contains(pos);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (m_tip)
            m_tip->Dismiss();
        m_lastButton = me->button();
        if (me->button() == Qt::LeftButton && onRowNumber) {
            m_pressPending = true;
            m_pressPoint = pos;
            const int row = MouseRow() - 1;
            m_selectOnRelease = row == m_curRow;
            if (!m_selectOnRelease)
                SetCurRow(row);
            return true;
        }
        const bool rightAlone = me->button() == Qt::RightButton && !(me->buttons() & Qt::LeftButton);
        if (rightAlone && MouseRow() > 0 && MouseCol() > 0) {
            setFocus(Qt::MouseFocusReason);
            if (m_data.IsValidRow(MouseRow() - 1)) {
                const bool wasBusy = std::exchange(m_busy, true);
                SetCol(MouseCol());
                m_busy = wasBusy;
                SetCurRow(MouseRow() - 1);
            } else {
                // The empty last line too, as a left press there: the menu
                // it shows is for no row, and so is every other way then.
                LeaveRowsAt(MouseCol());
            }
        } else if (belowRows && (rightAlone || me->button() == Qt::LeftButton)) {
            // The room below the rows is the empty last line's: a press of
            // either button there leaves no row current, as one on the line
            // does (the control itself takes no press there).
            setFocus(Qt::MouseFocusReason);
            LeaveRowsAt(MouseCol());
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (me->button() == Qt::LeftButton && m_pressPending) {
            if (m_selectOnRelease && m_data.IsValidRow(MouseRow() - 1))
                SetCurRow(MouseRow() - 1);
            m_pressPending = false;
            return true;
        }
        return false;
    case QEvent::MouseMove: {
        if (m_pressPending && widget && widget->cursor().shape() == Qt::ArrowCursor) {
            const QPoint d = pos - m_pressPoint;
            if (std::abs(d.x()) > DragThresholdPx || std::abs(d.y()) > DragThresholdPx)
                StartDrag();
        }
        if (m_mouseMoveNotify)
            SendToOwner(zq::win::WM_GRID_MOUSEMOVE, reinterpret_cast<zq::win::WPARAM>(me), CtrlId());
        if (m_toolTips && pos != m_lastTipPoint) {
            m_lastTipPoint = pos;
            UpdateToolTip();
            if (m_tipText.size() > 1)
                RequestToolTip(pos);
        }
        return m_pressPending;
    }
    default:
        return false;
    }
}

void CExtGrid::StartDrag()
{
    const bool highLight = HighLight();
    SetHighLight(false);
    const int rowSel = RowSel(), colSel = ColSel();
    m_pressPending = false;
    SendToOwner(zq::win::WM_GRID_BEGINDRAG, reinterpret_cast<zq::win::WPARAM>(this), MouseCol() - 1);
    SetHighLight(highLight);
    SetRowSel(rowSel);
    SetColSel(colSel);
}

void CExtGrid::UpdateToolTip()
{
    const int r = MouseRow(), c = MouseCol();
    if (c <= 0 || r < 0)
        return;
    QString text;
    if (r == 0) {
        const s_GridColumn* col = GetColumnAt(c - 1);
        if (col && col->image >= 0 && m_imageList)
            text = col->Title();
        else
            text = TextMatrix(0, c);
    } else {
        text = GetCellText(r, c);
    }
    if (text.size() > MaxTipChars)
        text = text.left(MaxTipChars) + QStringLiteral("...");
    if (text.size() > 1)
        m_tipText = text;
}
