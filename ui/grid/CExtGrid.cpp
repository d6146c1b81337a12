// CExtGrid: columns, the row store, display of cells by domain, colours,
// pictures, check cells, view state and single rows.
#include "ui/grid/CExtGrid.h"
#include "ui/grid/ColumnRoom.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CTimestamp.h"
#include "core/TextUtil.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/grid/GridDates.h"
#include "ui/grid/GridRowSource.h"

#include <QFontInfo>
#include <QHeaderView>

#include <optional>
#include <utility>

using namespace zq::grid;
using zq::win::COLORREF;

// Keeps a table in two layers: m_data holds typed values, full texts and formatting, and the
// CMSHFlexGrid base shows them. Store rows and positions count from 0, while the control has a
// heading row and a number column in front, so store cell (2, 0) is control cell (3, 1). Callers
// name a column by its declared index, which PositionOf turns into its visible position. Columns
// are set first, then rows by SetRowCount or SetRowSource, then cells, as applying columns empties
// the rows. SaveViewState before a refill and RestoreViewState after it carry widths, sorting,
// current row and an open editor across.
QString s_GridColumn::Title() const
{
    // The search is bounded by the array, so a title that fills it without a closing zero is still
    // read correctly.
    std::size_t n = 0;
    while (n < std::size(title) && title[n])
        ++n;
    return QString::fromUtf16(title, qsizetype(n));
}

void s_GridColumn::SetTitle(const QString& text)
{
    std::fill(std::begin(title), std::end(title), u'\0');
    // One place is kept for the closing zero. A longer title is cut, and the fill above leaves no
    // rest of an earlier, longer one.
    const qsizetype n = std::min<qsizetype>(text.size(), qsizetype(std::size(title)) - 1);
    for (qsizetype i = 0; i < n; ++i)
        title[i] = text.at(i).unicode();
}

// What SetCell was given, whatever its kind.
struct CExtGrid::CellInput {
    // Tells SetCellImpl which of the fields below count. The pointers refer to the caller's
    // arguments and hold only for the duration of the call.
    enum Kind { Int, Int64, Date, Text, Check } kind = Int;
    const int* intValue = nullptr;
    std::int64_t int64Value = 0;
    const CTimestamp* date = nullptr;
    const QString* text = nullptr;
    const QString* extraText = nullptr;
    const std::int64_t* key = nullptr;
    const s_GridCheckValue* check = nullptr;
};

CExtGrid::CExtGrid(QWidget* parent) : CMSHFlexGrid(parent)
{
    // Mouse events of a scroll area arrive at its viewport, not at the widget itself, so the
    // filters sit there. Tracking delivers moves without a pressed button as well.
    viewport()->installEventFilter(this);
    viewport()->setMouseTracking(true);
    verticalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->setMouseTracking(true);
    horizontalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->setMouseTracking(true);
    // A column or row given another size moves the cell being typed in: its
    // editor follows it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &CExtGrid::PlaceEditor);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, &CExtGrid::PlaceEditor);
}

CExtGrid::~CExtGrid()
{
    // Raised before the editor goes, as in RemoveRow, so that nothing typed is taken while the
    // grid is being torn down.
    m_busy = true;
    DestroyEditor();
}

zq::win::MsgTarget* CExtGrid::Owner() const
{
    // An owner set explicitly wins. Otherwise the parent serves if it can receive messages, and
    // the result is null if it cannot.
    return m_owner ? m_owner : dynamic_cast<zq::win::MsgTarget*>(parentWidget());
}

zq::win::LRESULT CExtGrid::SendToOwner(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    return zq::win::sendMsg(Owner(), msg, wParam, lParam);
}

zq::win::LRESULT CExtGrid::windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM)
{
    if (msg == zq::win::WM_GRID_ENDEDIT) {
        if (wParam == 0)
            EndEdit();
        else
            CancelEdit();
    }
    return 0;
}

int CExtGrid::CtrlId() const
{
    return zq::win::ctrlId(this);
}

// ---- columns ----------------------------------------------------------------

int CExtGrid::Init(const s_GridColumn* columns, bool rowSelect, int col0Width, bool allowNew)
{
    int count = 0;
    // The count may run one past the maximum on purpose: InitColumns then sees too many columns
    // and refuses them, where stopping at the maximum would cut the list silently. A null list
    // counts as 0 columns.
    while (columns && !columns[count].IsEnd() && count <= MaxGridColumns)
        ++count;
    return InitColumns(columns, count, rowSelect, col0Width, allowNew);
}

