// CTabLindexView ("Index list", view 39014): every index list. New adds an
// empty list at once and opens it; activating "Name" opens the list in its
// record window (the index-list form); no cell is edited here.
#pragma once

#include "modules/codelists/CCodeListView.h"

#include "catalogue/CDAOTabLindex.h"

class CTabLindexView : public CCodeListView
{
    Q_OBJECT
public:
    enum Col { ColCheck = 0, ColSecurity, ColLink, ColWritePermission, ColLanguage, ColName, ColNumber, ColCoding };

    Q_INVOKABLE explicit CTabLindexView(QWidget* parent = nullptr);

protected:
    std::vector<zq::grid::s_GridColumn> Columns(int check, int link) const override;
    bool ReadIDs(CExtIDArray& ids) override;
    std::int64_t ReadRecord(std::int64_t id) override;
    void SetRecordCells(int row, const s_Registration& reg) override;
    zq::win::LRESULT EditCell(zq::grid::s_GridCellChange& change, std::int64_t id) override;
    void New() override;

private:
    s_Lindex m_row;
};
