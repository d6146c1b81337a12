// The grid control: a table view over a matrix of control cells.
#include "ui/grid/CMSHFlexGrid.h"

#include "platform/qtlayer/CommandStateNotice.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/TextContrast.h"
#include "ui/grid/GridTypes.h"
#include "ui/grid/OneLineText.h"
#include "ui/grid/PermuteInPlace.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

using zq::win::COLORREF;
using zq::win::pxToTwips;
using zq::win::twipsToPx;

namespace zq::grid {

// One cell of the matrix (named, as the model that holds it is).
struct FlexCell {
    QString text;
    COLORREF back = ColorWhite;
    COLORREF fore = ColorBlack;
    // A set of bits that fontFor reads: 1 strikes out, 2 is bold, 4 italic, 8 underlined. 0 means
    // the grid's own font, and no font is built for the cell.
    qint8 font = 0;
    // A code for AlignmentOf, handed to the delegate through Qt::UserRole; -1 leaves the
    // delegate's default placement.
    qint8 picAlign = -1;
    // An index into the grid's image list, -1 for no picture.
    qint16 picture = -1;
};

namespace {

// Inserts `count` empty (null) elements at `at`.
template <class T>
void InsertEmpty(std::vector<T>& v, std::size_t at, std::size_t count)
{
    // Relies on a moved-from element being null, as a unique_ptr is. With 5 elements, at 2 and
    // count 2, elements 2 to 4 move to 4 to 6, and places 2 and 3 are left null.
    const std::size_t old = v.size();
    v.resize(old + count);
    std::move_backward(v.begin() + std::ptrdiff_t(at), v.begin() + std::ptrdiff_t(old), v.end());
}

} // namespace

namespace {

// The check marks of the symbol font are shown as the box characters of the
// desktop's fonts.
QString shownText(const QString& text)
{
    // front() needs at least one character. The replacement is made for display alone: the stored
    // text keeps its mark, so TextMatrix still returns it.
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    if (first == QChar(CheckMarkOn))
        return QChar(0x2612) + OneLineText(text.mid(1));
    if (first == QChar(CheckMarkOff))
        return QChar(0x2610) + OneLineText(text.mid(1));
    // A row shows one line, also of a stored text with line breaks.
    return OneLineText(text);
}

} // namespace

// Holds the cells in control coordinates, where row 0 and column 0 are the fixed ones, and offers
// them to Qt without those: control cell (3, 2) is model index (2, 1). Row 0 is served as the
// horizontal header and column 0 as the vertical one. Methods that take r and c expect control
// coordinates; begin and end calls, signals and index() need the model's, hence the many "- 1" and
// "- 2".
class FlexGridModel : public QAbstractTableModel {
public:
    explicit FlexGridModel(CMSHFlexGrid* grid) : QAbstractTableModel(grid), m_grid(grid)
    {
        // One fixed row and one fixed column, which Qt sees as a table of 0 by 0. Code 9 lies
        // outside AlignmentOf's table and gives left and centred vertically; 4 centres both ways.
        m_cells.resize(1);
        m_cells[0] = std::make_unique<FlexCell[]>(1);
        m_fixed.resize(1);
        m_align.resize(1, 9);
        m_alignFixed.resize(1, 4);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_cells.size()) - 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_cols - 1;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int r = index.row() + 1;
        const int c = index.column() + 1;
        // The roles are sorted out before prepare() so that a question about alignment, or a role
        // not served here, does not cause a row to be made.
        switch (role) {
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(CMSHFlexGrid::AlignmentOf(m_align[std::size_t(c)]));
        case Qt::DisplayRole:
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole:
        case Qt::DecorationRole:
        case Qt::UserRole:
            break;
        default:
            return {};  // asked of the cell under the mouse, among others: no row is made for it
        }
        // Must come before shown(), which creates nothing and would give an empty cell for a row
        // still to be made.
        prepare(r);
        const FlexCell& cell = shown(r, c);
        switch (role) {
        case Qt::DisplayRole:
            return shownText(cell.text);
        case Qt::BackgroundRole:
            // The selection is not Qt's: it is painted here by replacing the cell's stored
            // colours, which come back once the cell is no longer selected.
            return QBrush(zq::win::toQColor(selected(r, c) ? m_grid->m_backColorSel : cell.back));
        case Qt::ForegroundRole:
            return QBrush(selected(r, c) ? m_grid->m_foreColorSel : zq::win::toQColor(cell.fore));
        case Qt::FontRole:
            return cell.font ? fontFor(cell.font) : QVariant();
        case Qt::DecorationRole:
            return picture(cell.picture);
        case Qt::UserRole:
            return int(cell.picAlign);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const int r = orientation == Qt::Horizontal ? 0 : section + 1;
        const int c = orientation == Qt::Horizontal ? section + 1 : 0;
        // The header may ask for a section that the matrix does not have; the vectors are indexed
        // without a check further down.
        if (r >= int(m_cells.size()) || c >= m_cols)
            return {};
        // A row not made yet shows its number, as it will once made: the
        // header's size hint reads hundreds of rows without making them.
        FlexCell numbered;
        if (c == 0 && m_grid->m_rowsOnDemand && r >= 1 && m_grid->RowPending(r))
            numbered.text = QString::number(r);
        const FlexCell& cell = numbered.text.isEmpty() ? *this->cell(r, c) : numbered;
        switch (role) {
        case Qt::DisplayRole:
            return cell.text;
        case Qt::DecorationRole:
            return picture(cell.picture);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(CMSHFlexGrid::AlignmentOf(m_alignFixed[std::size_t(c)]));
        case Qt::FontRole:
            return cell.font ? fontFor(cell.font) : QVariant();
        default:
            return {};
        }
    }

