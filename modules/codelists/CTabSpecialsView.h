// CTabSpecialsView ("Special strings", view 39011): the special strings a
// search finds by their name in the actual language. The list starts empty;
// Enter in the search edit searches, Refresh refills the rows found.
#pragma once

#include "modules/codelists/CCodeListView.h"

#include "catalogue/CDAOTabLindex.h"

class QLineEdit;

class CTabSpecialsView : public CCodeListView
{
    Q_OBJECT
public:
    enum Col { ColCheck = 0, ColSecurity, ColWritePermission, ColLanguage, ColName, ColDescription, ColCode, ColUpdate };
    static constexpr int IdSearch = 10706;
    static constexpr int IdHide = 33074;

    Q_INVOKABLE explicit CTabSpecialsView(QWidget* parent = nullptr);

    // The special strings whose name holds the text (as typed, wildcards
    // and quotes included) in the actual language replace the list.
    void Search(const QString& text);

protected:
    std::vector<zq::grid::s_GridColumn> Columns(int check, int link) const override;
    std::int64_t ReadRecord(std::int64_t id) override;
    void SetRecordCells(int row, const s_Registration& reg) override;
    zq::win::LRESULT EditCell(zq::grid::s_GridCellChange& change, std::int64_t id) override;
    void New() override;
    void OnRefresh() override { RefillListed(); }

private:
    QLineEdit* m_search = nullptr;
    s_Specials m_row;
};
