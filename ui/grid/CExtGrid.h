// CExtGrid: the list of every view. A typed data model over the grid control:
// column definitions given by the view, a row store with a key, an rID and
// one typed cell per visible column, display rules by data domain, sorting,
// in-place editors, the current row, drag start, tooltips, search and the
// saved column layout. The grid talks to its owner only through messages.
#pragma once

#include "platform/qtlayer/WindowMessages.h"
#include "ui/grid/CExtGridData.h"
#include "ui/grid/CMSHFlexGrid.h"
#include "ui/grid/GridTypes.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class CGridTip;
class CIniFile;
class CTimestamp;

namespace zq::grid { class GridRowSource; }

class CExtGrid : public CMSHFlexGrid, public zq::win::MsgTarget {
    Q_OBJECT
public:
    explicit CExtGrid(QWidget* parent = nullptr);
    ~CExtGrid() override;

    // The window that receives the grid's messages; by default the parent
    // widget when it answers messages.
    void SetOwner(zq::win::MsgTarget* owner) { m_owner = owner; }
    zq::win::MsgTarget* Owner() const;
    zq::win::LRESULT SendToOwner(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam);

    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // ---- columns, cells, display and sorting --------------------------------
    // `columns` ends with an entry whose title is empty. 0, or -1 for more than 128.
    int Init(const zq::grid::s_GridColumn* columns, bool rowSelect, int col0Width, bool allowNew);
    int InitColumns(const zq::grid::s_GridColumn* columns, int count, bool rowSelect, int col0Width, bool allowNew);
    // Lays the columns out by their positions; with `keepOne` a layout that
    // would show no column shows the first one.
    void ApplyColumns(bool keepOne = true);
    // New definitions (same count and order, other positions) laid out again;
    // they may hide every column (the user's choice).
    void ReplaceColumns(const std::vector<zq::grid::s_GridColumn>& columns);
    void SetRowCount(int rows);
    // `rows` rows made on demand by `source` (row i from item i): a row's
    // cells are written when it is first read, painted, sorted, searched,
    // selected or dragged, with what SetRowCount and a fill of every row
    // would give. SetRowCount and Reset end it.
    void SetRowSource(int rows, std::shared_ptr<const zq::grid::GridRowSource> source);
    const zq::grid::GridRowSource* RowSource() const { return m_rowSource.get(); }
    // Appends `count` rows made on demand by the row source from its items
    // firstItem, firstItem + 1, ... (a list that grows while its statement
    // is read). Nothing without a row source.
    void AppendSourceRows(int firstItem, int count);
    void Reset();

    // Typed setters by domain (column = definition index); -1 for a hidden
    // column, else 0. A value of the wrong kind for the column's domain is ignored.
    int SetCell(int row, int column, const int* value);  // 2, 5, 13 (plain), 17
    int SetCell(int row, int column, std::int64_t value, const QString* extra = nullptr);  // 4, 10
    int SetCell(int row, int column, const CTimestamp& value, const QString* extra = nullptr);  // 3
    int SetCell(int row, int column, const QString& value, const std::int64_t* key = nullptr);  // 6-9, 14, 15
    int SetCell(int row, int column, const zq::grid::s_GridCheckValue& value);  // 13 with flag 2 or 4

    void SetCellText(int controlRow, int controlColumn, const QString& text);
    QString GetCellText(int controlRow, int controlColumn) const;
    void SetCellBackColor(int row, int column, zq::win::COLORREF color, bool redrawGuard = false, bool force = false);
    void SetRowBackColor(int row, zq::win::COLORREF color, bool force = false);
    void SetRowForeColor(int row, zq::win::COLORREF color, bool force = false);
    void SetRowFontStyle(int row, int style, bool force = false);
    void SetCellFontStyle(int controlRow, int controlColumn, int style, bool redrawGuard = false);
    void SetCellPicture(int controlRow, int controlColumn, int image, bool redrawGuard = false, int alignment = -1);
    void SetCellImage(int row, int column, int image, int alignment = -1);
    // Locks or unlocks a cell's background (cell flag bit 4).
    void SetCellLocked(int row, int column, bool locked);
    void SetCheck(int row, int column, int state);
    virtual void SetColumnChecks(int column, int state);
    void SetRowHeight(int controlRow, int twips);
    int GetRowHeight(int controlRow) const;