    // Tells whether a cell is painted as selected. The range runs between m_row and m_rowSel in
    // either direction, hence the min and max. The last control row is left out: with 10 rows, 1
    // to 8 can be highlighted and row 9 cannot.
    bool selected(int r, int c) const
    {
        const CMSHFlexGrid& g = *m_grid;
        if (!g.m_highLight || r < 1 || r >= int(m_cells.size()) - 1)
            return false;
        const int r0 = std::min(g.m_row, g.m_rowSel), r1 = std::max(g.m_row, g.m_rowSel);
        if (r < r0 || r > r1)
            return false;
        // In row mode the columns do not matter: a row in the range is highlighted over its full
        // width.
        if (g.m_byRow)
            return true;
        if (r == g.m_row && c == g.m_col && r0 == r1)
            return false;  // a single current cell shows the focus only
        const int c0 = std::min(g.m_col, g.m_colSel), c1 = std::max(g.m_col, g.m_colSel);
        return c >= c0 && c <= c1;
    }

    QVariant picture(int index) const
    {
        if (index < 0 || !m_grid->m_images || m_grid->m_images->count() == 0)
            return {};
        // An index past the end of the list shows image 0 instead of nothing.
        return m_grid->m_images->pixmap(index < m_grid->m_images->count() ? index : 0);
    }

    QFont fontFor(int style) const
    {
        // Starts from the grid's current font, so a change of that font reaches the styled cells
        // too. Style 6, for example, gives bold and italic (2 + 4).
        QFont f = m_grid->font();
        f.setStrikeOut(style & 1);
        f.setBold(style & 2);
        f.setItalic(style & 4);
        f.setUnderline(style & 8);
        return f;
    }

    bool valid(int r, int c) const { return r >= 0 && r < int(m_cells.size()) && c >= 0 && c < m_cols; }
    // A data row made on demand is made before its cells are read or written.
    void prepare(int r) const
    {
        // Row 0 is the header row and is not made on demand.
        if (m_grid->m_rowsOnDemand && r >= 1)
            m_grid->PrepareRow(r);
    }
    // Gives a cell that can be written, creating its storage if the row has none, or null outside
    // the matrix. Don't keep the pointer across a change of the rows or columns: setCols, for one,
    // replaces the blocks it points into.
    FlexCell* cell(int r, int c)
    {
        if (!valid(r, c))
            return nullptr;
        prepare(r);
        // The fixed column has its own storage; element 0 of a row's block is not used for it.
        if (c == 0) {
            std::unique_ptr<FlexCell>& fixed = m_fixed[std::size_t(r)];
            if (!fixed)
                fixed = std::make_unique<FlexCell>();
            return fixed.get();
        }
        RowCells& row = m_cells[std::size_t(r)];
        if (!row)
            row = std::make_unique<FlexCell[]>(std::size_t(m_cols));
        return &row[std::size_t(c)];
    }
    // A cell as shown: a row nothing was written to holds empty cells only.
    const FlexCell& shown(int r, int c) const
    {
        // One shared cell stands for those of an unwritten row, so painting such a row allocates
        // nothing. The caller must have checked r and c.
        static const FlexCell empty;
        const RowCells& row = m_cells[std::size_t(r)];
        return row ? row[std::size_t(c)] : empty;
    }
    // Reading through this overload can still make the row and allocate its cells, in spite of the
    // const. data() uses shown() to avoid the allocation.
    const FlexCell* cell(int r, int c) const { return const_cast<FlexGridModel*>(this)->cell(r, c); }

    // Announces one cell, as a header section where it lies in row 0 or column 0. While frozen it
    // stays silent because thaw() announces the whole table; while quiet the notice is dropped,
    // and switching quiet off does not make up for it.
    void changed(int r, int c)
    {
        if (m_frozen || m_quiet)
            return;
        // The corner belongs to neither header, so there is no section to announce.
        if (r == 0 && c == 0)
            return;
        if (r == 0)
            emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
        else if (c == 0)
            emit headerDataChanged(Qt::Vertical, r - 1, r - 1);
        else
            emit dataChanged(index(r - 1, c - 1), index(r - 1, c - 1));
    }
    void rowsChanged(int first, int last)
    {
        // With the fixed column alone there is no data column, and the index built below would be
        // invalid.
        if (m_frozen || m_quiet || m_cols < 2)
            return;
        // Callers pass selection rows, which may be 0; the fixed row is cut off here, and a range
        // left empty announces nothing.
        first = std::max(first, 1);
        last = std::min(last, int(m_cells.size()) - 1);
        if (first <= last)
            emit dataChanged(index(first - 1, 0), index(last - 1, m_cols - 2));
    }

