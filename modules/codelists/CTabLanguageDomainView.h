// CTabLanguageDomainView ("Supported languages", view 39000): every
// language, active or not. New adds one at once ("UK", active, no name);
// Name, Domain and Active are saved as they are edited.
#pragma once

#include "modules/codelists/CCodeListView.h"

#include "catalogue/CDAOTabString.h"

class CTabLanguageDomainView : public CCodeListView
{
    Q_OBJECT
public:
    enum Col { ColCheck = 0, ColSecurity, ColWritePermission, ColName, ColDomain, ColActive };

    Q_INVOKABLE explicit CTabLanguageDomainView(QWidget* parent = nullptr);

protected:
    std::vector<zq::grid::s_GridColumn> Columns(int check, int link) const override;
    int FixedColumnWidth() const override { return 600; }
    bool ReadIDs(CExtIDArray& ids) override;
    std::int64_t ReadRecord(std::int64_t id) override;
    void SetRecordCells(int row, const s_Registration& reg) override;
    zq::win::LRESULT EditCell(zq::grid::s_GridCellChange& change, std::int64_t id) override;
    void New() override;

private:
    // Writes the row (refused with the writer's message); caches refreshed.
    bool Save(s_LanguageDomain& row);
    s_LanguageDomain m_row;
};
