// CGeographicListView: what the geographic classification's two lists (the
// code list and the search list) share: a row of search controls above the
// grid, the grid's layout and menu under the view's own ID, the selection
// and Find over the grid, and the list commands New, Refresh, Hide and Save
// layout, each list doing its own New, Refresh and Hide.
#pragma once

#include "ui/frames/CItemFormView.h"

#include <cstdint>

class CExtGrid;
class QHBoxLayout;
class QPushButton;

class CGeographicListView : public CItemFormView
{
    Q_OBJECT
public:
    // `viewID`: the section of the grid's layout and the view of the menu's
    // functions; `hideCommand`: the command the list's menu hides rows with.
    CGeographicListView(QWidget* parent, int viewID, zq::win::UINT hideCommand);
    ~CGeographicListView() override;

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    // Sets the grid's columns and its stored layout up, and registers the
    // list for change notices.
    void InitList(zq::grid::s_GridColumn* columns);
    bool OnContextMenu(const QPoint& globalPos) override;
    // The actual language of the program (0 without one).
    static std::int64_t ListLanguage();

    virtual void NewClassification() = 0;
    virtual void Refresh() = 0;
    virtual void HideSelection() = 0;

    CExtGrid* const m_grid;
    QPushButton* const m_find;  // "&Find", the first of the search row
    QHBoxLayout* const m_top;   // the search row, to which the list adds its fields

private:
    const int m_viewID;
    const zq::win::UINT m_hideCommand;
};