// Returns 0, or -1 for too many columns. The grid has already been reset by then, so a refused
// list leaves it without columns, not with the former ones.
int CExtGrid::InitColumns(const s_GridColumn* columns, int count, bool rowSelect, int col0Width, bool allowNew)
{
    Reset();
    SetRows(1);
    SetBackColorSel(ColorUnfocusedSelection);

    // The grid font: "Arial" (Liberation Sans stands in for it, and counts as accepted).
    zq::win::installFontSubstitutes();
    QFont wanted(QStringLiteral("Arial"));
    wanted.setPixelSize(13);
    // QFontInfo names the family really found, which can differ from the one asked for. If it is
    // neither Arial nor a registered substitute, the fonts stay as they were.
    const QString got = QFontInfo(wanted).family();
    const QStringList accepted = QStringList{QStringLiteral("Arial")} + QFont::substitutes(QStringLiteral("Arial"));
    if (!accepted.contains(got, Qt::CaseInsensitive)) {
        AppMessageBox(QStringLiteral("Font '%1' couldn't be initialized. Using '%2' instead").arg(QStringLiteral("Arial"), got), MB_OK);
    } else {
        setFont(wanted);
        horizontalHeader()->setFont(wanted);
        verticalHeader()->setFont(wanted);
    }

    if (count > MaxGridColumns) {
        AppMessageBox(QStringLiteral("CopyColumns: Too many columns."), MB_OK);
        zq::RootLog().LogSource(QStringLiteral("CExtGrid::InitColumns"), LogLevel::Error, u"Too many columns: %i", count);
        return -1;
    }
    m_columns.assign(columns, columns + count);
    // Both lists run parallel to m_columns by declared index and must keep its length.
    m_widthChosen.assign(m_columns.size(), 0);
    m_lastWhole.assign(m_columns.size(), QString());
    // Columns start wide enough for their caption and format; a width the
    // user chose (the layout file) is taken over later as it is. A column
    // declared without width stays out of sight.
    for (s_GridColumn& c : m_columns)
        if (c.width > 0)
            c.width = std::max(c.width, ColumnStartTwips(*this, c));
    // Without a position above 0 the columns count as unplaced and are numbered as declared: 0, 0,
    // 0 becomes 0, 1, 2. Positions such as 1, 0, 2 are kept.
    const bool anyPositioned = std::any_of(m_columns.begin(), m_columns.end(), [](const s_GridColumn& c) { return c.position > 0; });
    if (!anyPositioned)
        for (int i = 0; i < count; ++i)
            m_columns[std::size_t(i)].position = i;
    m_rowSelect = rowSelect;
    SetSelectionByRow(rowSelect);
    m_col0Width = col0Width;
    m_allowNew = allowNew;
    ApplyColumns();
    return 0;
}

// Rebuilds the visible layout from the positions in m_columns. The rows go first, because their
// cells are stored by visible position and would no longer fit. With keepOne the grid is not left
// without a visible column as long as one is declared.
void CExtGrid::ApplyColumns(bool keepOne)
{
    SetRowCount(0);
    // The visible columns are the unbroken run of positions 0, 1, 2 ...
    std::vector<int> byPosition;
    for (int i = 0; i < int(m_columns.size()); ++i)
        m_columns[std::size_t(i)].index = i;
    // The run ends at the first gap: positions 0, 1, 3 show two columns, and the one at 3 is
    // hidden with -1 below. If two columns claim one position, the first declared gets it.
    for (int p = 0;; ++p) {
        auto it = std::find_if(m_columns.begin(), m_columns.end(), [p](const s_GridColumn& c) { return c.position == p; });
        if (it == m_columns.end())
            break;
        byPosition.push_back(int(it - m_columns.begin()));
    }
    for (auto& c : m_columns)
        if (c.position >= int(byPosition.size()))
            c.position = -1;
    if (keepOne && byPosition.empty() && !m_columns.empty()) {
        m_columns[0].position = 0;
        byPosition.push_back(0);
    }
    m_visible = int(byPosition.size());

    SetCols(m_visible + 1);
    // One line for the heading and one for the empty last line, which is there even without data.
    SetRows(2);
    SetDefaultRowHeight(m_dataRowHeight);
    CMSHFlexGrid::SetRowHeight(1, m_dataRowHeight);
    SetTextMatrix(0, 0, QString());
    SetColWidth(0, m_col0Width);
    SetColAlignmentFixed(0, 4);
    for (int p = 0; p < m_visible; ++p) {
        const s_GridColumn& c = m_columns[std::size_t(byPosition[std::size_t(p)])];
        SetColWidth(p + 1, c.width);
        SetColAlignment(p + 1, c.alignment);
        // A column with an image shows it in the heading in place of its title, provided an image
        // list is set at this moment.
        if (m_imageList && c.image >= 0) {
            SetColAlignmentFixed(p + 1, 7);
            CMSHFlexGrid::SetCellPicture(0, p + 1, c.image, c.headerAlignment);
            SetTextMatrix(0, p + 1, QString());
        } else {
            SetColAlignmentFixed(p + 1, c.headerAlignment);
            // Takes away a picture that an earlier column may have left at this place.
            if (m_imageList)
                CMSHFlexGrid::SetCellPicture(0, p + 1, -1);
            SetTextMatrix(0, p + 1, c.Title());
        }
    }
    // Sort columns are control columns, so fewer visible columns can leave them out of range; they
    // then fall back to 0.
    if (m_sortColumn >= Cols())
        m_sortColumn = 0;
    if (m_savedSortColumn >= Cols())
        m_savedSortColumn = 0;
    m_data.SetColumnCount(m_visible);
}

