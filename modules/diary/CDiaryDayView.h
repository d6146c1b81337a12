// CDiaryDayView: the diary's timetable of one day (view 43001 "Day"): a
// header with the date, a column of times, and the day's items as boxes in
// rows of daymindiff minutes, overlapping items side by side. It shows the
// day the frame's day grid selects, with the grid's filter, and hands the
// diary commands on the selected cell to OnDiaryCommand. The layout comes
// from DayLayout.h; this class only paints it and takes input.
#pragma once

#include "modules/diary/CDiaryPageView.h"
#include "modules/diary/DayLayout.h"

#include <QFont>

namespace zq::diary {

class CDiaryDayView : public CDiaryPageView
{
    Q_OBJECT
    Q_PROPERTY(int currentRow READ CurrentRow)
    Q_PROPERTY(int currentColumn READ CurrentColumn)
    Q_PROPERTY(int rows READ Rows)
    Q_PROPERTY(int columns READ Columns)
public:
    Q_INVOKABLE explicit CDiaryDayView(QWidget* parent = nullptr);

    void OnRefresh() override;
    void LayoutDayItems();

    const s_DayLayout& Layout() const { return m_layout; }
    int CurrentRow() const { return m_row; }
    int CurrentColumn() const { return m_column; }
    int Rows() const { return m_layout.rows; }
    int Columns() const { return m_layout.columns; }
    // "rID:column:first-last" per placement, joined by ";".
    Q_INVOKABLE QString LayoutText() const;
    // The grid's day at the selected row's time; null without a grid.
    CTimestamp GetSelectedTime() const;
    // The segment under the selection (rID 0: none).
    bool GetSelectedSegment(s_DiarySegment* out) const override;

protected:
    void Draw(QPainter& p) override;
    CTimestamp CellTime() const override { return GetSelectedTime(); }
    void OnItemsChanged() override { LayoutDayItems(); }
    bool OnPageCommand(zq::win::UINT id) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    s_DayClient Client() const;
    CTimestamp Day() const;
    void DrawItem(QPainter& p, const s_DayPlacement& placement, int lineHeight);
    void MoveDay(int days, int row);
    void Open();

    s_DayLayout m_layout;
    // The day the items were loaded for (null before the first load).
    CTimestamp m_loadedDay;
    int m_row = 0;
    int m_column = 0;
    zq::win::COLORREF m_background = 0xFFFFFF;
    QFont m_font;
    QFont m_headerFont;
};

} // namespace zq::diary
