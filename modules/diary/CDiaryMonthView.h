// CDiaryMonthView: six weeks around the month of the day the frame's day
// grid selects (view 43002 "Month"), Monday first, each cell listing the
// day's items one per line; "+nH" on a cell whose lines do not all fit. It
// keeps a selected cell (the grid's day) and a selected line in it and hands
// the diary commands on that line to OnDiaryCommand. Its geometry comes from
// MonthLayout.h.
#pragma once

#include "modules/diary/CDiaryBase.h"
#include "modules/diary/MonthLayout.h"

#include "ui/frames/CFrameView.h"

#include <QDate>
#include <QFont>

#include <array>
#include <vector>

namespace zq::diary {

class IDiaryNavigator;

struct s_MonthEntry {
    std::int64_t rID = 0;
    CTimestamp start;
    QRect line;
};

struct s_MonthCell {
    std::vector<s_MonthEntry> lines;
    CTimestamp date;
    QRect box;
    int hidden = 0;
};

class CDiaryMonthView : public CFrameView
{
    Q_OBJECT
    Q_PROPERTY(QDate currentDate READ CurrentQDate)
    Q_PROPERTY(int currentLine READ CurrentLine)
public:
    Q_INVOKABLE explicit CDiaryMonthView(QWidget* parent = nullptr);

    void OnRefresh();

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;
    zq::frames::CloseAnswer QueryClose() override { return zq::frames::CloseAnswer::Allow; }

    const std::array<s_MonthCell, MonthCells>& Cells() const { return m_cells; }
    const CTimestamp& CurrentDate() const { return m_current; }
    int CurrentLine() const { return m_line; }
    QDate CurrentQDate() const { return QDate(m_current.year, m_current.month, m_current.day); }
    // Lines of the cell of that day not shown for want of room (as last drawn); -1 when not shown.
    Q_INVOKABLE int HiddenOn(QDate day) const;
    // Lines drawn in the cell of that day; -1 when not shown.
    Q_INVOKABLE int LinesOn(QDate day) const;
    const CDiaryBase& Data() const { return m_data; }
    bool GetSelectedSegment(s_DiarySegment* out) const;

protected:
    void OnInitialUpdate() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Draw(QPainter& p);
    void DrawCell(QPainter& p, int row, int column, int a);
    void SelectDate(const CTimestamp& day, int line);
    int RunDiaryCommand(zq::win::UINT id, zq::win::CmdState* state);

    CDiaryBase m_data;
    IDiaryNavigator* m_grid = nullptr;
    std::array<s_MonthCell, MonthCells> m_cells;
    CTimestamp m_current;
    int m_line = 0;
    zq::win::COLORREF m_background = 0xFFFFFF;
    QFont m_font;
};

} // namespace zq::diary