void CExtGrid::ReplaceColumns(const std::vector<s_GridColumn>& columns)
{
    // A list of another length is ignored, since the lists kept parallel to m_columns would no
    // longer match. An accepted one empties the grid, so the caller has to fill it again.
    if (columns.size() != m_columns.size())
        return;
    m_columns = columns;
    ApplyColumns(false);
}

// Gives -1 both for an index that does not exist and for a hidden column, so callers need just one
// test.
int CExtGrid::PositionOf(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return -1;
    return m_columns[std::size_t(column)].position;
}

const s_GridColumn* CExtGrid::GetColumnAt(int position) const
{
    // Hidden columns carry -1 themselves, so a search for it would return one of them. The pointer
    // returned leads into m_columns and does not survive a new set of columns.
    if (position < 0)
        return nullptr;
    for (const auto& c : m_columns)
        if (c.position == position)
            return &c;
    return nullptr;
}

void CExtGrid::SetRowCount(int n)
{
    CancelEditUnlessHeld();
    // The current row is forgotten before the store is emptied, so it cannot refer to a row that
    // is gone.
    m_curRow = -1;
    n = std::max(0, n);
    EndRowSource();
    m_data.Reset(n, m_dataRowHeight);
    {
        CExtGridRedrawLock lock(*this);
        // Nothing of the previous cells' formatting survives; the rows kept
        // are emptied in place.
        SetDefaultRowHeight(m_dataRowHeight);
        // Two more than the data: for 5 rows the control has 7, with the heading at 0, the data at
        // 1 to 5 and the empty last line at 6.
        ClearDataRows(n + 2);
        CMSHFlexGrid::SetRowHeight(n + 1, m_dataRowHeight);
        for (int i = 0; i < n; ++i) {
            SetTextMatrix(i + 1, 0, QString::number(i + 1));
            CMSHFlexGrid::SetRowHeight(i + 1, m_dataRowHeight);
        }
    }
    if (m_rowSelect && n > 0)
        SetCurRow(0);
}

// Lists n rows without filling them; a row's cells are written by MakeSourceRow once the store
// asks for it. Without a source this is a plain SetRowCount.
void CExtGrid::SetRowSource(int n, std::shared_ptr<const GridRowSource> source)
{
    if (!source) {
        SetRowCount(n);
        return;
    }
    CancelEditUnlessHeld();
    m_curRow = -1;
    n = std::max(0, n);
    // The grid takes its share of the source first, because the store is given a reference to the
    // object and not a share of its own.
    m_rowSource = std::move(source);
    m_data.ResetOnDemand(n, m_dataRowHeight, *m_rowSource, [this](int row, int item) { MakeSourceRow(row, item); });
    {
        CExtGridRedrawLock lock(*this);
        // The rows kept are emptied when they are made; their heights are
        // the default, as SetRowCount sets them.
        SetDefaultRowHeight(m_dataRowHeight);
        ResizeDataRows(n + 2);
        CMSHFlexGrid::SetRowHeight(n + 1, m_dataRowHeight);
        SetRowsOnDemand(true);
    }
    if (m_rowSelect && n > 0)
        SetCurRow(0);
}

void CExtGrid::AppendSourceRows(int firstItem, int count)
{
    if (!m_rowSource || count < 1)
        return;
    // Read before appending, since it gives the place of the new rows: with 100 rows present and
    // 50 added, they enter at control row 101 and push the empty last line to 151.
    const int first = m_data.RowCount();
    m_data.AppendOnDemand(firstItem, count, m_dataRowHeight);
    // Before the empty last line; heights are the default ones.
    InsertRows(first + 1, count);
    // Only a list that was empty gets a current row here; otherwise the user's choice stays.
    if (m_rowSelect && first == 0)
        SetCurRow(0);
}

