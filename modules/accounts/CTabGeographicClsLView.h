// CTabGeographicClsLView: the geographic classification's search list
// (view 41515): classifications found by name or description in the actual
// language, or by dial prefix; names, descriptions and dial prefixes edited
// in the grid; new classifications (name " ", empty code).
#pragma once

#include "moduletables/CDAOTabGeographicClassification.h"

#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/CDAOTabString.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/ListedRows.h"

class CExtCombo;
class CExtGrid;
class QLineEdit;
struct s_RecordChange;
namespace zq::grid {
struct s_GridCellChange;
}

// One listed classification. A row whose registration ID is 0 is an empty slot.
struct s_GeoListItem {
    s_Registration registration;
    s_GeographicClassification row;
    s_String name;
    s_String description;
    int checkState = 0;
};

class CTabGeographicClsLView : public CItemFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabGeographicClsLView(QWidget* parent = nullptr);
    ~CTabGeographicClsLView() override;

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    virtual void FillRow(int gridRow, const s_GeoListItem& item);
    // "&Find" and Enter in the search text.
    void OnBtnSearch();
    void ReloadRecord(std::int64_t rID, bool add, bool select);

protected:
    void OnInitialUpdate() override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    void NewClassification();
    void Refresh();
    void HideSelection();
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;
    bool SaveCell(s_GeoListItem& item, int column, const QString& text);

    QLineEdit* m_text = nullptr;
    CExtCombo* m_column = nullptr;
    CExtGrid* m_grid = nullptr;
    zq::frames::CListedRows<s_GeoListItem> m_listed;
    int m_rowLimit = 0;
};
