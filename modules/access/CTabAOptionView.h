// CTabAOptionView: the option list (view 43503), the database-wide options
// of AOPTION in the order of its ID list, with a find by name (the typed text
// is bound, never part of the statement), new options and delete. Each
// accepted cell edit writes the option at once.
#pragma once

#include "modules/access/CAdminTableView.h"

class QLineEdit;

class CTabAOptionView : public CAdminTableView
{
    Q_OBJECT
public:
    static constexpr int IdFind = 10061;
    static constexpr int IdFindText = 10706;
    enum Column { ColRowID, ColName, ColValue, ColNote };

    Q_INVOKABLE explicit CTabAOptionView(QWidget* parent = nullptr);

    // The options whose name contains the find edit's text (all for none).
    void FindByName();

protected:
    void OnInitialUpdate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    CDataAccessObjectBase& Table(CDynDatabase& facade) override;
    bool FillRow(CDynDatabase& facade, int row) override;
    int CellChanged(CDynDatabase& facade, zq::grid::s_GridCellChange& change) override;
    bool HasNew() const override { return true; }
    bool HasDelete() const override { return true; }
    void New(CDynDatabase& facade) override;

private:
    QLineEdit* m_find = nullptr;
};
