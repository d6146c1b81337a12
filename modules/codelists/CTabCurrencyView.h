// CTabCurrencyView ("Currency list", view 39004): every currency, read and
// written through the CURRENCY table object the module keeps; without that
// object the list stays empty and New does nothing.
#pragma once

#include "modules/codelists/CCodeListView.h"

#include "catalogue/CDAOTabCurrency.h"

class CTabCurrencyView : public CCodeListView
{
    Q_OBJECT
public:
    enum Col { ColCheck = 0, ColSecurity, ColLink, ColWritePermission, ColLanguage, ColName, ColDescription, ColUpdate };

    Q_INVOKABLE explicit CTabCurrencyView(QWidget* parent = nullptr);

protected:
    std::vector<zq::grid::s_GridColumn> Columns(int check, int link) const override;
    bool ReadIDs(CExtIDArray& ids) override;
    std::int64_t ReadRecord(std::int64_t id) override;
    void SetRecordCells(int row, const s_Registration& reg) override;
    zq::win::LRESULT EditCell(zq::grid::s_GridCellChange& change, std::int64_t id) override;
    void New() override;
    bool HasHide() const override { return false; }

private:
    CDAOTabCurrency* Table();
    s_Currency m_row;
};