    void setRows(int rows)
    {
        rows = std::max(rows, 1);
        const int old = int(m_cells.size());
        if (rows == old)
            return;
        // Has to run before the vectors change, because Qt wants the reset begun while the old
        // state still stands.
        structural();
        if (rows > old) {
            // Going from 4 control rows to 7 means 3 model rows become 6, so model rows 3 to 5 are
            // inserted: old - 1 to rows - 2.
            if (!m_frozen)
                beginInsertRows({}, old - 1, rows - 2);
            m_cells.resize(std::size_t(rows));
            m_fixed.resize(std::size_t(rows));
            if (!m_frozen)
                endInsertRows();
        } else {
            // The reverse: from 7 control rows to 4, model rows 3 to 5 go, which is rows - 1 to
            // old - 2.
            if (!m_frozen)
                beginRemoveRows({}, rows - 1, old - 2);
            m_cells.resize(std::size_t(rows));
            m_fixed.resize(std::size_t(rows));
            if (!m_frozen)
                endRemoveRows();
        }
    }
    // What setRows(1) and then setRows(rows) leave (every data row empty),
    // but while frozen the rows kept are emptied in place instead of being
    // freed and made again.
    void clearDataRows(int rows)
    {
        rows = std::max(rows, 1);
        if (!m_frozen) {
            setRows(1);
            setRows(rows);
            return;
        }
        const std::size_t old = m_cells.size();
        // Needed even when the number of rows stays the same, since their contents go; it is left
        // out only where there are no data rows before or after.
        if (old != 1 || rows != 1)
            structural();
        const std::size_t kept = std::min(old, std::size_t(rows));
        for (std::size_t r = 1; r < kept; ++r)
            emptyRow(r);
        m_cells.resize(std::size_t(rows));
        m_fixed.resize(std::size_t(rows));
    }
    // As clearDataRows, but the data rows kept keep their cells (their owner
    // empties each before use); the view is reset.
    void resizeDataRows(int rows)
    {
        rows = std::max(rows, 1);
        if (m_frozen)
            structural();
        else
            beginResetModel();
        // Rows that remain keep their old texts and colours here; rows added beyond them start
        // without storage.
        m_cells.resize(std::size_t(rows));
        m_fixed.resize(std::size_t(rows));
        // After shrinking, the new last row may be one that held data: from 101 rows to 51, row 50
        // still has its old cells. It is emptied so that they don't show there.
        if (rows > 1)
            clearRow(rows - 1);
        if (!m_frozen)
            endResetModel();
    }
    void clearRow(int r)
    {
        // Leaves the header row alone. Nothing is announced, so a caller that needs the row
        // repainted must see to that itself.
        if (r < 1 || r >= int(m_cells.size()))
            return;
        emptyRow(std::size_t(r));
    }
    // Empties the row's cells where they are, keeping their blocks.
    void emptyRow(std::size_t r)
    {
        if (m_cells[r])
            std::fill(m_cells[r].get(), m_cells[r].get() + m_cols, FlexCell());
        if (m_fixed[r])
            *m_fixed[r] = FlexCell();
    }
    void insertRow(int at) { insertRows(at, 1); }
    void insertRows(int at, int count)
    {
        // The upper bound is one past the last row, which appends.
        at = std::clamp(at, 1, int(m_cells.size()));
        if (count < 1)
            return;
        structural();
        // Inserting 2 rows at control row 3 gives model rows 2 to 3.
        if (!m_frozen)
            beginInsertRows({}, at - 1, at + count - 2);
        InsertEmpty(m_cells, std::size_t(at), std::size_t(count));
        InsertEmpty(m_fixed, std::size_t(at), std::size_t(count));
        if (!m_frozen)
            endInsertRows();
    }
    void removeRow(int at)
    {
        // The fixed row 0 cannot be removed, so m_cells keeps at least one entry.
        if (at < 1 || at >= int(m_cells.size()))
            return;
        structural();
        if (!m_frozen)
            beginRemoveRows({}, at - 1, at - 1);
        m_cells.erase(m_cells.begin() + at);
        m_fixed.erase(m_fixed.begin() + at);
        if (!m_frozen)
            endRemoveRows();
    }
    void setCols(int cols)
    {
        cols = std::max(cols, 1);
        if (cols == m_cols)
            return;
        const bool grow = cols > m_cols;
        structural();
        if (!m_frozen) {
            if (grow)
                beginInsertColumns({}, m_cols - 1, cols - 2);
            else
                beginRemoveColumns({}, cols - 1, m_cols - 2);
        }
        // Each allocated row gets a new block of the new width with the cells both widths share
        // moved over. Rows without a block stay without; cell() later allocates them by m_cols, so
        // m_cols and the blocks have to change together. The fixed column is untouched.
        const std::size_t kept = std::size_t(std::min(m_cols, cols));
        for (RowCells& row : m_cells) {
            if (!row)
                continue;
            auto resized = std::make_unique<FlexCell[]>(std::size_t(cols));
            std::move(row.get(), row.get() + kept, resized.get());
            row = std::move(resized);
        }
        m_cols = cols;
        m_align.resize(std::size_t(cols), 9);
        m_alignFixed.resize(std::size_t(cols), 4);
        if (!m_frozen) {
            if (grow)
                endInsertColumns();
            else
                endRemoveColumns();
        }
    }

    // order[i] is the old data index (0 for control row 1) of the row that ends up at place i, as
    // SortByColumn builds it.
    void permute(const std::vector<int>& order)
    {
        const std::size_t n = order.size();
        // The fixed row and at least one row at the end stay where they are: with 10 control rows
        // at most 8 can be moved. A longer order is ignored as a whole.
        if (n + 2 > m_cells.size())
            return;
        // Row vectors move as a whole (no cell is touched); the fixed column
        // lives apart and stays in place.
        PermuteInPlace(m_cells.begin() + 1, order);
        // Announced as changed values, not as moved rows, so Qt's current index keeps its position
        // and does not follow the record.
        if (!m_frozen && m_cols > 1)
            emit dataChanged(index(0, 0), index(int(n) - 1, m_cols - 2));
    }

    // While frozen nothing is announced. Changes of values are announced
    // once at the end; a change of the rows or columns resets the views.
    void freeze() { m_frozen = true; }
    void thaw()
    {
        if (!m_frozen)
            return;
        m_frozen = false;
        // The reset makes the views read everything again, so the separate notices below would add
        // nothing.
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
            return;
        }
        if (m_cells.size() > 1 && m_cols > 1)
            emit dataChanged(index(0, 0), index(int(m_cells.size()) - 2, m_cols - 2));
        if (m_cols > 1)
            emit headerDataChanged(Qt::Horizontal, 0, m_cols - 2);
        if (m_cells.size() > 1)
            emit headerDataChanged(Qt::Vertical, 0, int(m_cells.size()) - 2);
    }
    // Opens one reset per freeze, however many structural changes follow; m_resetting remembers
    // that thaw() has to close it. Unfrozen it does nothing, and the caller sends its own begin
    // and end notices. Call it before touching the vectors.
    void structural()
    {
        if (m_frozen && !m_resetting) {
            beginResetModel();
            m_resetting = true;
        }
    }
    bool frozen() const { return m_frozen; }
    // Returns the earlier state so that a caller can put it back afterwards.
    bool setQuiet(bool on) { return std::exchange(m_quiet, on); }