void CExtGrid::EndRowSource()
{
    SetRowsOnDemand(false);
    m_rowSource.reset();
}

void CExtGrid::PrepareRow(int controlRow)
{
    // The store decides whether the row still has to be made, and reaches MakeSourceRow through
    // the callback set in SetRowSource.
    m_data.MakeRow(controlRow - 1);
}

void CExtGrid::MakeSourceRow(int row, int item)
{
    // The control's row as SetRowCount leaves it, then the source's cells;
    // nothing is announced, since no view has shown the row since the fill.
    struct Quiet {
        // The destructor puts back the former state on every way out, so a caller that was already
        // quiet stays so.
        CExtGrid& grid;
        bool was;
        ~Quiet() { grid.SetQuiet(was); }
    } quiet{*this, SetQuiet(true)};
    ClearDataRow(row + 1);
    SetTextMatrix(row + 1, 0, QString::number(row + 1));
    // row is the place in the list, item the source's own number. They differ, for instance, when
    // AppendSourceRows starts at an item other than the current row count.
    if (m_rowSource)
        m_rowSource->FillRow(*this, row, item);
}

// The former value is returned so that a caller can put it back later.
int CExtGrid::SetOption(int value)
{
    const int previous = m_option;
    m_option = value;
    return previous;
}

void CExtGrid::Reset()
{
    // The columns go too: no cell is left to type in.
    m_heldEdit.reset();
    CancelEdit();
    m_option = 1;
    m_columns.clear();
    m_visible = 0;
    EndRowSource();
    m_data.Reset(0);
    m_data.SetColumnCount(0);
    m_rowSelect = false;
    m_curRow = -1;
    m_sortAscending = true;
    m_sortColumn = 0;
    m_editRow = m_editCol = 1;
    m_dataRowHeight = 300;
    m_allowNew = false;
    m_keysEdit = true;
    m_readOnly = false;
    m_maxCellText = 128;
    m_savedSortColumn = 0;
    m_savedSortAscending = true;
    // The same value GetCurRowKey gives when there is no current row.
    m_savedKey = -1;
    m_savedHeaderHeight = m_savedDataHeight = 300;
}

// ---- cells ----------------------------------------------------------------------

int CExtGrid::SetCell(int row, int column, const int* value)
{
    // A null pointer is allowed: number, yes/no and check columns take it as 0, a picture column
    // as -1.
    CellInput in;
    in.kind = CellInput::Int;
    in.intValue = value;
    return SetCellImpl(row, column, in);
}

// extra is the text shown for a GD_CHOICE value. GD_INT64 ignores it and makes its own text.
int CExtGrid::SetCell(int row, int column, std::int64_t value, const QString* extra)
{
    CellInput in;
    in.kind = CellInput::Int64;
    in.int64Value = value;
    in.extraText = extra;
    return SetCellImpl(row, column, in);
}

// extra replaces only the formatted text; the stored value still comes from the timestamp.
int CExtGrid::SetCell(int row, int column, const CTimestamp& value, const QString* extra)
{
    CellInput in;
    in.kind = CellInput::Date;
    in.date = &value;
    in.extraText = extra;
    return SetCellImpl(row, column, in);
}

// key matters only in a GD_EDITTEXT column with EditTextKey; elsewhere the text itself is the
// value.
int CExtGrid::SetCell(int row, int column, const QString& value, const std::int64_t* key)
{
    CellInput in;
    in.kind = CellInput::Text;
    in.text = &value;
    in.key = key;
    return SetCellImpl(row, column, in);
}

int CExtGrid::SetCell(int row, int column, const s_GridCheckValue& value)
{
    CellInput in;
    in.kind = CellInput::Check;
    in.check = &value;
    return SetCellImpl(row, column, in);
}

// The bits are one UTF-16 unit, with X as the default for 0. Yes/no columns keep them in the lower
// half of their flags and check columns in the upper half: 0x00560000 shifted by 16 is 0x56, a V.
static QString markChar(std::int32_t bits)
{
    return bits ? QString(QChar(char16_t(bits))) : QStringLiteral("X");
}

