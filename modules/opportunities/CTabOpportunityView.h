// CTabOpportunityView: the opportunity manager, a search over all
// opportunities by a text in their subject or long text, with a grid of
// results that follows changes made elsewhere. The user marks rows, opens,
// deletes or drags records, hides rows and creates an opportunity for a
// client he picks.
#pragma once

#include "modules/opportunities/OpportunityList.h"

#include "catalogue/CDAOTabObjectRelation2.h"
#include "ui/frames/CItemFormView.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CExtCombo;
class CExtGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zq::grid {
struct s_GridCellChange;
}

class CTabOpportunityView : public CItemFormView
{
    Q_OBJECT
public:
    // Control IDs of the search row and the grid.
    static constexpr int IdFind = 11016;
    static constexpr int IdSearchText = 1706;
    static constexpr int IdSearchColumn = 11017;
    static constexpr int IdStatusCheck = 11048;
    static constexpr int IdStatusCombo = 1013;
    static constexpr int IdGrid = 10000;

    Q_INVOKABLE explicit CTabOpportunityView(QWidget* parent = nullptr);

    // Writes a new opportunity in one transaction of the main connection: its
    // start date now, the REGISTRATION row (actual language, `objectType`),
    // the row, and the links (a REG_ID or LINK_REG_ID of 0 becomes the new
    // record). 1 on success; 0 after a database error, rolled back, logged
    // and shown, with the opportunity and the links as they were given.
    static int Add(s_Opportunity& opportunity, int objectType, CObjectRelation2Array& links);

    // The selected rows, each with its rID in the item's rID field.
    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    // A text in the grid; else, taken as a RID, an opportunity found and listed.
    int Find(int mode, const QString& text) override;

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;
    void OnInitialUpdate() override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    void SearchFilterName();
    void OnRefresh();
    void OnHideSelection();
    void NewOpportunity();
    // Reads the record again and updates, removes or (with `add`) appends its
    // row; with `select` the row becomes current.
    void RefreshRecord(std::int64_t rID, bool add, bool select);
    bool IsStoredColumn(const QString& column);

    QPushButton* m_find = nullptr;
    QLineEdit* m_text = nullptr;
    CExtCombo* m_column = nullptr;
    QCheckBox* m_status = nullptr;
    QComboBox* m_statusValue = nullptr;
    CExtGrid* m_grid = nullptr;

    // The rows in the order of the last search, rows added since at the end.
    std::unique_ptr<zq::deals::OpportunityList> m_list;
    int m_gridMax = 0;
};
