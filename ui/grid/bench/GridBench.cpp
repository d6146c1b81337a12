// Filling and sorting the extended grid: 10,000 and 100,000 rows of 10 columns.
// Each size is measured the same way, so that the 100,000-row figure should be
// at most about 15 times the 10,000-row one (n log n):
// - FillRedrawOff refills a grid that was filled once before the timing (the
//   process has the memory already; a repeated Find);
// - FillNewGrid makes, fills and destroys a grid each time (a list opened
//   anew), after one such fill before the timing: the first fill of a
//   process also takes fresh memory from the system, which on a virtual
//   machine can cost ten times the fill itself and is not the grid's doing;
// - SortText and SortInt64 sort a filled grid by a text and an int64 column,
//   alternating the order;
// - StreamShown shows a grid whose rows are made on demand while they still
//   arrive, in slices of 1,000 with the events handled after each, as a list
//   still read does (the page is painted only while it changes).
#include "core/CTimestamp.h"
#include "platform/qtlayer/tests/QtBenchMain.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridRowSource.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <random>

using namespace zq::grid;

namespace {

std::vector<s_GridColumn> sampleColumns()
{
    std::vector<s_GridColumn> cols(11);
    const int domains[10] = {GD_TEXT, GD_INT, GD_INT64, GD_DATE, GD_EDITTEXT, GD_INT, GD_TEXT, GD_CHECK, GD_INT64, GD_TEXT};
    for (int i = 0; i < 10; ++i) {
        cols[std::size_t(i)].SetTitle(QStringLiteral("Column %1").arg(i));
        cols[std::size_t(i)].domain = domains[i];
        cols[std::size_t(i)].width = 1200;
        cols[std::size_t(i)].flags = domains[i] == GD_DATE ? TS_DATE : 0;
    }
    return cols;  // the last entry has an empty title
}

// Row r of item `item` from the numbers n and big.
void writeRow(CExtGrid& grid, int r, int item, int n, std::int64_t big)
{
    const QString text = QStringLiteral("Name %1").arg(n);
    s_GridRow& row = grid.Data().GetRow(r);
    row.key = item + 1;
    row.rID = item + 1;
    grid.SetCell(r, 0, text);
    grid.SetCell(r, 1, &n);
    grid.SetCell(r, 2, big);
    grid.SetCell(r, 3, CTimestamp(2000 + n % 25, 1 + n % 12, 1 + n % 28));
    grid.SetCell(r, 4, text);
    grid.SetCell(r, 5, &item);
    grid.SetCell(r, 6, QStringLiteral("City %1").arg(n % 997));
    const int check = n & 1;
    grid.SetCell(r, 7, &check);
    grid.SetCell(r, 8, big / 3);
    grid.SetCell(r, 9, QStringLiteral("Note"));
}

void fill(CExtGrid& grid, int rows)
{
    std::mt19937 random(12345);
    CExtGridRedrawLock lock(grid);
    grid.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const int n = int(random() % 1000000);
        writeRow(grid, r, r, n, std::int64_t(random()) * 4096);
    }
}

std::unique_ptr<CExtGrid> newGrid()
{
    static auto cols = sampleColumns();
    auto grid = std::make_unique<CExtGrid>();
    grid->resize(1000, 700);
    grid->Init(cols.data(), true, 700, false);
    return grid;
}

void BM_FillRedrawOff(benchmark::State& state)
{
    auto grid = newGrid();
    fill(*grid, int(state.range(0)));
    for (auto _ : state)
        fill(*grid, int(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FillNewGrid(benchmark::State& state)
{
    // Once before the timing: the process then has the memory, as it has
    // after its first list of that size.
    fill(*newGrid(), int(state.range(0)));
    for (auto _ : state) {
        auto grid = newGrid();
        fill(*grid, int(state.range(0)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Sorts by a text column (collation) and by an int64 column, alternating the order.
void BM_SortText(benchmark::State& state)
{
    auto grid = newGrid();
    fill(*grid, int(state.range(0)));
    bool flag = false;
    for (auto _ : state) {
        grid->SortByColumn(1, flag);
        flag = !flag;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortInt64(benchmark::State& state)
{
    auto grid = newGrid();
    fill(*grid, int(state.range(0)));
    bool flag = false;
    for (auto _ : state) {
        grid->SortByColumn(3, flag);
        flag = !flag;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Rows that write the cells fill() writes.
class SampleSource : public GridRowSource {
public:
    std::int64_t RowKey(int item) const override { return item + 1; }
    std::int64_t RowRegID(int item) const override { return item + 1; }
    void FillRow(CExtGrid& grid, int r, int item) const override
    {
        const int n = (item * 7919) % 1000000;
        writeRow(grid, r, item, n, std::int64_t(n) * 4096);
    }
};

void BM_StreamShown(benchmark::State& state)
{
    constexpr int Slice = 1000;
    const int rows = int(state.range(0));
    auto grid = newGrid();
    grid->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        grid->SetRowSource(100, std::make_shared<SampleSource>());
        QCoreApplication::processEvents();
        for (int first = 100; first < rows; first += Slice) {
            grid->AppendSourceRows(first, std::min(Slice, rows - first));
            QCoreApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FillRedrawOff)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillNewGrid)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortInt64)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamShown)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zq::test::runWidgetBenchmarks(argc, argv);
}