// Returns -1 if the column is unknown or hidden and 0 in the other cases, including a row that
// does not exist and a value of the wrong kind. The column's domain decides which kind is
// accepted.
int CExtGrid::SetCellImpl(int row, int column, const CellInput& in)
{
    const int p = PositionOf(column);
    if (p < 0)
        return -1;
    if (!m_data.IsValidCell(row, p))
        return 0;
    const s_GridColumn& col = m_columns[std::size_t(column)];
    s_GridCell& cell = m_data.GetCell(row, p);
    const int r = row + 1, c = p + 1;
    // Used before the cell is touched, so a refused value leaves the former contents in place.
    auto wrongKind = [&] {
        zq::RootLog().LogSource(QStringLiteral("CExtGrid::SetCell"), LogLevel::Warning, u"Value of the wrong kind for domain %i", col.domain);
        return 0;
    };

    switch (col.domain) {
    case GD_YESNO: {
        if (in.kind != CellInput::Int)
            return wrongKind();
        const int v = in.intValue ? *in.intValue : 0;
        cell.Clear();
        cell.value = GridValue::FromInt(v);
        SetCellText(r, c, v ? markChar(col.flags & 0xFFFF) : QString());
        break;
    }
    case GD_DATE: {
        if (in.kind != CellInput::Date)
            return wrongKind();
        cell.Clear();
        cell.value = GridValue::FromDate(zq::grid::TimestampToDate(*in.date));
        QString shown;
        if (in.extraText)
            shown = *in.extraText;
        else
            Timestamp2String(*in.date, shown, col.flags);
        SetCellText(r, c, shown);
        break;
    }
    case GD_INT64: {
        if (in.kind != CellInput::Int64)
            return wrongKind();
        cell.Clear();
        cell.value = GridValue::FromInt64(in.int64Value);
        QString shown;
        // With flags set the owner supplies the text: it gets the request and the address of
        // shown, which it must fill before the message returns. Left alone, shown stays empty and
        // so does the cell.
        if (col.flags) {
            s_GridCellRequest req{row, column, CtrlId(), in.int64Value, 1};
            SendToOwner(zq::win::WM_GRID_GETTEXT, reinterpret_cast<zq::win::WPARAM>(&req), reinterpret_cast<zq::win::LPARAM>(&shown));
        } else {
            shown = Int64ToString(in.int64Value);
        }
        SetCellText(r, c, shown);
        break;
    }
    case GD_INT: {
        if (in.kind != CellInput::Int)
            return wrongKind();
        const int v = in.intValue ? *in.intValue : 0;
        cell.Clear();
        cell.value = GridValue::FromInt(v);
        // IntNoValue shows as blank, and so does 0 in a column with flags; without flags 0 shows
        // as "0". The store keeps the number either way.
        SetCellText(r, c, (v == IntNoValue || (col.flags && v == 0)) ? QString() : QString::number(v));
        break;
    }
    case GD_CHAR: {
        if (in.kind != CellInput::Text)
            return wrongKind();
        const QString shown = in.text->left(1);
        cell.SetOwnedText(shown);
        SetCellText(r, c, shown);
        break;
    }
    case GD_TEXT:
    case GD_TWOCHAR:
    case GD_MEMO:
    case GD_ACTION:
        if (in.kind != CellInput::Text)
            return wrongKind();
        cell.SetOwnedText(*in.text);
        SetCellText(r, c, *in.text);
        break;
    case GD_EDITTEXT:
        if (in.kind != CellInput::Text)
            return wrongKind();
        // With a key the text is for display only, and the cell's value is the key.
        if ((col.flags & EditTextKey) && in.key) {
            cell.Clear();
            cell.value = GridValue::FromInt64(*in.key);
        } else {
            cell.SetOwnedText(*in.text);
        }
        SetCellText(r, c, *in.text);
        if (col.flags & EditTextWhole)
            KeepWhole(column, *in.text);
        break;
    case GD_CHOICE:
        if (in.kind != CellInput::Int64)
            return wrongKind();
        cell.Clear();
        cell.value = GridValue::FromInt64(in.int64Value);
        cell.key = in.int64Value;
        // Without a text the control goes on showing what it showed before.
        if (in.extraText)
            SetCellText(r, c, *in.extraText);
        break;
    case GD_CHECK:
        if (in.kind == CellInput::Check && (col.flags & CheckWithText)) {
            const s_GridCheckValue& v = *in.check;
            cell.Clear();
            cell.value = GridValue::FromInt(v.state);
            cell.key = v.key;
            if (col.flags & CheckOwnText) {
                // The given text is what the cell shows; the state is kept with it.
                SetCellText(r, c, v.text);
            } else {
                // The mark must stay a single character in front, because ShowCheck swaps it by
                // cutting off exactly one. SetCheck then brings the display in line with the
                // column's flags and leaves the key alone.
                SetCellText(r, c, QString(CheckMark(v.state)) + QLatin1Char(' ') + v.text);
                SetCheck(row, column, v.state);
            }
        } else if (in.kind == CellInput::Int) {
            SetCheck(row, column, in.intValue ? *in.intValue : 0);
        } else {
            return wrongKind();
        }
        break;
    case GD_PICTURE:
        if (in.kind != CellInput::Int)
            return wrongKind();
        SetCellImage(row, column, in.intValue ? *in.intValue : -1);
        break;
    default:
        break;
    }
    return 0;
}