    std::int64_t GetCurRowKey() const;
    int SelectRowByKey(std::int64_t key);
    // Around a refill of the rows. A cell being typed in stays open through
    // it: RestoreViewState puts its editor over the cell of the same record
    // (key and rID) in the new rows, and closes it only where the record is
    // no longer listed; nothing commits it in between.
    void SaveViewState();
    void RestoreViewState();
    // A sort moves the cell being typed in along with its row.
    void SortByColumn(int controlColumn, bool ascendingFlag);
    const zq::grid::s_GridColumn* GetColumnAt(int position) const;
    void SetImageList(const zq::win::ImageList* images);

    // Single rows; the redraw switch around bulk changes.
    int AddRow();
    void RemoveRow(int row);

    // ---- layout in the layout file -------------------------------------------
    // Both remember the file and the name, so that a later change of the
    // columns by the user (Select columns) is kept there at once.
    void SaveLayout(CIniFile& ini, const QString& gridName) const;
    void LoadLayout(const CIniFile& ini, const QString& gridName);
    // Writes the layout to the file and name last used; false when none is known.
    bool SaveKnownLayout() const;

    // ---- in-place editing ----------------------------------------------------
    int BeginEdit(int controlRow, int controlColumn, bool byMouse, int ctrlID, int code);
    void EndEdit();
    void CancelEdit();
    // Commits the open editor as Enter does. Where the owner refuses the
    // value (and said why), the user is asked beside the cell whether to drop
    // it: OK cancels the edit, Cancel keeps the editor open with the focus.
    // False when the editor stays open.
    bool FinishEdit();
    QWidget* Editor() const { return m_editor; }
    // The grid whose open cell editor is `widget` (or holds it); null when none.
    static CExtGrid* EditingGridOf(const QWidget* widget);
    int EditRow() const { return m_editRow; }
    int EditCol() const { return m_editCol; }
    // What a row is found by again after the rows were filled anew.
    struct RowIdentity {
        std::int64_t key = 0;
        std::int64_t rID = 0;
    };
    // The row whose cell is being typed in; empty when no cell is.
    std::optional<RowIdentity> EditedRow() const;

    // ---- current row, mouse, tooltips and search ------------------------------
    // The row the user sees selected: -1 when none is (an empty list, the
    // empty last line made current by a click or the keys).
    int GetCurRow() const { return m_rowSelect ? m_curRow : -1; }
    int SetCurRow(int row);
    // No row current, told to the owner as a change of rows (with its veto,
    // which leaves the row current and shown); 0 when vetoed.
    int LeaveRows();
    void GoToCell(int row, int position);
    int FindText(const QString& text, int& row, int& position, bool matchCase, bool fromStart) const;
    void SetToolTips(bool enable, int timeMs);
    void CollectCheckedCells(int column, std::vector<zq::grid::s_GridCheckedCell>& items) const;
    // The tooltip text for the cell under the mouse, as last computed.
    QString ToolTipText() const { return m_tipText; }
    // The tooltip window (null until the first tip was due).
    CGridTip* ToolTipWindow() const;
    void SetMouseMoveNotify(bool on) { m_mouseMoveNotify = on; }

