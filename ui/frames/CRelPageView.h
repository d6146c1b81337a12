// CRelPageView: the base of the pages in the lower area of a record window
// that list the records linked to the window's record (the parent): one grid
// (control 10001) fills the page. It reads the parent when the page starts,
// lists rows keyed by rID, and decodes what the grid and the host send: a
// changed cell (the mark column takes the row's mark, the open column opens
// the record in its own window, no cell is edited in the list), a record to
// show, and records dropped on the page.
#pragma once

#include "ui/frames/CRelFormView.h"
#include "ui/grid/CExtGrid.h"

#include <cstdint>

class CDynDatabase;

namespace zq::grid {
struct s_RecordDrop;
}

class CRelPageView : public CRelFormView {
    Q_OBJECT
public:
    // `markColumn` and `openColumn` are column indexes of the page's grid.
    CRelPageView(QWidget* parent, const QString& name, int markColumn, int openColumn);

    std::int64_t GetParentRecord() override { return m_parent.ID; }
    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    // Refresh (33051) besides the related lists' commands.
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Reads the page's records anew (Search) and shows them (ShowListed).
    void OnRefresh();
    // Writes a grid row from what the page lists for the row's record.
    virtual void FillRow(int gridRow) = 0;

protected:
    // Reads the records the page lists; a database error keeps the rows of
    // the previous search.
    virtual void Search() = 0;
    // Shows what Search read: ShowRows of the page's rows.
    virtual void ShowListed() = 0;
    // The registration of the window's record (the parent) and its RID.
    void ReadParent(s_DynServices* services, CDynDatabase* facade);

    // Shows the listed records (keys: rIDs) anew, keeping the grid's view
    // state and a current row.
    template <class Rows>
    void ShowRows(const Rows& rows);
    // The grid row of a record read again: its row when it was listed,
    // otherwise a new one at the end (-1 when none could be added).
    int RowForRecord(std::int64_t rID, bool listed);
    // Takes the record's row out of the grid.
    void RemoveRecordRow(std::int64_t rID);

    // The mark column's cell of a listed record changed: stores the mark
    // (TakeRowMark); non-zero keeps the new value.
    virtual zq::win::LRESULT MarkRow(zq::grid::s_GridCellChange& change, std::int64_t rID) = 0;
    // The host asks the page to show the record (read again and select it).
    virtual void ShowRecord(std::int64_t rID) = 0;
    // Records dropped on the grid; 1 when they were taken.
    virtual zq::win::LRESULT OnDrop(const zq::grid::s_RecordDrop& drop) = 0;

    CExtGrid* const m_grid;
    s_Registration m_parent;
    QString m_parentRID;

private:
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;

    const int m_markColumn;
    const int m_openColumn;
};

template <class Rows>
void CRelPageView::ShowRows(const Rows& rows)
{
    CExtGridRedrawLock lock(*m_grid);
    m_grid->SaveViewState();
    m_grid->SetRowCount(static_cast<int>(rows.size()));
    int gridRow = 0;
    for (const auto& listed : rows) {
        m_grid->Data().GetRow(gridRow).rID = listed.first;
        FillRow(gridRow++);
    }
    m_grid->RestoreViewState();
    if (m_grid->GetCurRow() < 0 && m_grid->Data().RowCount() > 0)
        m_grid->SetCurRow(0);
}