    int rows() const { return int(m_cells.size()); }
    int cols() const { return m_cols; }

    std::vector<int> m_align;
    std::vector<int> m_alignFixed;

private:
    CMSHFlexGrid* m_grid;
    // Per control row: m_cols cells (column 0 unused), or none for a row
    // nothing was written to yet, so that a list of many rows made on demand
    // costs a pointer a row beside the rows shown.
    using RowCells = std::unique_ptr<FlexCell[]>;
    std::vector<RowCells> m_cells;
    // The fixed column, per control row, apart from the data cells (a sort
    // moves the data cells only); none until written.
    std::vector<std::unique_ptr<FlexCell>> m_fixed;
    // Counts the fixed column, so it is at least 1.
    int m_cols = 1;
    bool m_frozen = false;
    // Set while a beginResetModel() waits for its endResetModel() in thaw().
    bool m_resetting = false;
    bool m_quiet = false;
};

namespace {

// Places a cell's picture by its alignment code when the cell has no text.
class FlexDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int align = index.data(Qt::UserRole).toInt();
        // The model sends -1 for cells without an alignment of their own; those keep what the base
        // class chose.
        if (align >= 0)
            option->decorationAlignment = CMSHFlexGrid::AlignmentOf(align);
        // Without this flag the style draws no focus frame on Qt's current cell.
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

} // namespace zq::grid

using zq::grid::FlexGridModel;

CMSHFlexGrid::CMSHFlexGrid(QWidget* parent) : QTableView(parent)
{
    m_model = new FlexGridModel(this);
    setModel(m_model);
    setItemDelegate(new zq::grid::FlexDelegate(this));
    // Qt's selection stays off because the grid keeps its own in m_row, m_rowSel, m_col and
    // m_colSel, painted by the model's colours. Qt's current index is still used, for the
    // keyboard.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    // The disabled corner button would swallow a right click on the top-left
    // cell; the grid itself takes it (its menu offers the column choice).
    for (QAbstractButton* corner : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        corner->setAttribute(Qt::WA_TransparentForMouseEvents);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setGridStyle(Qt::SolidLine);
    m_backColorSel = zq::win::sysColor(zq::win::SysColor::Highlight);
    m_foreColorSel = zq::ui::ReadableTextOn(zq::win::toQColor(m_backColorSel));

    QHeaderView* vh = verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setMinimumSectionSize(1);
    vh->setDefaultSectionSize(twipsToPx(m_defaultRowHeightTw));
    vh->setDefaultAlignment(Qt::AlignCenter);
    vh->setHighlightSections(false);
    QHeaderView* hh = horizontalHeader();
    hh->setSectionResizeMode(QHeaderView::Interactive);
    hh->setMinimumSectionSize(1);
    hh->setHighlightSections(false);
    hh->setSectionsClickable(true);
    hh->setSortIndicatorShown(false);

    // The size vectors run parallel to the control's columns and rows, the fixed ones included,
    // and start with one entry each, as the model does.
    m_colWidthTw.assign(1, 700);
    m_rowHeightTw.assign(1, 300);

    // These notes tell doItemsLayout how much of the page has to be laid out again.
    for (const auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                              &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(m_model, change, this, &CMSHFlexGrid::NoteStructureChange);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CMSHFlexGrid::NoteStructureChange);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &CMSHFlexGrid::NoteStructureChange);

    // A user's resize is kept in twips; our own resizes keep the stored twips
    // so that widths that are no multiple of 15 do not drift.
    connect(hh, &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        const std::size_t c = std::size_t(section + 1);
        // A stored width of 1507 twips is shown as 100 pixels; converting that back would store
        // 1500. Comparing in pixels first leaves the 1507 alone unless the size on screen really
        // differs.
        if (c < m_colWidthTw.size() && twipsToPx(m_colWidthTw[c]) != newSize)
            m_colWidthTw[c] = pxToTwips(newSize);
    });
    connect(hh, &QHeaderView::sectionDoubleClicked, this, [this](int section) { OnHeaderDblClick(section + 1); });
}

CMSHFlexGrid::~CMSHFlexGrid() = default;

// The code is three times the horizontal place (left, centre, right) plus the vertical one (top,
// centre, bottom): 7 = 2 * 3 + 1 is right and centred vertically. Codes outside 0 to 8 give left
// and centred vertically.
Qt::Alignment CMSHFlexGrid::AlignmentOf(int code)
{
    static const std::array<Qt::Alignment, 9> table = {
        Qt::AlignLeft | Qt::AlignTop,    Qt::AlignLeft | Qt::AlignVCenter,    Qt::AlignLeft | Qt::AlignBottom,
        Qt::AlignHCenter | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignBottom,
        Qt::AlignRight | Qt::AlignTop,   Qt::AlignRight | Qt::AlignVCenter,   Qt::AlignRight | Qt::AlignBottom,
    };
    if (code >= 0 && code < 9)
        return table[std::size_t(code)];
    return Qt::AlignLeft | Qt::AlignVCenter;
}

int CMSHFlexGrid::Rows() const { return m_model->rows(); }
int CMSHFlexGrid::Cols() const { return m_model->cols(); }

void CMSHFlexGrid::SetRows(int rows)
{
    rows = std::max(rows, 1);
    // Rows that stay keep their heights; added ones get the default.
    m_rowHeightTw.resize(std::size_t(rows), m_defaultRowHeightTw);
    m_model->setRows(rows);
    zq::win::noteCommandStates();
    // The current row is pulled back into range without a call of OnRowColChange, so a caller that
    // follows the current row has to check it itself.
    m_row = std::min(m_row, rows - 1);
    m_rowSel = std::min(m_rowSel, rows - 1);
    if (m_row < 1 && rows > 1)
        m_row = m_rowSel = 1;  // the current cell starts below the fixed row
}