    // ---- state -----------------------------------------------------------------
    CExtGridData& Data() { return m_data; }
    const CExtGridData& Data() const { return m_data; }
    int ColumnCount() const { return int(m_columns.size()); }
    const zq::grid::s_GridColumn& Column(int index) const { return m_columns.at(std::size_t(index)); }
    int VisibleCount() const { return m_visible; }
    int SortColumn() const { return m_sortColumn; }
    bool SortAscendingFlag() const { return m_sortAscending; }
    int DataRowHeight() const { return m_dataRowHeight; }
    bool IsRowSelect() const { return m_rowSelect; }
    bool AllowNew() const { return m_allowNew; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    // Stores the grid's option flag (1 after Reset) and returns the previous value.
    int SetOption(int value);
    bool IsReadOnly() const { return m_readOnly; }
    void SetKeysEdit(bool on) { m_keysEdit = on; }
    int MaxCellText() const { return m_maxCellText; }
    bool IsBusy() const { return m_busy; }
    int CtrlId() const;

protected:
    void OnRowColChange() override;
    void OnClick() override;
    void OnDblClick() override;
    void OnScroll() override;
    void OnHeaderDblClick(int col) override;
    void OnColumnResizedByUser(int col) override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void PrepareRow(int controlRow) override;
    bool RowPending(int controlRow) const override { return !m_data.IsMade(controlRow - 1); }
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct CellInput;
    int SetCellImpl(int row, int column, const CellInput& in);
    void ShowCheck(int row, int position, const zq::grid::s_GridColumn& col, int state);
    void RemoveSortMark(int controlColumn);
    int PositionOf(int column) const;  // display position of a definition, -1 hidden
    // A column marked EditTextWhole widens to show `text` whole, unless the
    // user chose its width (the layout file, a drag of its edge).
    void KeepWhole(int column, const QString& text);
    void MakeSourceRow(int row, int item);
    void EndRowSource();

    // Editing helpers.
    QWidget* CreateEditor(const zq::grid::s_GridColumn& col, int dataRow, int position, const QRect& rect, int code, bool byMouse);
    // Where the editor of a cell (control row and column) of the column goes:
    // over the cell, taller or wider as the column's editor asks.
    QRect EditorRect(const zq::grid::s_GridColumn& col, int controlRow, int controlColumn) const;
    // The open editor moved over its cell again, after the grid or a column
    // or row changed its size.
    void PlaceEditor();
    // The editor held through a refill put over its record's row again, or
    // closed where the record is no longer listed.
    void PlaceHeldEditor();
    // A refill of the rows closes the editor unless SaveViewState holds it.
    void CancelEditUnlessHeld();
    bool CommitEditor();
    void DestroyEditor();
    void SendCharToEditor(int code);
    bool HandleEditKey(QKeyEvent* event);
    bool IsMultiLineEditor() const;
    bool IsLongTextEditor() const;
    // Tab and Shift+Tab in an editor: commit, then the next (previous) cell
    // of the row becomes current; a refused commit keeps the editor open.
    void CommitAndMove(bool forward);

    // Mouse helpers.
    bool HandleMouse(QObject* watched, QEvent* event);
    // LeaveRows with the empty last line made the control's current line (a
    // press on it, or below it, in that column of the control).
    int LeaveRowsAt(int controlColumn);
    void UpdateToolTip();
    void RequestToolTip(const QPoint& pos);
    void StartDrag();

    zq::win::MsgTarget* m_owner = nullptr;
    std::vector<zq::grid::s_GridColumn> m_columns;
    std::vector<char> m_widthChosen;   // per definition: the user's width
    std::vector<QString> m_lastWhole;  // per definition: the text KeepWhole measured last
    int m_visible = 0;
    CExtGridData m_data;
    std::shared_ptr<const zq::grid::GridRowSource> m_rowSource;
    bool m_rowSelect = false;
    int m_curRow = -1;
    bool m_sortAscending = true;
    int m_sortColumn = 0;
    QPointer<QWidget> m_editor;
    int m_editRow = 1, m_editCol = 1;
    // The row of the editor held from SaveViewState to RestoreViewState.
    std::optional<RowIdentity> m_heldEdit;
    int m_dataRowHeight = 300;
    int m_col0Width = 700;
    bool m_allowNew = false;
    bool m_keysEdit = true;
    bool m_readOnly = false;
    int m_option = 1;
    int m_maxCellText = 128;
    bool m_mouseMoveNotify = false;
    Qt::MouseButton m_lastButton = Qt::NoButton;
    const zq::win::ImageList* m_imageList = nullptr;
    bool m_toolTips = false;
    int m_toolTipTime = 0;
    QPointer<CGridTip> m_tip;
    mutable QString m_layoutFile;
    mutable QString m_layoutName;
    bool m_busy = false;
    // Kept by SaveViewState.
    int m_savedSortColumn = 0;
    bool m_savedSortAscending = true;
    std::int64_t m_savedKey = -1;
    int m_savedHeaderHeight = 300;
    int m_savedDataHeight = 300;

    // The pending press on a row number.
    bool m_pressPending = false;
    bool m_selectOnRelease = false;
    QPoint m_pressPoint;
    QPoint m_lastTipPoint{-1, -1};
    QString m_tipText;
};

// Switches the grid's redraw off for its lifetime (on again at the end).
class CExtGridRedrawLock {
public:
    explicit CExtGridRedrawLock(CMSHFlexGrid& grid) : m_grid(grid), m_was(grid.Redraw()) { m_grid.SetRedraw(false); }
    ~CExtGridRedrawLock() { m_grid.SetRedraw(m_was); }
    CExtGridRedrawLock(const CExtGridRedrawLock&) = delete;
    CExtGridRedrawLock& operator=(const CExtGridRedrawLock&) = delete;

private:
    CMSHFlexGrid& m_grid;
    bool m_was;
};
