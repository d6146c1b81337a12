// Sorting of the grid and its layout in the layout file.
#include "ui/grid/tests/GridTestSupport.h"

#include "core/CIniFile.h"
#include "core/CTimestamp.h"

#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

using namespace zq::grid;
using zq::test::GridOwner;
using zq::test::columnTable;
using zq::test::gridColumn;

namespace {

// Column 0 text, 1 int, 2 int64, 3 date, 4 never moves; row keys are 100 + row.
void fillRows(CExtGrid& grid)
{
    // The names, counts, bigs and dates of a row all rank alike: "Alpha", 1, -1 and 2020 are the
    // lowest, "echo", 5, 5000000000000 and 2025 the highest. A sort by any of these four columns
    // therefore gives the same order of names, and the tests can read the result from the names
    // alone. A new row must keep that agreement.
    const QStringList names = {"delta", "Alpha", "charlie", "bravo", "echo"};
    const int counts[] = {4, 1, 3, 2, 5};
    // The large values do not fit into 32 bits, and -1 has to come before 2, so the column needs a
    // signed 64-bit comparison.
    const std::int64_t bigs[] = {4000000000000LL, -1, 3000000000000LL, 2, 5000000000000LL};
    const CTimestamp dates[] = {CTimestamp(2024, 4, 1), CTimestamp(2020, 1, 1), CTimestamp(2023, 3, 1), CTimestamp(2021, 2, 1),
                                CTimestamp(2025, 5, 1)};
    // The rows must exist before the loop takes them through GetRow and fills their cells.
    grid.SetRowCount(5);
    for (int r = 0; r < 5; ++r) {
        // The key goes with the record and not with its place, so a test can find "delta" by key
        // 100 after any sort. A second call gives the same keys again, which the reload test
        // depends on.
        grid.Data().GetRow(r).key = 100 + r;
        grid.SetCell(r, 0, names[r]);
        grid.SetCell(r, 1, &counts[r]);
        grid.SetCell(r, 2, bigs[r]);
        grid.SetCell(r, 3, dates[r]);
    }
}

void fillSample(CExtGrid& grid)
{
    // Static, because Init gets a bare pointer to the elements and the grid goes on being used
    // after this function returns. The table is built once and serves each grid filled here.
    static auto cols = columnTable({gridColumn("Name", GD_TEXT), gridColumn("Count", GD_INT), gridColumn("Big", GD_INT64),
                                    gridColumn("When", GD_DATE, 1500, false, TS_DATE), gridColumn("Fixed", GD_NONE11)});
    grid.Init(cols.data(), true, 700, false);
    fillRows(grid);
}

QStringList namesInOrder(const CExtGrid& grid)
{
    QStringList out;
    // Data rows count from 0, while TextMatrix keeps row 0 for the captions and column 0 for the
    // row header. Data row r is thus control row r + 1, and the name, data column 0, is control
    // column 1.
    for (int r = 0; r < grid.Data().RowCount(); ++r)
        out << grid.TextMatrix(r + 1, 1);
    return out;
}

QString fileText(const QString& path)
{
    // Opened without QIODevice::Text, so "\r\n" comes through unchanged and the layout tests can
    // compare the line ends too. A file that cannot be opened gives an empty string.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(GridSort, EachDomainSortsWithPinnedRowsInPlace)
{
    struct Case {
        // Control column, counted from 1: column 3 here is data column 2, the 64-bit numbers.
        int column;
        // True puts the greatest value first and goes with the mark " ^"; false puts the smallest
        // first and goes with " v".
        bool flag;
        QStringList order;
    };
    // Row "charlie" (row 2) is pinned and stays third whatever the order.
    const std::vector<Case> cases = {
        {1, false, {"Alpha", "bravo", "charlie", "delta", "echo"}},
        {1, true, {"echo", "delta", "charlie", "bravo", "Alpha"}},
        {2, false, {"Alpha", "bravo", "charlie", "delta", "echo"}},
        {3, false, {"Alpha", "bravo", "charlie", "delta", "echo"}},
        {3, true, {"echo", "delta", "charlie", "bravo", "Alpha"}},
        {4, false, {"Alpha", "bravo", "charlie", "delta", "echo"}},
        {5, false, {"delta", "Alpha", "charlie", "bravo", "echo"}},  // never reorders
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(::testing::Message() << "column " << tc.column << " flag " << tc.flag);
        // A new grid for each case, so that no case starts from the order or the sort mark of the
        // one before.
        GridOwner owner;
        fillSample(*owner.grid);
        owner.grid->Data().GetRow(2).flags |= RowPinned;
        owner.grid->SortByColumn(tc.column, tc.flag);
        EXPECT_EQ(namesInOrder(*owner.grid), tc.order);
        EXPECT_EQ(owner.grid->SortColumn(), tc.column);
        // The mark is expected even on column 5, whose rows do not move: it still becomes the sort
        // column and its caption ends in " v".
        EXPECT_TRUE(owner.grid->TextMatrix(0, tc.column).endsWith(tc.flag ? " ^" : " v"));
    }
}

TEST(GridSort, TextsCompareWithoutCase)
{
    GridOwner owner;
    // Both columns get the same texts, so the two domains have to produce one and the same order.
    auto cols = columnTable({gridColumn("Name", GD_TEXT), gridColumn("Act", GD_ACTION)});
    owner.grid->Init(cols.data(), true, 700, false);
    // A comparison by character code would put "Apple", "BANANA" and "Banana split" ahead of
    // "apricot". Without case, "apricot" follows "Apple", and "banana" comes before the longer
    // "Banana split".
    const QStringList names = {"banana", "Apple", "cherry", "apricot", "Banana split", "BANANA"};
    owner.grid->SetRowCount(int(names.size()));
    for (int r = 0; r < names.size(); ++r) {
        owner.grid->SetCell(r, 0, names[r]);
        owner.grid->SetCell(r, 1, names[r]);
    }
    // The pass for column 2 starts from the descending order that the pass for column 1 left
    // behind. "banana" must still come before "BANANA" then, so a descending sort may not swap
    // equal texts either.
    for (int column : {1, 2}) {
        SCOPED_TRACE(column);
        owner.grid->SortByColumn(column, false);
        QStringList order;
        for (int r = 0; r < names.size(); ++r)
            order << owner.grid->TextMatrix(r + 1, column);
        // Equal texts apart from case keep their order.
        EXPECT_EQ(order, (QStringList{"Apple", "apricot", "banana", "BANANA", "Banana split", "cherry"}));
        owner.grid->SortByColumn(column, true);
        order.clear();
        for (int r = 0; r < names.size(); ++r)
            order << owner.grid->TextMatrix(r + 1, column);
        // Only the two ends are compared for the descending order; the place of the equal texts in
        // the middle is left open here.
        EXPECT_EQ(order.first(), "cherry");
        EXPECT_EQ(order.last(), "Apple");
    }
}

TEST(GridSort, RowsCarryTheirFormattingAndTheCurrentRecordStays)
{
    GridOwner owner;
    fillSample(*owner.grid);
    // SetRowBackColor and SetRowFontStyle take data rows, while CellBackColor and CellFontStyle
    // below take control rows and columns.
    owner.grid->SetRowBackColor(0, zq::win::rgb(200, 220, 255));  // "delta"
    owner.grid->SetRowFontStyle(0, CellBold);
    ASSERT_EQ(owner.grid->SetCurRow(0), 1);
    owner.grid->SortByColumn(1, false);
    // Ascending by name gives Alpha, bravo, charlie, delta, echo. Key 100 moves from data row 0 to
    // data row 3, which is control row 4 in the checks that follow.
    const int at = owner.grid->Data().FindRow(100);
    EXPECT_EQ(at, 3);
    EXPECT_EQ(owner.grid->GetCurRow(), 3) << "the current record is kept by key";
    EXPECT_EQ(owner.grid->GetCurRowKey(), 100);
    EXPECT_EQ(owner.grid->CellBackColor(4, 2), zq::win::rgb(200, 220, 255));
    EXPECT_EQ(owner.grid->CellFontStyle(4, 1), CellBold);
    // "Alpha" now stands where "delta" was formatted. White and no style here show that the
    // formatting left with its record and did not stay with the place.
    EXPECT_EQ(owner.grid->CellBackColor(1, 1), ColorWhite);
    EXPECT_EQ(owner.grid->CellFontStyle(1, 1), 0);
}

TEST(GridSort, HeaderDoubleClickReversesAndMovesTheMark)
{
    GridOwner owner;
    fillSample(*owner.grid);
    auto* header = owner.grid->horizontalHeader();
    // The signal is emitted directly, with no mouse event. Header sections count from 0, so
    // section 1 is control column 2.
    emit header->sectionDoubleClicked(1);  // control column 2: Count
    const QString first = owner.grid->TextMatrix(0, 2);
    const QStringList order1 = namesInOrder(*owner.grid);
    emit header->sectionDoubleClicked(1);
    const QString second = owner.grid->TextMatrix(0, 2);
    QStringList reversed = order1;
    // An exact reversal can be expected because the five counts all differ and no row is pinned in
    // this test.
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(namesInOrder(*owner.grid), reversed);
    EXPECT_NE(first, second);
    // Either direction may come first; what counts is that the second double click turns it round.
    EXPECT_TRUE((first == "Count ^" && second == "Count v") || (first == "Count v" && second == "Count ^"));
    emit header->sectionDoubleClicked(0);
    EXPECT_EQ(owner.grid->TextMatrix(0, 2), "Count") << "the previous column loses its mark";
    // Column 0 means no sort column: the mark leaves "Name", and SortColumn gives 0.
    owner.grid->SortByColumn(0, true);
    EXPECT_EQ(owner.grid->TextMatrix(0, 1), "Name");
    EXPECT_EQ(owner.grid->SortColumn(), 0);
}

TEST(GridSort, SaveAndRestoreViewStateAroundAReload)
{
    GridOwner owner;
    fillSample(*owner.grid);
    owner.grid->SortByColumn(2, true);
    owner.grid->SelectRowByKey(103);
    owner.grid->SetColWidth(1, 2400);
    // Has to come before the refill, while the grid still has the sort, the current record and the
    // width that are to return.
    owner.grid->SaveViewState();
    fillRows(*owner.grid);  // the reload
    owner.grid->RestoreViewState();
    EXPECT_EQ(owner.grid->ColWidth(1), 2400);
    EXPECT_EQ(owner.grid->SortColumn(), 2);
    // The refill writes "delta" into the first row again, so "echo" on top, with the highest count
    // 5, shows that the restore sorts the new rows anew.
    EXPECT_EQ(namesInOrder(*owner.grid).first(), "echo");
    // The record is found again by its key, 103 ("bravo"), which the refill assigns once more.
    EXPECT_EQ(owner.grid->GetCurRowKey(), 103);
}

namespace {

std::vector<s_GridColumn> currencyColumns()
{
    // Code shown first; Rate placed beyond the run of positions, so hidden.
    return columnTable({gridColumn("Code", GD_EDITTEXT, 1200, true, 0, 0), gridColumn("Rate", GD_INT, 900, true, 0, 5)});
}

} // namespace

TEST(GridLayout, WritesTheSectionKeysInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gui.ini");
    CIniFile ini(path);
    GridOwner owner;
    // Kept in a named vector because Init takes a pointer to its elements; a temporary would be
    // gone at the end of the statement.
    auto cols = currencyColumns();
    owner.grid->Init(cols.data(), true, 700, true);
    owner.grid->SortByColumn(1, false);
    owner.grid->SaveLayout(ini, "Currency");
    // COLINDEX is the shown position counted from 1, and 0 means hidden: Code at position 0 gives
    // 1, the hidden Rate gives 0 and an empty width. The 700 passed to Init returns as COL0-WIDTH,
    // and the flag false as SORTUP=0. The file is read right after SaveLayout, so the save has to
    // reach the disk at once.
    EXPECT_EQ(fileText(path),
              "[GRID-Currency]\r\n0-DOMAIN=8\r\n0-COLINDEX=1\r\n0-WIDTH=1200\r\n1-DOMAIN=5\r\n1-COLINDEX=0\r\n1-WIDTH=\r\n"
              "COL0-WIDTH=700\r\nROW0-HEIGHT=300\r\nROWDATA-HEIGHT=300\r\nSORTCOL=1\r\nSORTUP=0\r\n");
}

TEST(GridLayout, NeverSortedWritesSortColZeroAndSortUpOne)
{
    QTemporaryDir dir;
    CIniFile ini(dir.filePath("gui.ini"));
    GridOwner owner;
    auto cols = currencyColumns();
    owner.grid->Init(cols.data(), true, 700, true);
    owner.grid->SaveLayout(ini, "Currency");
    QString v;
    ASSERT_TRUE(ini.GetString("SORTCOL", v, "GRID-Currency"));
    EXPECT_EQ(v, "0");
    // Asserted, since v still holds the "0" of SORTCOL and a missing key could otherwise be judged
    // by that old text.
    ASSERT_TRUE(ini.GetString("SORTUP", v, "GRID-Currency"));
    // A grid that was never sorted stores 1, whereas loading a section without SORTUP ends with
    // the flag false. The two defaults differ, so changing one does not change the other.
    EXPECT_EQ(v, "1");
}

TEST(GridLayout, RoundTripRestoresOrderWidthsHiddenColumnsAndSort)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gui.ini");
    CIniFile ini(path);
    auto cols = columnTable({gridColumn("A", GD_TEXT, 1000), gridColumn("B", GD_INT, 1100), gridColumn("C", GD_DATE, 1200),
                             gridColumn("D", GD_INT64, 1300)});
    {
        GridOwner owner;
        owner.grid->Init(cols.data(), true, 700, true);
        owner.grid->LoadLayout(ini, "Sample");  // nothing stored yet: declared layout
        EXPECT_EQ(owner.grid->VisibleCount(), 4);
        // The user's layout: D first, then A; B and C hidden; A 400 twips wide; sorted by D.
        QFile f(path);
        // The file is written past the CIniFile object, which was made before and has already been
        // used for one load. The second LoadLayout goes through the same object and must see the
        // new content. Leaving the block closes f, so the text is on disk by then.
        f.open(QIODevice::WriteOnly);
        f.write("[GRID-Sample]\r\n0-DOMAIN=7\r\n0-COLINDEX=2\r\n0-WIDTH=400\r\n1-DOMAIN=5\r\n1-COLINDEX=0\r\n1-WIDTH=\r\n"
                "2-DOMAIN=3\r\n2-COLINDEX=0\r\n2-WIDTH=\r\n3-DOMAIN=4\r\n3-COLINDEX=1\r\n3-WIDTH=1313\r\n"
                "COL0-WIDTH=600\r\nROW0-HEIGHT=330\r\nROWDATA-HEIGHT=315\r\nSORTCOL=1\r\nSORTUP=1\r\n");
    }
    const QString stored = fileText(path);
    GridOwner owner;
    owner.grid->Init(cols.data(), true, 700, true);
    owner.grid->LoadLayout(ini, "Sample");
    EXPECT_EQ(owner.grid->VisibleCount(), 2);
    // SORTCOL=1 counts the columns as shown and not as declared, so it means D, which COLINDEX=1
    // puts first.
    EXPECT_EQ(owner.grid->TextMatrix(0, 1), "D ^");
    EXPECT_EQ(owner.grid->TextMatrix(0, 2), "A");
    // ColWidth goes by control column, so 2 is A in its new place. Column further down goes by
    // declared index, so Column(1) is B, hidden and therefore at position -1.
    EXPECT_EQ(owner.grid->ColWidth(2), 400);
    EXPECT_EQ(owner.grid->ColWidth(0), 600);
    EXPECT_EQ(owner.grid->GetRowHeight(0), 330);
    EXPECT_EQ(owner.grid->GetRowHeight(1), 315);
    EXPECT_EQ(owner.grid->Column(1).position, -1);
    // With the file gone, the save has to write the whole section itself, and no key can survive
    // from the old text. The stored width 1313 is no whole number of pixels at 96 dpi, where a
    // pixel is 15 twips, so a width rounded to pixels would come back changed.
    QFile::remove(path);
    owner.grid->SaveLayout(ini, "Sample");
    EXPECT_EQ(fileText(path), stored) << "save after load writes the same section";
}

TEST(GridLayout, ChangedDomainsFallBackToTheDeclaredColumns)
{
    QTemporaryDir dir;
    CIniFile ini(dir.filePath("gui.ini"));
    {
        auto before = columnTable({gridColumn("A", GD_TEXT, 1000), gridColumn("B", GD_INT, 1100), gridColumn("C", GD_DATE, 1200)});
        GridOwner owner;
        owner.grid->Init(before.data(), true, 700, true);
        // Widths unlike the declared ones, so the checks can tell a stored width from a declared
        // one.
        owner.grid->SetColWidth(1, 2000);
        owner.grid->SetColWidth(2, 2100);
        owner.grid->SetColWidth(3, 2200);
        owner.grid->SaveLayout(ini, "View");
    }
    // B was removed: C now sits at index 1, where the file holds B's domain.
    // (C shows a date: a column starts at least as wide as its format.)
    auto after = columnTable({gridColumn("A", GD_TEXT, 1000), gridColumn("C", GD_DATE, 1200, false, TS_DATE)});
    GridOwner owner;
    owner.grid->Init(after.data(), true, 700, true);
    // Entries are matched by index, and the domain only confirms the match. Entry 1 holds an int
    // and C is a date, so it is passed over; C's former entry at index 2, with width 2200, is not
    // looked for either.
    owner.grid->LoadLayout(ini, "View");
    EXPECT_EQ(owner.grid->ColWidth(1), 2000) << "A's stored width matches its domain";
    EXPECT_EQ(owner.grid->ColWidth(2), 1200) << "C keeps its declared width";
    EXPECT_EQ(owner.grid->Column(1).position, 1);
}

TEST(GridLayout, TwoColumnsNeverShareAPosition)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gui.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // A and B both claim place 1, and C claims place 2. All three must still be shown, each at its
    // own position.
    f.write("[GRID-Dup]\r\n0-DOMAIN=7\r\n0-COLINDEX=1\r\n1-DOMAIN=5\r\n1-COLINDEX=1\r\n2-DOMAIN=3\r\n2-COLINDEX=2\r\n");
    // Closes the file so that its content is on disk before the layout is loaded.
    f.close();
    CIniFile ini(path);
    auto cols = columnTable({gridColumn("A", GD_TEXT), gridColumn("B", GD_INT), gridColumn("C", GD_DATE)});
    GridOwner owner;
    owner.grid->Init(cols.data(), true, 700, true);
    owner.grid->LoadLayout(ini, "Dup");
    EXPECT_EQ(owner.grid->VisibleCount(), 3);
    std::set<int> positions;
    for (int i = 0; i < 3; ++i)
        positions.insert(owner.grid->Column(i).position);
    EXPECT_EQ(positions, (std::set<int>{0, 1, 2}));
    // Of the two columns that claim the first place, the one declared earlier gets it.
    EXPECT_EQ(owner.grid->TextMatrix(0, 1), "A");
}

