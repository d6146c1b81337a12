// CTabGeographicClsView: the geographic classification's code list (view
// 41508): a typed code prefix lists that node of the hierarchy and all below
// it (an empty prefix: everything); new classifications are made under the
// typed code; codes are edited in the grid, names and descriptions through
// the host's multi-language dialog.
#pragma once

#include "modules/accounts/CGeographicListView.h"

#include "facade/RecordChangeNow.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class QLabel;
class QLineEdit;
namespace zq::grid {
struct s_GridCellChange;
}

class CTabGeographicClsView : public CGeographicListView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabGeographicClsView(QWidget* parent = nullptr);
    ~CTabGeographicClsView() override;

    // Fills the row from its key (the classification's ID): There; Gone
    // when the record is gone (the ID then leaves the list and the row is
    // removed); Unread (with why) when its registration could not be read
    // (the row stays as it shows).
    virtual RecordRead FillRow(int gridRow);
    // Enter in the code field.
    void SearchByCode();

protected:
    void OnInitialUpdate() override;

private:
    void Refresh() override;
    // Fills every row from its key, the rows of records gone removed; the
    // grid's view state saved before is restored.
    void FillRows();
    void NewClassification() override;
    void HideSelection() override;
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;

    QLineEdit* m_code = nullptr;
    QLabel* m_coding = nullptr;
    // The listed IDs in list order and their check states.
    std::vector<std::int64_t> m_ids;
    std::unordered_map<std::int64_t, int> m_checks;
};
