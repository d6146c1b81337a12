// CAdminTableView: the base of the database and option lists, grids that
// edit a system table directly. Rows carry the table row's ID as key, in the
// order of the key list; each accepted cell edit is written at once by the
// derived list. Shared here: the grid's set-up and layout, refresh, rows of
// rows that are gone, "Find text", Delete and the administrator rule.
#pragma once

#include "dialogs/CTextEnter.h"
#include "ui/frames/CFrameView.h"
#include "ui/grid/GridTypes.h"

#include <cstdint>
#include <vector>

class CDataAccessObjectBase;
class CDynDatabase;
class CExtGrid;
class QVBoxLayout;

class CAdminTableView : public CFrameView
{
    Q_OBJECT
public:
    explicit CAdminTableView(QWidget* parent = nullptr);

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    // Delete needs a current row.
    bool hasRecordsFor(zq::win::UINT id) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    // The grid (10001) and its columns (ended by an empty one).
    void SetUp(const std::vector<zq::grid::s_GridColumn>& columns);
    // The table the list shows.
    virtual CDataAccessObjectBase& Table(CDynDatabase& facade) = 0;
    // The keys of a refresh (default: every ID of the table).
    virtual void LoadKeys(CDynDatabase& facade);
    // Fills the grid row from its table row; FALSE when the row is gone.
    virtual bool FillRow(CDynDatabase& facade, int row) = 0;
    // A cell edit: non-zero accepts it, 0 refuses (the cell keeps its value).
    virtual int CellChanged(CDynDatabase& facade, zq::grid::s_GridCellChange& change) = 0;
    // Whether New (33050) and Delete (33052) are commands of this list.
    virtual bool HasNew() const { return false; }
    virtual bool HasDelete() const { return false; }
    virtual void New(CDynDatabase&) {}

    void Refresh();
    // A new key at the end of the list and the grid, filled, selected, focused.
    void AppendRow(std::int64_t key);
    // TRUE for the database administrator; otherwise the refusal is shown.
    bool RequireAdministrator(CDynDatabase& facade, const char* operation);
    QVBoxLayout* Layout() const { return m_layout; }

    CExtGrid* m_grid = nullptr;
    std::vector<std::int64_t> m_keys;

private:
    bool FillRowOrDrop(CDynDatabase& facade, int row);
    void DeleteCurrent(CDynDatabase& facade);
    void FindTextCommand();

    QVBoxLayout* m_layout = nullptr;
    CTextEnter m_findText;
};