// What a saved layout does to the declared columns A (text), B (int), C
// (date) and the declared-hidden D (int64), shown A, B, C.
TEST(GridLayout, LoadingTakesOverOnlyWhatMatches)
{
    struct Case {
        const char* what;
        const char* section;  // nullptr: no file at all
        std::vector<const char*> titles;  // header texts of the shown columns
        // In declared order even when the columns are shown in another, and hidden columns count
        // too: B keeps 1100 in the case that hides it.
        std::vector<int> widths;          // twips of A, B, C
        bool ascending;
    };
    // In the case of the changed domain, A moves to place 3 and C to place 1. B's entry has domain
    // 8 instead of 5, so its hiding 0 and its width 900 are ignored, and B keeps its declared
    // place 2: the grid shows C, B, A. In the last case a matching entry would have hidden A
    // through COLINDEX=0.
    const Case cases[] = {
        {"missing file", nullptr, {"A", "B", "C"}, {1000, 1100, 1200}, false},
        {"empty section", "", {"A", "B", "C"}, {1000, 1100, 1200}, false},
        {"width 0 and a width that is no number leave the width",
         "0-DOMAIN=7\r\n0-COLINDEX=1\r\n0-WIDTH=0\r\n1-DOMAIN=5\r\n1-COLINDEX=2\r\n1-WIDTH=wide\r\n"
         "2-DOMAIN=3\r\n2-COLINDEX=3\r\n2-WIDTH=1500\r\nSORTUP=1\r\n",
         {"A", "B", "C"}, {1000, 1100, 1500}, true},
        {"a saved 0 hides, the order follows the saved positions",
         "0-DOMAIN=7\r\n0-COLINDEX=2\r\n1-DOMAIN=5\r\n1-COLINDEX=0\r\n2-DOMAIN=3\r\n2-COLINDEX=1\r\n",
         {"C", "A"}, {1000, 1100, 1200}, false},
        {"a changed domain keeps the declared place and width",
         "0-DOMAIN=7\r\n0-COLINDEX=3\r\n1-DOMAIN=8\r\n1-COLINDEX=0\r\n1-WIDTH=900\r\n2-DOMAIN=3\r\n2-COLINDEX=1\r\n",
         {"C", "B", "A"}, {1000, 1100, 1200}, false},
        {"a column the program hides stays hidden",
         "0-DOMAIN=7\r\n0-COLINDEX=1\r\n1-DOMAIN=5\r\n1-COLINDEX=2\r\n2-DOMAIN=3\r\n2-COLINDEX=3\r\n"
         "3-DOMAIN=4\r\n3-COLINDEX=4\r\n3-WIDTH=800\r\n",
         {"A", "B", "C"}, {1000, 1100, 1200}, false},
        {"a domain that is no number matches nothing", "0-DOMAIN=seven\r\n0-COLINDEX=0\r\n", {"A", "B", "C"},
         {1000, 1100, 1200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("gui.ini");
        // A null section leaves the path without a file, while an empty one still writes the
        // section header; these are two separate cases.
        if (c.section) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[GRID-L]\r\n") + c.section);
        }
        // The positions 0, 1 and 2 form an unbroken run; D's 9 lies beyond it and so hides D. The
        // file entry 3-COLINDEX=4 has D's domain and still may not bring it into view.
        auto cols = columnTable({gridColumn("A", GD_TEXT, 1000, false, 0, 0), gridColumn("B", GD_INT, 1100, false, 0, 1),
                                 gridColumn("C", GD_DATE, 1200, false, TS_DATE, 2), gridColumn("D", GD_INT64, 1300, false, 0, 9)});
        GridOwner owner;
        owner.grid->Init(cols.data(), true, 700, true);
        ASSERT_EQ(owner.grid->Column(3).position, -1) << "declared hidden";
        owner.grid->LoadLayout(CIniFile(path), "L");
        std::vector<QString> shown;
        // GetColumnAt goes by shown position and Column below by declared index, so titles are
        // compared in shown order and widths in declared order.
        for (int p = 0; p < owner.grid->VisibleCount(); ++p)
            shown.push_back(owner.grid->GetColumnAt(p)->Title());
        std::vector<QString> expected(c.titles.begin(), c.titles.end());
        EXPECT_EQ(shown, expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(owner.grid->Column(i).width, c.widths[std::size_t(i)]) << i;
        // SORTUP is taken over without a SORTCOL: the case with SORTUP=1 ends with the flag true,
        // although the sort column stays 0.
        EXPECT_EQ(owner.grid->SortAscendingFlag(), c.ascending) << "no order saved: descending";
        EXPECT_EQ(owner.grid->SortColumn(), 0);
    }
}

// A column starts at least as wide as its caption, with the sort mark a
// sorted column adds, and as a date or time in its format; a wider
// declaration stays, a column declared without width stays out of sight,
// and a width the user chose (the layout file) is taken over as it is.
TEST(GridLayout, ColumnsStartAsWideAsTheirCaptionAndFormat)
{
    // The first three widths are too small for their captions, "Wide" has room to spare, and "Key"
    // is declared with width 0.
    auto cols = columnTable({gridColumn("Default group", GD_TEXT, 300), gridColumn("Last changed", GD_DATE, 600, false, TS_DATEHM),
                             gridColumn("Time", GD_DATE, 150, false, TS_HMS), gridColumn("Wide", GD_TEXT, 4000),
                             gridColumn("Key", GD_INT, 0)});
    GridOwner owner;
    CExtGrid& grid = *owner.grid;
    grid.Init(cols.data(), true, 700, false);
    grid.SetRowCount(1);
    // Month, day, hour, minute and second all have two digits, so no part of the shown text comes
    // out shorter in a format without leading zeros.
    const CTimestamp stamp(2026, 12, 28, 20, 58, 58);
    grid.SetCell(0, 1, stamp);
    grid.SetCell(0, 2, stamp);
    QHeaderView* header = grid.horizontalHeader();
    // Qt's item delegate leaves this margin on each side of a cell's text, so a width equal to the
    // bare text would still cut it off.
    const int textMargin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(grid.Column(p).Title().toStdString());
        // Each column is sorted in turn, because the mark sits only on the current sort column and
        // makes that caption longer.
        grid.SortByColumn(p + 1, false);  // the caption with its sort mark
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = grid.TextMatrix(0, p + 1);
        option.fontMetrics = QFontMetrics(header->font());
        // The style works out the width the header needs for this text, including its own margins.
        // Both sides are in pixels, unlike the declared widths in twips.
        EXPECT_GE(header->sectionSize(p), header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width())
            << option.text.toStdString();
        // Only the two date columns were given a cell; the first has just its caption to fit.
        if (p > 0) {
            const QString shown = grid.TextMatrix(1, p + 1);
            EXPECT_GE(header->sectionSize(p), grid.fontMetrics().horizontalAdvance(shown) + 2 * textMargin) << shown.toStdString();
        }
    }
    EXPECT_EQ(grid.ColWidth(4), 4000);
    EXPECT_EQ(grid.ColWidth(5), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath("gui.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[GRID-Fit]\r\n0-DOMAIN=7\r\n0-COLINDEX=1\r\n0-WIDTH=300\r\n");
    }
    GridOwner again;
    again.grid->Init(cols.data(), true, 700, false);
    again.grid->LoadLayout(CIniFile(path), "Fit");
    // 300 is also the declared width, which the start widens to fit "Default group". Finding
    // exactly 300 shows that the stored value replaced the widened one and was not widened again.
    EXPECT_EQ(again.grid->ColWidth(1), 300) << "the user's own width";
}

// A column of texts the program makes (EditTextWhole: a record's rights)
// widens to show each text it is given whole, in the bold of a marked row,
// and never past a third of the screen; a column without the mark keeps
// its width. A width the user chose stays: the layout file's, or one he
// dragged the column's edge to.
TEST(GridLayout, AColumnOfTheProgramsTextsWidensToShowThemWhole)
{
    const QString rights = QStringLiteral("w ANNA : Sales : Local database");
    // 400 wide letters, meant to exceed a third of the screen.
    const QString longest(400, u'W');
    struct Case {
        const char* what;
        bool layout;   // the layout file gives the width
        bool dragged;  // the user drags the column's edge first
        bool widens;
    };
    const Case cases[] = {
        {"the declared width", false, false, true},
        {"a width from the layout file", true, false, false},
        {"a width the user dragged to", false, true, false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("gui.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[GRID-Whole]\r\n0-DOMAIN=8\r\n0-COLINDEX=1\r\n0-WIDTH=600\r\n");
    }
    // Both columns have the same domain and declared width and get the long text in row 1; only
    // the first has the EditTextWhole mark.
    auto cols = columnTable({gridColumn("Security", GD_EDITTEXT, 400, false, EditTextWhole), gridColumn("Note", GD_EDITTEXT, 400)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridOwner owner;
        CExtGrid& grid = *owner.grid;
        grid.Init(cols.data(), true, 700, false);
        if (c.layout)
            grid.LoadLayout(CIniFile(path), "Whole");
        QHeaderView* header = grid.horizontalHeader();
        // resizeSection makes the header report a new section size just as a drag of the edge
        // does, so the grid has to take the 30 pixels for the user's choice.
        if (c.dragged)
            header->resizeSection(0, 30);
        // Measured after the layout or the drag but before any text is set, so a later difference
        // can only come from the texts.
        const int before = header->sectionSize(0);
        const int note = header->sectionSize(1);
        grid.SetRowCount(3);
        for (int row = 0; row < 3; ++row) {
            // The long text goes into the middle row. The short text set after it in row 2 must
            // not narrow the column again.
            grid.SetCell(row, 0, row == 1 ? rights : QStringLiteral("w A : : DB"));
            grid.SetCell(row, 1, rights);
        }
        // Bold usually runs wider than the normal font, so a column measured in the normal font
        // could cut off the text of a marked row.
        QFont bold = grid.font();
        bold.setBold(true);
        const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
        if (c.widens)
            EXPECT_GE(header->sectionSize(0), QFontMetrics(bold).horizontalAdvance(rights) + margins);
        else
            EXPECT_EQ(header->sectionSize(0), before);
        EXPECT_EQ(header->sectionSize(1), note) << "a column without the mark";
        // A text wider than a third of the screen: the column stops there.
        grid.SetCell(2, 0, longest);
        // A column that keeps its width has nothing to limit, and without a screen there is no
        // third to measure. The 1 added to the limit leaves a pixel for rounding.
        if (c.widens && grid.screen()) {
            EXPECT_LE(header->sectionSize(0), grid.screen()->availableGeometry().width() / 3 + 1);
        }
    }
}
