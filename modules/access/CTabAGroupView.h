// CTabAGroupView: the group list (view 43501). Every AGROUP row with its
// rights, name and note; marks, hide, new groups of their own registration,
// the record commands over the selected groups, and changes of groups made
// elsewhere shown at once. Names and notes are written per cell.
#pragma once

#include "ui/frames/CItemFormView.h"

#include <cstdint>
#include <map>

class CDynDatabase;
class CExtGrid;
struct s_RecordChange;

namespace zq::grid {
struct s_GridCellChange;
}

class CTabAGroupView : public CItemFormView
{
    Q_OBJECT
public:
    enum Column { ColCheck, ColSecurity, ColName, ColNote };

    Q_INVOKABLE explicit CTabAGroupView(QWidget* parent = nullptr);

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;

protected:
    void OnInitialUpdate() override;

private:
    void Refresh();
    bool FillRow(int row);
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;
    void NewGroup();
    void HideSelection();

    CExtGrid* m_grid = nullptr;
    // The groups shown, with their marks.
    std::map<std::int64_t, int> m_rows;
};