// Unlike SetRows with the same count, this drops the rows' heights and contents and puts the
// current cell back on row 1.
void CMSHFlexGrid::ClearDataRows(int rows)
{
    rows = std::max(rows, 1);
    RestartRows(rows);
    m_model->clearDataRows(rows);
}

void CMSHFlexGrid::RestartRows(int rows)
{
    zq::win::noteCommandStates();
    // Cut down to the fixed row first: a single resize would leave the old heights on the rows
    // that remain, as it sets only added entries. The height of row 0 survives.
    m_rowHeightTw.resize(1);
    m_rowHeightTw.resize(std::size_t(rows), m_defaultRowHeightTw);
    m_row = std::min(m_row, 0);
    m_rowSel = std::min(m_rowSel, 0);
    if (rows > 1)
        m_row = m_rowSel = 1;  // the current cell starts below the fixed row
}

// For an owner that fills rows itself: the rows that stay still hold their old cells, so each has
// to be emptied, for instance with ClearDataRow, before it is used again.
void CMSHFlexGrid::ResizeDataRows(int rows)
{
    rows = std::max(rows, 1);
    RestartRows(rows);
    m_model->resizeDataRows(rows);
}

void CMSHFlexGrid::ClearDataRow(int row)
{
    m_model->clearRow(row);
}

bool CMSHFlexGrid::SetQuiet(bool on)
{
    return m_model->setQuiet(on);
}

void CMSHFlexGrid::SetCols(int cols)
{
    cols = std::max(cols, 1);
    // A new column starts at 1500 twips, which is 100 pixels at 15 twips a pixel.
    m_colWidthTw.resize(std::size_t(cols), 1500);
    m_model->setCols(cols);
    m_col = std::min(m_col, cols - 1);
    m_colSel = std::min(m_colSel, cols - 1);
    if (m_col < 1 && cols > 1)
        m_col = m_colSel = 1;  // and right of the fixed column
    // Header sections that Qt has just inserted have Qt's default size, so the stored widths are
    // applied to them now.
    ApplyGeometry();
}

void CMSHFlexGrid::AddItem(const QString& text, int index)
{
    // An index outside the data rows appends the row at the end instead of failing.
    if (index < 1 || index > Rows())
        index = Rows();
    m_model->insertRow(index);
    // The heights are found by control row, so this vector must gain an entry at the same place as
    // the model, or the rows below would take their neighbours' heights.
    m_rowHeightTw.insert(m_rowHeightTw.begin() + index, m_defaultRowHeightTw);
    if (!text.isEmpty())
        SetTextMatrix(index, 0, text);
    // The current cell stays on the same record: with row 5 current, a row inserted at 3 makes it
    // row 6. OnRowColChange is not called, as the record has not changed.
    if (m_row >= index)
        ++m_row;
    if (m_rowSel >= index)
        ++m_rowSel;
}

void CMSHFlexGrid::InsertRows(int index, int count)
{
    if (count < 1)
        return;
    if (index < 1 || index > Rows())
        index = Rows();
    // The last row on the page; -1 when the rows end above its bottom.
    const int lastShown = rowAt(viewport()->height() - 1);
    // Both sides count model rows. If the last row shown is 19, inserting at control row 21 (model
    // row 20) is below the page, while control row 20 is not.
    m_insertingBelowPage = isVisible() && lastShown >= 0 && index - 1 > lastShown;
    m_model->insertRows(index, count);
    // The flag has to cover exactly the insertion, because rowsInserted reaches
    // NoteStructureChange within that call. While frozen the reset arrives later, from thaw(),
    // with the flag off, and so counts as a change of the page.
    m_insertingBelowPage = false;
    m_rowHeightTw.insert(m_rowHeightTw.begin() + index, std::size_t(count), m_defaultRowHeightTw);
    if (m_row >= index)
        m_row += count;
    if (m_rowSel >= index)
        m_rowSel += count;
}

void CMSHFlexGrid::RemoveItem(int index)
{
    if (index < 1 || index >= Rows())
        return;
    m_model->removeRow(index);
    zq::win::noteCommandStates();
    m_rowHeightTw.erase(m_rowHeightTw.begin() + index);
    const int last = Rows() - 1;
    // Removing a row above the current one moves it up with its record. Removing the current row
    // itself leaves the number, now on the next record, unless it was the last: with rows 0 to 5
    // and row 5 current, removing 5 makes row 4 current.
    if (m_row > index || m_row > last)
        m_row = std::max(0, m_row - 1);
    if (m_rowSel > index || m_rowSel > last)
        m_rowSel = std::max(0, m_rowSel - 1);
}

void CMSHFlexGrid::PermuteDataRows(const std::vector<int>& order)
{
    // The same limit as in the model's permute, so cells and heights either move together or both
    // stay. The current row is not adjusted here; the caller has to move it with its record.
    if (order.size() + 2 > std::size_t(Rows()))
        return;
    m_model->permute(order);
    zq::grid::PermuteInPlace(m_rowHeightTw.begin() + 1, order);
    if (!m_model->frozen())
        for (std::size_t i = 0; i < order.size(); ++i)
            ApplyRowHeight(int(i) + 1);
}

QString CMSHFlexGrid::TextMatrix(int row, int col) const
{
    // A read can make a row that is built on demand, since cell() prepares it. Outside the matrix
    // the result is an empty text; the other cell getters have their own defaults.
    const auto* cell = m_model->cell(row, col);
    return cell ? cell->text : QString();
}

void CMSHFlexGrid::SetTextMatrix(int row, int col, const QString& text)
{
    if (auto* cell = m_model->cell(row, col)) {
        // Stored and announced even when the text is the same, unlike the colours and the font
        // style below.
        cell->text = text;
        m_model->changed(row, col);
    }
}

COLORREF CMSHFlexGrid::CellBackColor(int row, int col) const
{
    const auto* cell = m_model->cell(row, col);
    return cell ? cell->back : zq::grid::ColorWhite;
}

