// CDiaryPageView: what the diary's two pages (the day timetable and the
// month view) share: their own CDiaryBase, the frame's day grid they read
// the day and filter from, painting through an off-screen image, the
// function menu, the diary commands on their selection and the record
// notices.
#pragma once

#include "modules/diary/CDiaryBase.h"

#include "ui/frames/CFrameView.h"

#include <QPixmap>

class QPainter;

namespace zq::diary {

class IDiaryNavigator;

class CDiaryPageView : public CFrameView
{
    Q_OBJECT
public:
    CDiaryPageView(int viewID, QWidget* parent);

    virtual void OnRefresh() = 0;
    // The segment under the selection (rID 0: none).
    virtual bool GetSelectedSegment(s_DiarySegment* out) const = 0;

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;
    zq::frames::CloseAnswer QueryClose() override { return zq::frames::CloseAnswer::Allow; }
    const CDiaryBase& Data() const { return m_data; }

protected:
    void OnInitialUpdate() override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    virtual void Draw(QPainter& p) = 0;
    // The date and time the diary commands take for the selected cell.
    virtual CTimestamp CellTime() const = 0;
    // After a record notice changed the items.
    virtual void OnItemsChanged() = 0;
    // The page's own handling of a frame command (43006); false: not handled.
    virtual bool OnPageCommand(zq::win::UINT) { return false; }
    // The grid's day; null without a grid.
    CTimestamp GridDay() const;
    // OnDiaryCommand on the selection while the grid's day is loaded.
    int RunDiaryCommand(zq::win::UINT id, zq::win::CmdState* state);

    CDiaryBase m_data;
    IDiaryNavigator* m_grid = nullptr;

private:
    int m_viewID;
    // The off-screen image, kept between paints of one size.
    QPixmap m_buffer;
};

} // namespace zq::diary
