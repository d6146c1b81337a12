// CNoteListView: what the note manager and the reminders view share as lists
// of notes: the grid and its selection (the checked rows, or the current
// one), the grid's own commands and layout, the reminder commands (Clear,
// Complete, Fail) on the selected notes, the context menus over the grid, and
// the answer to the host's view query.
#pragma once

#include "ui/frames/CItemFormView.h"

class CExtGrid;

class CNoteListView : public CItemFormView
{
    Q_OBJECT
public:
    explicit CNoteListView(int viewID, QWidget* parent = nullptr);

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Command 33051.
    virtual void OnRefresh() = 0;

protected:
    bool OnContextMenu(const QPoint& globalPos) override;
    // The grid's layout under the view's section of the layout file.
    void LoadGridLayout();
    void SaveGridLayout();
    // The grid's own menu where it has one; over the list's body (rows and
    // the empty room below them) the functions placed in the view's context
    // menu; nowhere else. (-1, -1) is the cursor's point, where the view's
    // functions are offered at once.
    void ShowContextMenu(const QPoint& globalPos);

    CExtGrid* m_grid = nullptr;

private:
    int m_viewID;
};