void CMSHFlexGrid::SetCellBackColor(int row, int col, COLORREF color)
{
    // An unchanged colour sends no notice, which spares the view a repaint when a whole list is
    // coloured again.
    if (auto* cell = m_model->cell(row, col); cell && cell->back != color) {
        cell->back = color;
        m_model->changed(row, col);
    }
}

COLORREF CMSHFlexGrid::CellForeColor(int row, int col) const
{
    const auto* cell = m_model->cell(row, col);
    return cell ? cell->fore : zq::grid::ColorBlack;
}

void CMSHFlexGrid::SetCellForeColor(int row, int col, COLORREF color)
{
    if (auto* cell = m_model->cell(row, col); cell && cell->fore != color) {
        cell->fore = color;
        m_model->changed(row, col);
    }
}

int CMSHFlexGrid::CellFontStyle(int row, int col) const
{
    const auto* cell = m_model->cell(row, col);
    return cell ? cell->font : 0;
}

void CMSHFlexGrid::SetCellFontStyle(int row, int col, int style)
{
    // Just the four style bits are compared and stored: 18 & 15 is 2, so a style of 18 becomes
    // bold.
    if (auto* cell = m_model->cell(row, col); cell && cell->font != (style & 15)) {
        cell->font = qint8(style & 15);
        m_model->changed(row, col);
    }
}

int CMSHFlexGrid::CellPicture(int row, int col) const
{
    const auto* cell = m_model->cell(row, col);
    return cell ? cell->picture : -1;
}

void CMSHFlexGrid::SetCellPicture(int row, int col, int image, int alignment)
{
    if (auto* cell = m_model->cell(row, col)) {
        // Any negative image means no picture and is stored as -1. A negative alignment keeps the
        // one the cell already has.
        cell->picture = qint16(image < 0 ? -1 : image);
        if (alignment >= 0)
            cell->picAlign = qint8(alignment);
        m_model->changed(row, col);
    }
}

void CMSHFlexGrid::SetImageList(const zq::win::ImageList* images)
{
    // The pointer is kept, not the images, so the list has to live as long as the grid shows it.
    m_images = images;
    if (!m_model->frozen())
        viewport()->update();
}

void CMSHFlexGrid::SetColAlignment(int col, int code)
{
    if (col >= 0 && col < Cols())
        m_model->m_align[std::size_t(col)] = code;
}

void CMSHFlexGrid::SetColAlignmentFixed(int col, int code)
{
    if (col >= 0 && col < Cols()) {
        m_model->m_alignFixed[std::size_t(col)] = code;
        m_model->changed(0, col);
    }
}

int CMSHFlexGrid::ColWidth(int col) const
{
    // The stored twips, not a size measured on screen; 0 for a column that does not exist.
    return col >= 0 && col < int(m_colWidthTw.size()) ? m_colWidthTw[std::size_t(col)] : 0;
}

void CMSHFlexGrid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    // Stored before the header is resized: the sectionResized handler then finds the stored width
    // matching the new size and leaves the exact twips in place.
    m_colWidthTw[std::size_t(col)] = std::max(0, twips);
    if (m_model->frozen())
        return;
    if (col == 0)
        verticalHeader()->setFixedWidth(twipsToPx(twips));
    else
        horizontalHeader()->resizeSection(col - 1, twipsToPx(twips));
}

int CMSHFlexGrid::RowHeight(int row) const
{
    return row >= 0 && row < int(m_rowHeightTw.size()) ? m_rowHeightTw[std::size_t(row)] : 0;
}

void CMSHFlexGrid::SetRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        return;
    // Stored first because ApplyRowHeight takes the height from this vector.
    m_rowHeightTw[std::size_t(row)] = std::max(0, twips);
    if (!m_model->frozen())
        ApplyRowHeight(row);
}

void CMSHFlexGrid::SetDefaultRowHeight(int twips)
{
    // Existing entries of m_rowHeightTw keep their values; the new default goes to rows added or
    // restarted later.
    m_defaultRowHeightTw = std::max(1, twips);
    if (!m_model->frozen() && verticalHeader()->defaultSectionSize() != twipsToPx(m_defaultRowHeightTw))
        verticalHeader()->setDefaultSectionSize(twipsToPx(m_defaultRowHeightTw));
}

// Puts a stored height on screen. The row must be in range; row 0 is the height of the horizontal
// header, not a section of the vertical one.
void CMSHFlexGrid::ApplyRowHeight(int row)
{
    const int px = twipsToPx(m_rowHeightTw[std::size_t(row)]);
    if (row == 0) {
        horizontalHeader()->setFixedHeight(px);
        return;
    }
    if (verticalHeader()->sectionSize(row - 1) != px)
        verticalHeader()->resizeSection(row - 1, px);
}

void CMSHFlexGrid::ApplyGeometry()
{
    if (m_model->frozen())
        return;
    // Comes before the single rows' heights, as Qt resizes existing sections to a new default.
    if (verticalHeader()->defaultSectionSize() != twipsToPx(m_defaultRowHeightTw))
        verticalHeader()->setDefaultSectionSize(twipsToPx(m_defaultRowHeightTw));
    verticalHeader()->setFixedWidth(twipsToPx(m_colWidthTw[0]));
    for (int c = 1; c < Cols(); ++c)
        if (horizontalHeader()->sectionSize(c - 1) != twipsToPx(m_colWidthTw[std::size_t(c)]))
            horizontalHeader()->resizeSection(c - 1, twipsToPx(m_colWidthTw[std::size_t(c)]));
    ApplyRowHeight(0);
    const int defaultPx = twipsToPx(m_defaultRowHeightTw);
    for (int r = 1; r < Rows(); ++r)
        if (twipsToPx(m_rowHeightTw[std::size_t(r)]) != defaultPx)
            ApplyRowHeight(r);
}

