// The records of the extended grid: column definitions declared by views, the
// rows and cells of the row store, and the records the grid hands its owner
// with its messages (cell requests, cell changes, row changes, selections).
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zq::grid {

// Data domains of a column: what a cell stores, shows, compares and edits.
enum GridDomain : std::int32_t {
    GD_YESNO = 2,
    GD_DATE = 3,
    GD_INT64 = 4,
    GD_INT = 5,
    GD_CHAR = 6,
    GD_TEXT = 7,
    GD_EDITTEXT = 8,
    GD_TWOCHAR = 9,
    GD_CHOICE = 10,
    GD_NONE11 = 11,
    GD_NONE12 = 12,
    GD_CHECK = 13,
    GD_ACTION = 14,
    GD_MEMO = 15,
    GD_NONE16 = 16,
    GD_PICTURE = 17,
};

// Row flags.
constexpr std::int32_t RowPinned = 2;      // never moves when sorting
constexpr std::int32_t RowNoEdit = 4;      // edits of the row are discarded
// Cell flags: font switches in bits 0-3, then the locked background.
constexpr std::int32_t CellStrike = 1;
constexpr std::int32_t CellBold = 2;
constexpr std::int32_t CellItalic = 4;
constexpr std::int32_t CellUnderline = 8;
constexpr std::int32_t CellLocked = 16;

constexpr zq::win::COLORREF ColorWhite = zq::win::rgb(255, 255, 255);
constexpr zq::win::COLORREF ColorBlack = zq::win::rgb(0, 0, 0);
constexpr zq::win::COLORREF ColorLocked = zq::win::rgb(150, 150, 150);
constexpr zq::win::COLORREF ColorChecked = zq::win::rgb(255, 180, 100);
// The selection of a grid without focus; its text is drawn dark on it.
constexpr zq::win::COLORREF ColorUnfocusedSelection = zq::win::rgb(191, 205, 219);

// The first character of a check cell's text with a mark: a ticked or an
// empty box of the symbol font (shown as the desktop font's box characters).
constexpr char16_t CheckMarkOn = 0xF054;
constexpr char16_t CheckMarkOff = 0xF0A3;
inline QChar CheckMark(int state) { return QChar(state ? CheckMarkOn : CheckMarkOff); }

// Column flags of a check column (domain 13): how a cell shows its state. The
// high 16 bits hold the mark of a set cell without either text flag.
constexpr std::int32_t CheckByColour = 1;   // the background shows the state
constexpr std::int32_t CheckOwnText = 2;    // the cell shows the text given with the state
constexpr std::int32_t CheckMarkPrefix = 4; // a box mark and a blank before the given text
constexpr std::int32_t CheckWithText = CheckOwnText | CheckMarkPrefix;

// Column flags of a text column (domain 8). A column of long text, such as a
// description: its editor takes several lines, Enter commits and Ctrl+Enter
// breaks the line. Every other text column takes one line: Enter commits, Tab
// moves to the next cell, and a line break or tab that reaches the editor
// (pasted) becomes a blank.
constexpr std::int32_t EditTextDigits = 1;        // one line of digits only
constexpr std::int32_t EditTextKey = 2;           // a key given with the text is stored instead of it
constexpr std::int32_t EditTextCapitals = 4;      // one line, typed in capitals
constexpr std::int32_t EditTextNoExtraHeight = 8; // a long-text editor keeps the cell's height
constexpr std::int32_t EditTextWider = 16;        // editor width * 1.25
constexpr std::int32_t EditTextWide = 32;         // editor width * 1.5
constexpr std::int32_t EditTextDouble = 64;       // editor width * 2
constexpr std::int32_t EditTextSelected = 128;    // the text starts selected
constexpr std::int32_t EditTextLong = 256;
// A column of texts the program makes (a record's rights and language, the
// kinds of records): it widens to show each text it is given whole, unless
// the user chose its width.
constexpr std::int32_t EditTextWhole = 512;
// The record-language column (with EditTextWhole): it starts as wide as the
// longest name of the languages (SetLanguageNamesSource, ColumnRoom.h), so
// that every record's language shows whole, also in a layout the user saved
// before a record of another language was listed.
constexpr std::int32_t EditTextLanguages = 1024;

// The "no value" of an int cell: shown empty.
constexpr std::int32_t IntNoValue = 2147483647;

constexpr int MaxGridColumns = 128;

// A column definition. Views declare a static array ended by an empty title.
struct s_GridColumn {
    char16_t title[64] = {};
    std::int32_t image = -1;
    std::int32_t domain = 0;
    std::int32_t headerAlignment = 0;
    std::int16_t alignment = 0;
    std::int32_t width = 0;
    std::uint8_t editable = 0;
    std::uint8_t askToggle = 0;
    std::int32_t flags = 0;
    std::uint8_t addEmptyChoice = 0;
    std::int64_t reference = 0;
    std::int32_t position = 0;
    std::int32_t index = 0;

    QString Title() const;
    void SetTitle(const QString& text);
    bool IsEnd() const { return title[0] == 0; }
};

// The 8-byte typed value of a cell or a change: an int32 in the low half, an
// int64, or a DATE (days since 30 December 1899).
struct GridValue {
    std::int64_t bits = 0;

    static GridValue FromInt(std::int32_t v) { return {std::int64_t(std::uint32_t(v))}; }
    static GridValue FromInt64(std::int64_t v) { return {v}; }
    static GridValue FromDate(double d)
    {
        GridValue g;
        std::memcpy(&g.bits, &d, sizeof d);
        return g;
    }
    std::int32_t Int() const { return std::int32_t(std::uint32_t(bits)); }
    std::int64_t Int64() const { return bits; }
    double Date() const
    {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
};

// One cell of the row store. An owned text (kind 8) lives in `str`.
struct s_GridCell {
    std::int16_t kind = 0;
    GridValue value;
    QString str;
    std::int64_t key = 0;
    zq::win::COLORREF backColor = ColorWhite;
    std::int32_t flags = 0;
    QString text;
    std::int32_t image = -1;

    // Frees an owned text and zeroes kind, value and key.
    void Clear()
    {
        kind = 0;
        value = {};
        str.clear();
        key = 0;
    }
    void SetOwnedText(const QString& t)
    {
        kind = 8;
        value = {};
        str = t;
    }
    bool HasText() const { return kind == 8; }
};

// One data row.
struct s_GridRow {
    std::int64_t key = 0;
    std::int64_t rID = 0;
    std::int32_t flags = 0;
    zq::win::COLORREF backColor = ColorWhite;
    zq::win::COLORREF foreColor = ColorBlack;
    std::int32_t height = 300;
    std::int32_t fontStyle = 0;
    std::vector<s_GridCell> cells;
    // Kept by the row store: where the row stands in the order rows were made.
    std::int32_t createdSlot = 0;
    // Kept by the row store: the item of the grid's row source that makes the
    // row when it is first read; -1 once made, and for rows filled at once.
    std::int32_t sourceItem = -1;
};

// wParam of WM_GRID_GETTEXT and WM_GRID_FILLCHOICES.
struct s_GridCellRequest {
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::int32_t ctrlID = 0;
    std::int64_t value = 0;
    std::int32_t flag = 0;
};

// wParam of WM_GRID_CELLCHANGED; the owner may change newText.
struct s_GridCellChange {
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::int32_t ctrlID = 0;
    std::int32_t byMouse = 0;
    std::int32_t code = 0;
    GridValue oldValue;
    QString oldText;
    GridValue newValue;
    QString newText;
};

// wParam of WM_GRID_ROWCHANGE: phase 0 before the change (non-zero vetoes), 1 after;
// a new row of -1 leaves no row current (the empty last line).
struct s_GridRowChange {
    std::int32_t oldRow = -1;
    std::int32_t newRow = -1;
    std::int32_t ctrlID = 0;
    std::int32_t phase = 0;
};

// One selected item, as GetGridSelection appends it.
struct s_GridSelItem {
    std::int64_t rowKey = 0;
    std::int64_t rowRID = 0;
    std::int64_t cellKey = 0;
    std::int64_t columnReference = 0;
    std::int32_t row = 0;
    std::int32_t reserved0 = 0;
    std::int32_t reserved1 = 1;
    std::int32_t reserved2 = 0;
};

// One set check cell, as CollectCheckedCells gives it.
struct s_GridCheckedCell {
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::int32_t ctrlID = 0;
    std::int32_t state = 1;
    std::int64_t key = 0;
};

// The record SetCell takes for a check cell with flag bit 1 or bit 2.
struct s_GridCheckValue {
    std::int32_t state = 0;
    std::int64_t key = 0;
    QString text;
};

// Start codes of editing; a typed character starts it with its own code
// (Space's is EditBySpace), so the Insert key's lies beyond every character.
enum GridEditCode : std::int32_t {
    EditByPaste = 0,
    EditByClick = 1,
    EditByDblClick = 4,
    EditByRightDblClick = 8,
    EditByEnter = 13,
    EditByDelete = 16,
    EditBySpace = 32,
    EditByInsert = 0x10000,
};

// Command of the owner that creates a record from the empty last line.
constexpr unsigned CmdNewRecord = 33050;

} // namespace zq::grid