// Takes control coordinates. The store keeps the whole text and only the display is cut: with a
// limit of 128, a text of 200 characters shows 128, and GetCellText still returns 200.
void CExtGrid::SetCellText(int controlRow, int controlColumn, const QString& text)
{
    const int row = controlRow - 1, p = controlColumn - 1;
    if (m_data.IsValidCell(row, p))
        m_data.GetCell(row, p).text = text;
    SetTextMatrix(controlRow, controlColumn, text.size() > m_maxCellText ? text.left(m_maxCellText) : text);
}

QString CExtGrid::GetCellText(int controlRow, int controlColumn) const
{
    const int row = controlRow - 1, p = controlColumn - 1;
    // The heading, the number column and the empty last line have no cell in the store, so their
    // text comes from the control.
    if (m_data.IsValidCell(row, p))
        return m_data.GetRow(row).cells[std::size_t(p)].text;
    return TextMatrix(controlRow, controlColumn);
}

void CExtGrid::SetCellBackColor(int row, int column, COLORREF color, bool redrawGuard, bool force)
{
    const int p = PositionOf(column);
    if (p < 0 || !m_data.IsValidCell(row, p))
        return;
    s_GridCell& cell = m_data.GetCell(row, p);
    if (cell.backColor == color && !force)
        return;
    // A locked cell accepts only the locked colour, unless the caller forces another.
    if ((cell.flags & CellLocked) && color != ColorLocked && !force)
        return;
    std::optional<CExtGridRedrawLock> lock;
    if (redrawGuard)
        lock.emplace(*this);
    cell.backColor = color;
    CMSHFlexGrid::SetCellBackColor(row + 1, p + 1, color);
}

void CExtGrid::SetCellLocked(int row, int column, bool locked)
{
    const int p = PositionOf(column);
    if (p < 0 || !m_data.IsValidCell(row, p))
        return;
    s_GridCell& cell = m_data.GetCell(row, p);
    // The flag is set before the colour, which passes the test for locked cells as it is
    // ColorLocked itself. Unlocking removes just the flag; the colour stays until another one is
    // set.
    cell.flags = locked ? (cell.flags | CellLocked) : (cell.flags & ~CellLocked);
    if (locked)
        SetCellBackColor(row, column, ColorLocked);
}

void CExtGrid::SetRowBackColor(int row, COLORREF color, bool force)
{
    if (!m_data.IsValidRow(row))
        return;
    s_GridRow& r = m_data.GetRow(row);
    // The comparison is with the row's last colour, not with its cells: a cell coloured on its own
    // keeps that colour when the row gets the same one again without force.
    if (r.backColor == color && !force)
        return;
    r.backColor = color;
    for (int p = 0; p < m_visible; ++p) {
        s_GridCell& cell = r.cells[std::size_t(p)];
        if (cell.flags & CellLocked)
            continue;  // a locked cell keeps its own background
        cell.backColor = color;
        CMSHFlexGrid::SetCellBackColor(row + 1, p + 1, color);
    }
}

void CExtGrid::SetRowForeColor(int row, COLORREF color, bool force)
{
    if (!m_data.IsValidRow(row))
        return;
    s_GridRow& r = m_data.GetRow(row);
    if (r.foreColor == color && !force)
        return;
    r.foreColor = color;
    for (int p = 0; p < m_visible; ++p)
        CMSHFlexGrid::SetCellForeColor(row + 1, p + 1, color);
}

void CExtGrid::SetRowFontStyle(int row, int style, bool force)
{
    if (!m_data.IsValidRow(row))
        return;
    s_GridRow& r = m_data.GetRow(row);
    if (r.fontStyle == style && !force)
        return;
    r.fontStyle = style;
    for (int p = 0; p < m_visible; ++p)
        SetCellFontStyle(row + 1, p + 1, style);
}

void CExtGrid::SetCellFontStyle(int controlRow, int controlColumn, int style, bool redrawGuard)
{
    std::optional<CExtGridRedrawLock> lock;
    if (redrawGuard)
        lock.emplace(*this);
    const int row = controlRow - 1, p = controlColumn - 1;
    if (m_data.IsValidCell(row, p)) {
        s_GridCell& cell = m_data.GetCell(row, p);
        // The style occupies the lowest four bits and the others are preserved: flags 0x12 with
        // style 1 become 0x11.
        cell.flags = (cell.flags & ~15) | (style & 15);
    }
    CMSHFlexGrid::SetCellFontStyle(controlRow, controlColumn, style);
}