// In the coordinates of the grid widget, headers included, as HitTest expects them: Qt's positions
// count from the viewport, so its offset is added. A cell scrolled out of view gives a rectangle
// outside the viewport, and one that does not exist an empty one.
QRect CMSHFlexGrid::CellRect(int row, int col) const
{
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols())
        return {};
    const int x = col == 0 ? verticalHeader()->x() : viewport()->x() + columnViewportPosition(col - 1);
    const int w = col == 0 ? verticalHeader()->width() : columnWidth(col - 1);
    const int y = row == 0 ? horizontalHeader()->y() : viewport()->y() + rowViewportPosition(row - 1);
    const int h = row == 0 ? horizontalHeader()->height() : rowHeight(row - 1);
    return QRect(x, y, w, h);
}

void CMSHFlexGrid::RepaintSelection(int oldRow, int oldRowSel)
{
    // What the commands of the grid's view may do depends on its selection.
    zq::win::noteCommandStates();
    if (m_model->frozen())
        return;
    // The caller passes the old range after setting the new one. Both are announced, as rows that
    // lose the highlight need painting too: a move from row 5 to row 8 repaints those two and not
    // the rows between.
    m_model->rowsChanged(std::min(oldRow, oldRowSel), std::max(oldRow, oldRowSel));
    m_model->rowsChanged(std::min(m_row, m_rowSel), std::max(m_row, m_rowSel));
}

void CMSHFlexGrid::SetRow(int row)
{
    const int oldRow = m_row, oldSel = m_rowSel;
    // Setting the row drops a range of several rows: anchor and end become the same. A row out of
    // range is clamped, and the column stays. OnRowColChange is not called for a move made from
    // code.
    m_row = m_rowSel = std::clamp(row, 0, Rows() - 1);
    SyncCurrentIndex();
    RepaintSelection(oldRow, oldSel);
}

void CMSHFlexGrid::SetCol(int col)
{
    const int oldRow = m_row, oldSel = m_rowSel;
    m_col = m_colSel = std::clamp(col, 0, Cols() - 1);
    SyncCurrentIndex();
    RepaintSelection(oldRow, oldSel);
}

void CMSHFlexGrid::SetRowSel(int row)
{
    const int oldRow = m_row, oldSel = m_rowSel;
    // Moves just the end of the range; m_row stays as its anchor, and Qt's current index stays
    // with it.
    m_rowSel = std::clamp(row, 0, Rows() - 1);
    RepaintSelection(oldRow, oldSel);
}

void CMSHFlexGrid::SetColSel(int col)
{
    m_colSel = std::clamp(col, 0, Cols() - 1);
    // The rows of the range don't change here, so the same range is passed as old and new.
    RepaintSelection(m_row, m_rowSel);
}

void CMSHFlexGrid::SyncCurrentIndex()
{
    // The model may be in the middle of a reset while frozen; SetRedraw calls this again after the
    // thaw.
    if (m_model->frozen() || !selectionModel())
        return;
    // Makes currentChanged() ignore this move. Without it the grid's own positioning would come
    // back as if the user had moved, and could call OnRowColChange.
    m_internalMove = true;
    // Qt's table has no fixed cells, so row 0 or column 0 is taken as the first data row or
    // column.
    const QModelIndex idx = m_model->index(std::max(m_row, 1) - 1, std::max(m_col, 1) - 1);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    m_internalMove = false;
}

int CMSHFlexGrid::TopRow() const
{
    const int r = rowAt(0);
    // rowAt gives -1 when there are no data rows; 1 is returned then, so callers can calculate
    // with the result.
    return r < 0 ? 1 : r + 1;
}

void CMSHFlexGrid::SetTopRow(int row)
{
    row = std::clamp(row, 1, std::max(1, Rows() - 1));
    if (m_model->frozen())
        return;
    // The scroll bar counts rows in this mode and pixels in the other: row 12 is value 11 here,
    // but the top edge of its section there.
    if (verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        verticalScrollBar()->setValue(row - 1);
    else
        verticalScrollBar()->setValue(verticalHeader()->sectionPosition(row - 1));
}

void CMSHFlexGrid::SetLeftCol(int col)
{
    col = std::clamp(col, 1, std::max(1, Cols() - 1));
    // Takes a pixel position, which is right because the constructor sets horizontal scrolling per
    // pixel.
    if (!m_model->frozen())
        horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(col - 1));
}

void CMSHFlexGrid::NoteStructureChange()
{
    // An insertion below the page counts as such only if nothing else is waiting. Any other change
    // raises the state to Page, and a later insertion below the page does not lower it again.
    if (m_insertingBelowPage && m_layoutChange == LayoutChange::None)
        m_layoutChange = LayoutChange::BelowPage;
    else if (!m_insertingBelowPage)
        m_layoutChange = LayoutChange::Page;
}

void CMSHFlexGrid::doItemsLayout()
{
    // Takes the note and clears it, so the next layout starts afresh. A layout asked for without a
    // noted change finds None and goes through the base class in full.
    const LayoutChange change = std::exchange(m_layoutChange, LayoutChange::None);
    if (change == LayoutChange::BelowPage && verticalHeader()->updatesEnabled()) {
        // The view's own layout would repaint the whole page, which is the same.
        updateGeometries();
        return;
    }
    QTableView::doItemsLayout();
}

bool CMSHFlexGrid::RowIsVisible(int row) const
{
    if (row <= 0)
        return true;
    // A row counts as visible only if it fits completely: one at y 190 with height 20 in a
    // viewport of 200 does not, and GoToCell would scroll to it. Fixed rows are always in view.
    const int y = rowViewportPosition(row - 1);
    return y >= 0 && y + rowHeight(row - 1) <= viewport()->height();
}

bool CMSHFlexGrid::ColIsVisible(int col) const
{
    if (col <= 0)
        return true;
    const int x = columnViewportPosition(col - 1);
    return x >= 0 && x + columnWidth(col - 1) <= viewport()->width();
}

