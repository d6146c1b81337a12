// CCommonEntriesView: what the list of share and translation entries (view
// 39009) and the entries pane of a record window (view 39008) share: the
// entries shown (COMMON ID, with the check mark), listed through the shared
// list stream in the order of their IDs, the row filler's reads, the Active switch, new entries through the edit
// dialogs, change notices of COMMON records, the New menu.
#pragma once

#include "catalogue/CDAOTabLindex.h"
#include "catalogue/CDAOTabRegistration.h"
#include "core/ExtArrays.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class CExtGrid;
struct s_RecordChange;

namespace zq::codelists {

class CCommonEntriesView : public CItemFormView {
    Q_OBJECT
public:
    enum : int { IdGrid = 10001, CmdAddShare = 1524, CmdAddTranslation = 1525 };

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Runs the edit dialog of a new entry of that type (COMMON_TYPE_*) for
    // the view's roots; a new entry is listed, current and focused.
    void AddEntry(int type);

protected:
    CCommonEntriesView(int viewID, QWidget* parent);

    // The grid's columns and where the check mark, the Active switch and the
    // column that opens the entry stand.
    struct Columns {
        int check = 0;
        int active = -1;
        int open = -1;
    };
    void SetColumns(const Columns& columns) { m_columns = columns; }

    // The records a new entry is made for (none in the list of all entries).
    virtual CExtIDArray Roots() const { return {}; }
    // Whether an entry of that type may be added here.
    virtual bool MayAdd(int type) const;
    // The rows' cells from the entry, its registration and object type.
    virtual void WriteRow(int gridRow, int mark, const s_Common& entry, const s_Registration& reg,
                          const s_ObjectType& type) = 0;
    // What a refresh lists besides the entries listed now (their IDs).
    virtual void LoadEntries(std::vector<std::int64_t>&) {}
    // A right click in the list (global position): the grid's own menu.
    bool OnContextMenu(const QPoint& globalPos) override;
    // A change the grid proposes in a column other than check, Active and open.
    virtual zq::win::LRESULT OnOtherCellChange(const zq::grid::s_GridCellChange&) { return 0; }

    void InitGridWith(const zq::grid::s_GridColumn* columns);
    QString LayoutFile() const;
    QString LayoutSection() const;
    void SaveLayout();
    // The entries replace the list in the order of their IDs; with
    // `keepMarks` the marks of entries listed before stay.
    void ListEntries(std::vector<std::int64_t> ids, bool keepMarks);
    // False when the entry is gone (its listed entry and its row removed).
    bool FillRow(int gridRow);
    void AddShownEntry(std::int64_t commonID);
    // The entries leave the list; their rows stay shown until the next refresh.
    void ForgetShownEntries();
    void HideSelection();

    int m_viewID;
    CExtGrid* m_grid = nullptr;

private:
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    // Writes SET0 bit 0 of the row's entry; false when refused or failed.
    bool SwitchActive(int gridRow, bool on);
    void DropEntry(std::int64_t commonID);
    void RefillEntry(std::int64_t commonID);
    void OnRecordChanged(const s_RecordChange& change) override;
    void ShowNewMenu();
    // Writes a row's cells from its entry; false when the entry is gone.
    bool WriteEntryRow(int gridRow, std::int64_t commonID, int mark);

    Columns m_columns;
    // The entries shown (key: the COMMON ID) with their check marks.
    zq::frames::CListedRows<zq::frames::s_KeyedRow> m_listed;
    std::unique_ptr<zq::frames::CListedRowsStream<zq::frames::s_KeyedRow>> m_stream;
};

} // namespace zq::codelists