void CExtGrid::SetCellPicture(int controlRow, int controlColumn, int image, bool redrawGuard, int alignment)
{
    if (!m_imageList)
        return;  // without an image list no picture is shown
    std::optional<CExtGridRedrawLock> lock;
    if (redrawGuard)
        lock.emplace(*this);
    // An index past the end falls back to the first image, while a negative one is passed on as it
    // is.
    if (image >= m_imageList->count())
        image = 0;
    CMSHFlexGrid::SetCellPicture(controlRow, controlColumn, image, alignment);
}

void CExtGrid::SetCellImage(int row, int column, int image, int alignment)
{
    const int p = PositionOf(column);
    if (p < 0 || !m_data.IsValidCell(row, p))
        return;
    s_GridCell& cell = m_data.GetCell(row, p);
    cell.value = GridValue::FromInt(image);
    // The value has been updated by now; only the drawing is skipped when the picture is the same.
    // A negative alignment below means that of the column.
    if (cell.image == image)
        return;
    cell.image = image;
    SetCellPicture(row + 1, p + 1, image, false, alignment >= 0 ? alignment : m_columns[std::size_t(column)].alignment);
}

// Changes only what is seen, by colour, by the leading mark or by a lone mark, depending on the
// column's flags. The state itself is stored by SetCheck. p is a visible position and must be
// valid.
void CExtGrid::ShowCheck(int row, int p, const s_GridColumn& col, int state)
{
    s_GridCell& cell = m_data.GetCell(row, p);
    if (col.flags & CheckByColour) {
        cell.backColor = state ? ColorChecked : ColorWhite;
        CMSHFlexGrid::SetCellBackColor(row + 1, p + 1, cell.backColor);
    } else if (col.flags & CheckMarkPrefix) {
        SetCellText(row + 1, p + 1, CheckMark(state) + cell.text.mid(1));
    } else {
        // Also a cell that showed a text of its own (CheckOwnText) shows the mark once toggled.
        SetCellText(row + 1, p + 1, state ? markChar(std::int32_t(std::uint32_t(col.flags) >> 16)) : QString());
    }
}

void CExtGrid::SetCheck(int row, int column, int state)
{
    const int p = PositionOf(column);
    if (p < 0 || !m_data.IsValidCell(row, p))
        return;
    const s_GridColumn& col = m_columns[std::size_t(column)];
    ShowCheck(row, p, col, state);
    m_data.GetCell(row, p).value = GridValue::FromInt(state);
}

void CExtGrid::SetColumnChecks(int column, int state)
{
    // Held over the whole loop, so the column is redrawn once and not row by row.
    CExtGridRedrawLock lock(*this);
    for (int row = 0; row < m_data.RowCount(); ++row)
        SetCheck(row, column, state);
}

void CExtGrid::SetRowHeight(int controlRow, int twips)
{
    // The heading and the empty last line have no row in the store; their height is kept by the
    // control alone.
    if (m_data.IsValidRow(controlRow - 1))
        m_data.GetRow(controlRow - 1).height = twips;
    CMSHFlexGrid::SetRowHeight(controlRow, twips);
}

int CExtGrid::GetRowHeight(int controlRow) const
{
    return CMSHFlexGrid::RowHeight(controlRow);
}

// ---- view state ---------------------------------------------------------------

std::int64_t CExtGrid::GetCurRowKey() const
{
    const int row = GetCurRow();
    return m_data.IsValidRow(row) ? m_data.PeekRow(row).key : -1;
}

// Returns 0 and leaves the current row alone if the key is not listed.
int CExtGrid::SelectRowByKey(std::int64_t key)
{
    const int row = m_data.FindRow(key);
    if (row < 0)
        return 0;
    return SetCurRow(row);
}

void CExtGrid::SaveViewState()
{
    // Hidden columns have no width in the control and keep the one they had.
    for (auto& c : m_columns)
        if (c.position >= 0)
            c.width = ColWidth(c.position + 1);
    m_savedSortColumn = m_sortColumn;
    m_savedSortAscending = m_sortAscending;
    m_col0Width = ColWidth(0);
    m_savedHeaderHeight = CMSHFlexGrid::RowHeight(0);
    // Control row 1 is the first data row or, in an empty grid, the empty last line.
    m_savedDataHeight = CMSHFlexGrid::RowHeight(1);
    m_savedKey = GetCurRowKey();
    // The editor's row is found again by its record; a row without one (no
    // key, no rID) cannot be, and a refill closes its editor. A second save
    // before the restore keeps what the first held.
    if (const std::optional<RowIdentity> edited = EditedRow(); edited && (edited->key != 0 || edited->rID != 0)) {
        m_heldEdit = edited;
        // Detaches the editor from its row number, which means nothing during the refill. While
        // m_heldEdit is set, CancelEditUnlessHeld lets the editor live.
        m_editRow = 0;
    }
}