void CMSHFlexGrid::SetBackColorSel(COLORREF color)
{
    if (color == m_backColorSel)
        return;
    m_backColorSel = color;
    // Selected text is white where that reads on the colour (the theme's
    // highlight), dark on a light one (the unfocused selection).
    m_foreColorSel = zq::ui::ReadableTextOn(zq::win::toQColor(color));
    RepaintSelection(m_row, m_rowSel);
}

void CMSHFlexGrid::SetHighLight(bool on)
{
    if (on == m_highLight)
        return;
    m_highLight = on;
    RepaintSelection(m_row, m_rowSel);
}

void CMSHFlexGrid::SetSelectionByRow(bool on)
{
    m_byRow = on;
    if (!m_model->frozen())
        viewport()->update();
}

void CMSHFlexGrid::SetRedraw(bool on)
{
    // Calls are not counted: a second "off" does nothing and the first "on" ends the freeze, so
    // nested users must take care not to switch drawing on too early.
    if (on == m_redraw)
        return;
    m_redraw = on;
    if (!on) {
        m_model->freeze();
        return;
    }
    // The thaw has to come first, because ApplyGeometry and SyncCurrentIndex return at once while
    // the model is frozen. Syncing comes last since a reset clears Qt's current index.
    m_model->thaw();
    ApplyGeometry();
    SyncCurrentIndex();
}

// Takes a point in the grid widget's coordinates and gives control coordinates, 0 for the fixed
// row or column and -1 where there is nothing. Row and column are found separately: below the last
// row the row is -1 while the column is still found, and over the top-left corner both are 0.
void CMSHFlexGrid::HitTest(const QPoint& p, int& row, int& col) const
{
    row = col = -1;
    const QRect vp = viewport()->geometry();
    const QRect hh = horizontalHeader()->geometry();
    const QRect vh = verticalHeader()->geometry();
    auto rowAtY = [&](int y) {
        const int r = rowAt(y);
        return r < 0 ? -1 : r + 1;
    };
    auto colAtX = [&](int x) {
        const int c = columnAt(x);
        return c < 0 ? -1 : c + 1;
    };
    const bool inHeaderRow = p.y() >= hh.top() && p.y() <= hh.bottom();
    const bool inFixedCol = p.x() >= vh.left() && p.x() <= vh.right();
    if (inHeaderRow)
        row = 0;
    else if (p.y() >= vp.top() && p.y() <= vp.bottom())
        row = rowAtY(p.y() - vp.top());
    if (inFixedCol)
        col = 0;
    else if (p.x() >= vp.left() && p.x() <= vp.right())
        col = colAtX(p.x() - vp.left());
}

void CMSHFlexGrid::TrackMouse(const QPoint& widgetPos)
{
    // MouseRow() and MouseCol() speak of this last point, so a handler has to track its event
    // before using them.
    m_lastMouse = widgetPos;
    HitTest(widgetPos, m_mouseRow, m_mouseCol);
}

void CMSHFlexGrid::mousePressEvent(QMouseEvent* event)
{
    // Mouse events arrive in viewport coordinates; adding the viewport's position turns them into
    // the widget coordinates HitTest needs.
    TrackMouse(event->position().toPoint() + viewport()->pos());
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || m_mouseRow < 1 || m_mouseCol < 1)
        return;
    m_leftDown = true;
    // Shift stretches the range from the current cell to the one pressed. The current cell itself
    // stays, so OnRowColChange is not called.
    if (event->modifiers() & Qt::ShiftModifier) {
        SetRowSel(m_mouseRow);
        SetColSel(m_mouseCol);
        return;
    }
    // Compared before the fields are overwritten. A press on the current cell still collapses a
    // range, but does not count as a change.
    const bool moved = m_mouseRow != m_row || m_mouseCol != m_col;
    const int oldRow = m_row, oldSel = m_rowSel;
    m_row = m_rowSel = m_mouseRow;
    m_col = m_colSel = m_mouseCol;
    SyncCurrentIndex();
    RepaintSelection(oldRow, oldSel);
    // Comes last so that the handler already finds the new cell in Row() and Col() and Qt's index
    // in step.
    if (moved)
        OnRowColChange();
}

void CMSHFlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    TrackMouse(event->position().toPoint() + viewport()->pos());
    // Dragging stretches the range. Over the headers or outside the cells the row or column is
    // below 1, and the range stays as it was; the tests below spare a repaint for moves within one
    // cell.
    if (m_leftDown && (event->buttons() & Qt::LeftButton) && m_mouseRow >= 1 && m_mouseCol >= 1) {
        if (m_mouseRow != m_rowSel)
            SetRowSel(m_mouseRow);
        if (m_mouseCol != m_colSel)
            SetColSel(m_mouseCol);
    }
}

void CMSHFlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    TrackMouse(event->position().toPoint() + viewport()->pos());
    m_leftDown = false;
    // Runs on the release of any button, so the handler has to tell them apart, as
    // CExtGrid::OnClick does with m_lastButton.
    OnClick();
}

void CMSHFlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    TrackMouse(event->position().toPoint() + viewport()->pos());
    // Qt sends another release after a double click, so OnClick follows this call too.
    OnDblClick();
}

void CMSHFlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Past this point the move came from Qt itself, such as an arrow key, and the grid's own
    // position has yet to follow.
    if (m_internalMove || !current.isValid())
        return;
    const int r = current.row() + 1, c = current.column() + 1;
    // Qt's index already agrees with the grid and no range of rows is open. With a range open, the
    // code goes on and collapses it to this cell.
    if (r == m_row && c == m_col && m_rowSel == m_row)
        return;
    const int oldRow = m_row, oldSel = m_rowSel;
    m_row = m_rowSel = r;
    m_col = m_colSel = c;
    RepaintSelection(oldRow, oldSel);
    OnRowColChange();
}

void CMSHFlexGrid::scrollContentsBy(int dx, int dy)
{
    // The base class moves the contents first, so OnScroll sees the new positions, which an editor
    // placed over its cell depends on.
    QTableView::scrollContentsBy(dx, dy);
    OnScroll();
}
