// CTabProductClsView: the list of all product classes. Names, descriptions
// and codes are edited in the cells and saved at once; "New record" adds a
// class. Each grid row's key is the class's row ID, its second key the rID.
#pragma once

#include "ui/frames/CItemFormView.h"

#include <cstdint>
#include <map>
#include <vector>

class CExtGrid;

namespace zq::grid {
struct s_GridCellChange;
}

class CTabProductClsView : public CItemFormView
{
    Q_OBJECT
public:
    static constexpr int IdGrid = 10000;

    Q_INVOKABLE explicit CTabProductClsView(QWidget* parent = nullptr);

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    void OnInitialUpdate() override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    // Every class again from the table; check marks are dropped.
    void OnRefresh();
    void OnHideSelection();
    void NewClass();
    // Writes the row from its class; a class that no longer exists leaves the
    // list (false).
    bool SetGridRow(int row);
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;
    // Whether the user may change the class; tells him why not.
    bool MayChange(std::int64_t rID);

    CExtGrid* m_grid = nullptr;
    // The classes shown (row ID) and their check marks.
    std::map<std::int64_t, int> m_marks;
};
