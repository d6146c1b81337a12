// CTabGeographicClsLView: the geographic classification's search list
// (view 41515): classifications found by name or description in the actual
// language, or by dial prefix; names, descriptions and dial prefixes edited
// in the grid; new classifications (name " ", empty code).
#pragma once

#include "moduletables/CDAOTabGeographicClassification.h"

#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/CDAOTabString.h"
#include "facade/RecordChangeNow.h"
#include "modules/accounts/CGeographicListView.h"
#include "ui/frames/ListedRows.h"

class CExtCombo;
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

class CTabGeographicClsLView : public CGeographicListView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabGeographicClsLView(QWidget* parent = nullptr);
    ~CTabGeographicClsLView() override;

    virtual void FillRow(int gridRow, const s_GeoListItem& item);
    // "&Find" and Enter in the search text.
    void OnBtnSearch();
    // The record's row read again (a record gone leaves the list, one not
    // read keeps its row as it shows); answers the read.
    RecordRead ReloadRecord(std::int64_t rID, bool add, bool select);

protected:
    void OnInitialUpdate() override;

private:
    void NewClassification() override;
    void Refresh() override;
    void HideSelection() override;
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;
    bool SaveCell(s_GeoListItem& item, int column, const QString& text);

    QLineEdit* m_text = nullptr;
    CExtCombo* m_column = nullptr;
    zq::frames::CListedRows<s_GeoListItem> m_listed;
    int m_rowLimit = 0;
};
