// CTabABaseView (view 43502, the full database list: new, delete, every
// column) and CTabABaseSView (view 43504, the short one: name, number and
// note). Each accepted cell edit writes the ABASE row at once.
#pragma once

#include "modules/access/CAdminTableView.h"

#include <vector>

struct s_ABase;

class CTabABaseView : public CAdminTableView
{
    Q_OBJECT
public:
    // What a column shows.
    enum Field { RowID, Name, DatabaseID, Type, RoutingDB, PublicKey, Note };

    Q_INVOKABLE explicit CTabABaseView(QWidget* parent = nullptr) : CTabABaseView(parent, true) {}

protected:
    CTabABaseView(QWidget* parent, bool full);
    void OnInitialUpdate() override;
    CDataAccessObjectBase& Table(CDynDatabase& facade) override;
    bool FillRow(CDynDatabase& facade, int row) override;
    int CellChanged(CDynDatabase& facade, zq::grid::s_GridCellChange& change) override;
    bool HasNew() const override { return m_full; }
    bool HasDelete() const override { return m_full; }
    void New(CDynDatabase& facade) override;

private:
    // Puts the edited value into the row; FALSE refuses the edit.
    bool Apply(Field field, zq::grid::s_GridCellChange& change, s_ABase& base);

    bool m_full;
    std::vector<Field> m_fields;  // by column
};

class CTabABaseSView : public CTabABaseView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabABaseSView(QWidget* parent = nullptr) : CTabABaseView(parent, false) {}
};