// To be called once the rows are filled again. The order counts: the editor is tied to its
// record's row before sorting, the current row is looked up by key after it, and the editor is
// placed last, when widths and row order are final.
void CExtGrid::RestoreViewState()
{
    for (const auto& c : m_columns)
        if (c.position >= 0)
            SetColWidth(c.position + 1, c.width);
    SetColWidth(0, m_col0Width);
    CMSHFlexGrid::SetRowHeight(0, m_savedHeaderHeight);
    // With data present row 1 belongs to a record and keeps the height the fill gave it.
    if (m_data.RowCount() == 0)
        CMSHFlexGrid::SetRowHeight(1, m_savedDataHeight);
    PlaceHeldEditor();
    SortByColumn(m_savedSortColumn, m_savedSortAscending);
    SelectRowByKey(m_savedKey);
    PlaceEditor();
}

void CExtGrid::PlaceHeldEditor()
{
    // The hold is cleared even if nothing is found, so that the next refill closes an editor as
    // usual.
    const std::optional<RowIdentity> held = std::exchange(m_heldEdit, std::nullopt);
    if (!held || !m_editor)
        return;
    for (int row = 0; row < m_data.RowCount(); ++row) {
        const s_GridRow& listed = m_data.PeekRow(row);
        // Key and rID must both match; if several rows do, the first one is taken.
        if (listed.key == held->key && listed.rID == held->rID) {
            m_editRow = row + 1;
            return;
        }
    }
    // The record left the list: its cell has nowhere to be typed.
    CancelEdit();
}

// Used by the refills: between SaveViewState and RestoreViewState an open editor outlives them, at
// other times it is closed.
void CExtGrid::CancelEditUnlessHeld()
{
    if (!m_heldEdit)
        CancelEdit();
}

void CExtGrid::SetImageList(const zq::win::ImageList* images)
{
    // Only the pointer is kept, so the list must outlive its use here. ApplyColumns sets the
    // heading pictures, so a list given after the columns shows none there until they are applied
    // again.
    m_imageList = images;
    CMSHFlexGrid::SetImageList(images);
}

// ---- single rows ------------------------------------------------------------------

int CExtGrid::AddRow()
{
    // The new row goes in just before the empty last line: after 5 rows it is store row 5, control
    // row 6 and shows the number 6.
    const int row = m_data.AddRow(m_dataRowHeight);
    AddItem(QString(), row + 1);
    SetTextMatrix(row + 1, 0, QString::number(row + 1));
    CMSHFlexGrid::SetRowHeight(row + 1, m_dataRowHeight);
    return row;
}

void CExtGrid::RemoveRow(int row)
{
    if (!m_data.IsValidRow(row))
        return;
    // A cell being typed in another row stays open over its own row; the
    // row going closes it (its record is no longer listed).
    if (m_editor && !m_heldEdit) {
        // m_editRow is a control row, hence the 1 taken off. With the editor in control row 5,
        // removing store row 2 moves it to 4, while removing store row 4 closes it.
        if (row == m_editRow - 1)
            CancelEdit();
        else if (row < m_editRow - 1)
            --m_editRow;
    }
    const int cur = m_curRow;
    // From the removed row on, an index stands for a different record, so the current row is
    // dropped before the removal and chosen anew afterwards.
    const bool forgot = m_rowSelect && cur >= row;
    if (forgot)
        m_curRow = -1;
    {
        // The list may scroll as the row goes: that takes nothing typed.
        const bool wasBusy = std::exchange(m_busy, true);
        m_data.RemoveRow(row);
        RemoveItem(row + 1);
        // The former state is put back rather than false, in case a caller had already raised the
        // flag.
        m_busy = wasBusy;
    }
    // A row not made yet gets its number when it is made.
    for (int i = row; i < m_data.RowCount(); ++i)
        if (m_data.IsMade(i))
            SetTextMatrix(i + 1, 0, QString::number(i + 1));
    // The limit matters at the end of the list: if the last of 5 rows is current and goes, min(4,
    // 3) selects row 3. An emptied list has no current row.
    if (forgot && m_data.RowCount() > 0)
        SetCurRow(std::min(cur, m_data.RowCount() - 1));
    PlaceEditor();
}
