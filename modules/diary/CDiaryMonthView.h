// CDiaryMonthView: six weeks around the month of the day the frame's day
// grid selects (view 43002 "Month"), Monday first, each cell listing the
// day's items one per line; "+nH" on a cell whose lines do not all fit. It
// keeps a selected cell (the grid's day) and a selected line in it and hands
// the diary commands on that line to OnDiaryCommand. Its geometry comes from
// MonthLayout.h.
#pragma once

#include "modules/diary/CDiaryPageView.h"
#include "modules/diary/MonthLayout.h"

#include <QColor>
#include <QDate>
#include <QFont>

#include <array>
#include <vector>

namespace zq::win {
class ImageList;
}

namespace zq::diary {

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

// What every cell of one paint shares, taken once per paint.
struct s_MonthPaint {
    int a = 0;  // line height
    CTimestamp today;
    const zq::win::ImageList* images = nullptr;
    QColor otherMonth;
    QColor background;
};

class CDiaryMonthView : public CDiaryPageView
{
    Q_OBJECT
    Q_PROPERTY(QDate currentDate READ CurrentQDate)
    Q_PROPERTY(int currentLine READ CurrentLine)
public:
    Q_INVOKABLE explicit CDiaryMonthView(QWidget* parent = nullptr);

    void OnRefresh() override;

    const std::array<s_MonthCell, MonthCells>& Cells() const { return m_cells; }
    const CTimestamp& CurrentDate() const { return m_current; }
    int CurrentLine() const { return m_line; }
    QDate CurrentQDate() const { return QDate(m_current.year, m_current.month, m_current.day); }
    // Lines of the cell of that day not shown for want of room (as last drawn); -1 when not shown.
    Q_INVOKABLE int HiddenOn(QDate day) const;
    // Lines drawn in the cell of that day; -1 when not shown.
    Q_INVOKABLE int LinesOn(QDate day) const;
    bool GetSelectedSegment(s_DiarySegment* out) const override;

protected:
    void Draw(QPainter& p) override;
    CTimestamp CellTime() const override;
    void OnItemsChanged() override;
    bool OnPageCommand(zq::win::UINT id) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void DrawCell(QPainter& p, int row, int column, const s_MonthPaint& paint);
    void SelectDate(const CTimestamp& day, int line);

    std::array<s_MonthCell, MonthCells> m_cells;
    // Each cell's segments, taken from the data once per load or notice.
    std::array<std::vector<s_DiarySegment>, MonthCells> m_segments;
    bool m_segmentsValid = false;
    CTimestamp m_current;
    int m_line = 0;
    zq::win::COLORREF m_background = 0xFFFFFF;
    QFont m_font;
};

} // namespace zq::diary
