// What the manager benchmarks measure a list with: the time until the first
// page is shown (the search has returned and the grid has painted its first
// rows) and until the whole list is there (every row listed, the grid
// scrolled to its last row and painted). Header-only; figures, never asserts.
#pragma once

#include "tests/support/BenchSmoke.h"
#include "ui/grid/CExtGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace zq::test {

struct ListTiming {
    double firstPageMs = 0;
    int firstPageRows = 0;
    double wholeMs = 0;
    int rows = 0;  // rows listed in the end (fewer than asked: the list stopped growing)
    double paintsMs = 0;  // of wholeMs, the two paints of the window (first page, last rows)
};

// Runs `search` and follows the list of `grid` until it holds `rows` rows,
// handling the user-interface events meanwhile as the program's event loop
// does; a list that gains no row for `stallMs` is taken as it is (a list
// that stops short: the caller sees it by `rows`).
inline ListTiming TimeList(CExtGrid& grid, const std::function<void()>& search, int rows, int stallMs = 20000)
{
    ListTiming t;
    QElapsedTimer clock;
    clock.start();
    search();
    const double searched = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    grid.viewport()->repaint();
    t.firstPageMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    t.paintsMs = t.firstPageMs - searched;
    t.firstPageRows = grid.Data().RowCount();
    QElapsedTimer sinceGrowth;
    sinceGrowth.start();
    int seen = t.firstPageRows;
    while (grid.Data().RowCount() < rows && sinceGrowth.elapsed() < stallMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (grid.Data().RowCount() != seen) {
            seen = grid.Data().RowCount();
            sinceGrowth.restart();
        }
    }
    // The last slice's work (a sort, the row limit's message) is done too.
    QCoreApplication::processEvents();
    grid.scrollToBottom();
    const double scrolled = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    grid.viewport()->repaint();
    t.wholeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    t.paintsMs += t.wholeMs - scrolled;
    t.rows = grid.Data().RowCount();
    return t;
}

// Minimum, median and maximum of a set of figures.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};
inline Spread SpreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// The first pages of `runs` searches, each list followed to its `rows` rows
// before the next search: their spread, and the rows listed in the end.
struct FirstPages {
    Spread ms;
    int rows = 0;
};
inline FirstPages FirstPagesOf(CExtGrid& grid, const std::function<void()>& search, int rows, int runs = 3)
{
    std::vector<double> first;
    FirstPages result;
    runs = BenchRuns(runs);
    for (int run = 0; run < runs; ++run) {
        const ListTiming t = TimeList(grid, search, rows);
        first.push_back(t.firstPageMs);
        result.rows = t.rows;
    }
    result.ms = SpreadOf(first);
    return result;
}

// A list against its reference, taken in turns (list, reference, list, ...)
// so that a busy moment of the machine falls on both alike: the medians of
// the whole list's time and of the reference's, and the rows listed.
struct InTurns {
    double list = 0;
    double reference = 0;
    int rows = 0;
    double paints = 0;  // the median of the lists' two window paints
};
inline InTurns CompareInTurns(CExtGrid& grid, const std::function<void()>& search, int rows,
                              const std::function<void()>& reference, int runs)
{
    std::vector<double> list, ref, paints;
    InTurns result;
    for (int run = 0; run < runs; ++run) {
        const ListTiming t = TimeList(grid, search, rows);
        list.push_back(t.wholeMs);
        paints.push_back(t.paintsMs);
        result.rows = t.rows;
        QElapsedTimer clock;
        clock.start();
        reference();
        ref.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    result.list = SpreadOf(list).median;
    result.reference = SpreadOf(ref).median;
    result.paints = SpreadOf(paints).median;
    return result;
}

} // namespace zq::test
