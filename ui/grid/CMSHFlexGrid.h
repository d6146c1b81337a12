// CMSHFlexGrid: the grid control under CExtGrid. A table of texts in control
// coordinates (row 0 the header row, column 0 the fixed row-number column,
// shown as the view's headers) with per-cell colours, font switches and
// pictures, row heights and column widths in twips, the control's current
// cell and selection, a redraw switch for bulk changes, and events.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QPoint>
#include <QTableView>

#include <vector>

namespace zq::win { class ImageList; }

namespace zq::grid { class FlexGridModel; }

class CMSHFlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit CMSHFlexGrid(QWidget* parent = nullptr);
    ~CMSHFlexGrid() override;

    // Alignment codes of the control (left/centre/right x top/centre/bottom, 9 general).
    static Qt::Alignment AlignmentOf(int code);

    int Rows() const;
    void SetRows(int rows);
    // `rows` rows whose data rows are all empty (cells, colours, pictures,
    // default heights), the header row kept: SetRows(1) then SetRows(rows).
    void ClearDataRows(int rows);
    // As ClearDataRows, but the data rows kept keep their old cells until
    // their owner empties them with ClearDataRow (rows made on demand); new
    // rows and the last row are empty.
    void ResizeDataRows(int rows);
    // Empties the cells of one data row, the fixed column's cell included.
    void ClearDataRow(int row);
    int Cols() const;
    void SetCols(int cols);
    // Inserts an empty row at `index` (at the end when out of range).
    void AddItem(const QString& text, int index);
    void RemoveItem(int index);
    // Inserts `count` empty rows at `index` in one step.
    void InsertRows(int index, int count);
    // Moves the data rows (cells, colours, pictures, heights) into a new order:
    // order[i] is the old index of data row i (control row i + 1). The fixed
    // column stays where it is.
    void PermuteDataRows(const std::vector<int>& order);

    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);

    zq::win::COLORREF CellBackColor(int row, int col) const;
    void SetCellBackColor(int row, int col, zq::win::COLORREF color);
    zq::win::COLORREF CellForeColor(int row, int col) const;
    void SetCellForeColor(int row, int col, zq::win::COLORREF color);
    // Bits 0 strike-through, 1 bold, 2 italic, 3 underline.
    int CellFontStyle(int row, int col) const;
    void SetCellFontStyle(int row, int col, int style);
    // A picture index of the image list (-1 none) and its alignment code (-1 keeps it).
    int CellPicture(int row, int col) const;
    void SetCellPicture(int row, int col, int image, int alignment = -1);
    void SetImageList(const zq::win::ImageList* images);
    const zq::win::ImageList* ImageList() const { return m_images; }

    void SetColAlignment(int col, int code);
    void SetColAlignmentFixed(int col, int code);

    // Widths and heights in twips; column 0 is the fixed column, row 0 the header row.
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    int RowHeight(int row) const;
    // Height of rows added from now on (and of rows not sized one by one).
    void SetDefaultRowHeight(int twips);
    void SetRowHeight(int row, int twips);
    // The cell's rectangle in widget pixels (empty when it is not laid out).
    QRect CellRect(int row, int col) const;

    int Row() const { return m_row; }
    int Col() const { return m_col; }
    int RowSel() const { return m_rowSel; }
    int ColSel() const { return m_colSel; }
    // Moving Row or Col also moves RowSel and ColSel; events do not fire.
    void SetRow(int row);
    void SetCol(int col);
    void SetRowSel(int row);
    void SetColSel(int col);
    int TopRow() const;
    void SetTopRow(int row);
    void SetLeftCol(int col);
    bool RowIsVisible(int row) const;
    bool ColIsVisible(int col) const;

    // Rows added below the page alone (a list still read) leave the page as
    // it is: the scroll bars take them in and nothing is repainted.
    void doItemsLayout() override;

    zq::win::COLORREF BackColorSel() const { return m_backColorSel; }
    void SetBackColorSel(zq::win::COLORREF color);
    bool HighLight() const { return m_highLight; }
    void SetHighLight(bool on);
    // Whole rows are shown selected (the list views' mode).
    void SetSelectionByRow(bool on);

    // Off: changes are kept but nothing is shown or announced until it is on again.
    bool Redraw() const { return m_redraw; }
    void SetRedraw(bool on);

    // The cell under the last mouse position seen (row or column -1 outside the cells).
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }
    QPoint LastMousePos() const { return m_lastMouse; }
    // Control row and column of a widget point; -1 where there is none.
    void HitTest(const QPoint& widgetPos, int& row, int& col) const;
    // Records a mouse position in widget coordinates (updates MouseRow/MouseCol).
    void TrackMouse(const QPoint& widgetPos);

protected:
    // Events of the control, for the grid above it.
    virtual void OnRowColChange() {}
    virtual void OnClick() {}
    virtual void OnDblClick() {}
    virtual void OnScroll() {}
    virtual void OnHeaderDblClick(int col) { Q_UNUSED(col); }
    // The user gave column `col` another width (its header's edge dragged).
    virtual void OnColumnResizedByUser(int col) { Q_UNUSED(col); }
    // True while the view is brought to the control's own current cell
    // (SyncCurrentIndex: a press on a cell, Row/Col set, the redraw switched
    // on): a scroll then comes from that, not from the user.
    bool ShowingCurrentCell() const { return m_internalMove; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;

    // Shows Row/Col as the view's current index without firing events.
    void SyncCurrentIndex();

    // Rows made on demand: while on, every read or write of a data row's
    // cells (painting included) first calls PrepareRow for its control row;
    // the row-number header of a row still pending shows its number alone.
    void SetRowsOnDemand(bool on) { m_rowsOnDemand = on; }
    virtual void PrepareRow(int row) { Q_UNUSED(row); }
    virtual bool RowPending(int row) const { Q_UNUSED(row); return false; }
    // While quiet, changes of cells are not announced to the view: a row
    // made while it is painted is read right after.
    bool SetQuiet(bool on);

private:
    friend class zq::grid::FlexGridModel;
    void ApplyGeometry();
    void ApplyRowHeight(int row);
    // Default heights and the current cell at the first data row, after the rows were remade.
    void RestartRows(int rows);
    void RepaintSelection(int oldRow, int oldRowSel);
    // The model changed its rows or columns (or was reset).
    void NoteStructureChange();

    zq::grid::FlexGridModel* m_model = nullptr;
    const zq::win::ImageList* m_images = nullptr;
    std::vector<int> m_colWidthTw;
    std::vector<int> m_rowHeightTw;  // per control row
    int m_defaultRowHeightTw = 300;
    int m_row = 0, m_col = 0, m_rowSel = 0, m_colSel = 0;
    zq::win::COLORREF m_backColorSel = 0;
    QColor m_foreColorSel = Qt::white;  // readable on m_backColorSel
    bool m_highLight = true;
    bool m_byRow = false;
    bool m_redraw = true;
    bool m_internalMove = false;
    bool m_leftDown = false;
    bool m_rowsOnDemand = false;
    // What changed the model's structure since the rows were last laid out.
    enum class LayoutChange { None, BelowPage, Page };
    LayoutChange m_layoutChange = LayoutChange::None;
    bool m_insertingBelowPage = false;
    int m_mouseRow = -1, m_mouseCol = -1;
    QPoint m_lastMouse;
};
