// CDiaryDayFrame: the diary window (view 43000 "Diary"): two columns, the
// left a folder frame with the pages "Day" and "Month", the right the day
// grid, which keeps its width (DIARY_SPLIT_WIDTH in the view's section of
// the layout file, written when the user interface is saved; never one too
// narrow for what the grid shows). The grid's
// day and filter changes go to the page shown; Ctrl+Page Down / Up switch
// pages while the focus lies in the left column.
#pragma once

#include "ui/frames/CFrameView.h"

class CExtSplitterWnd;
class CFolderFrame;

namespace zq::diary {

class CDiaryDayOverView;

class CDiaryDayFrame : public CFrameView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CDiaryDayFrame(QWidget* parent = nullptr);

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::frames::CloseAnswer QueryClose() override { return zq::frames::CloseAnswer::Allow; }

    CFolderFrame* Folder() const { return m_folder; }
    CDiaryDayOverView* Grid() const { return m_grid; }
    CExtSplitterWnd* Splitter() const { return m_splitter; }
    int RightWidth() const { return m_rightWidth; }

protected:
    void OnInitialUpdate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString Section() const;
    // The width the day grid's calendar, filter buttons and list need.
    int LeastRightWidth() const;
    // Writes the day grid's width (DIARY_SPLIT_WIDTH): the one it has now
    // when it is shown at least that wide, else the last such one.
    void SaveWidth();
    CFrameView* Page() const;
    // The view commands go to: the grid while it has the focus, else the page.
    CFrameView* CommandView() const;

    CExtSplitterWnd* m_splitter = nullptr;
    CFolderFrame* m_folder = nullptr;
    CDiaryDayOverView* m_grid = nullptr;
    int m_rightWidth = 0;
};

} // namespace zq::diary
