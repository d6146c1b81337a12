// CTabGeographicClsView: the geographic classification's code list (view
// 41508): a typed code prefix lists that node of the hierarchy and all below
// it (an empty prefix: everything); new classifications are made under the
// typed code; codes are edited in the grid, names and descriptions through
// the host's multi-language dialog.
#pragma once

#include "ui/frames/CItemFormView.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CExtGrid;
class QLabel;
class QLineEdit;
namespace zq::grid {
struct s_GridCellChange;
}

class CTabGeographicClsView : public CItemFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabGeographicClsView(QWidget* parent = nullptr);
    ~CTabGeographicClsView() override;

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Fills the row from its key (the classification's ID); false when the
    // record is gone (the ID then leaves the list and the row is removed).
    virtual bool FillRow(int gridRow);
    // Enter in the code field.
    void SearchByCode();

protected:
    void OnInitialUpdate() override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    void Refresh();
    void NewClassification();
    void Hide();
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;

    QLineEdit* m_code = nullptr;
    QLabel* m_coding = nullptr;
    CExtGrid* m_grid = nullptr;
    // The listed IDs in list order and their check states.
    std::vector<std::int64_t> m_ids;
    std::unordered_map<std::int64_t, int> m_checks;
};
