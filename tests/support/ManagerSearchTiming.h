// What the manager search benchmarks share (a manager with a search edit
// 1706, Find 11016 and grid 10000 on the module test host): opening the
// manager, its searches against their reference (the same statement with the
// same bound pattern read with the list's bindings, nothing listed; list and
// reference in turns, medians) and the figures of the empty search over
// every record (ManagerListFigures). Header-only; prints figures, never
// asserts; false from a measurement that could not measure (a manager that
// did not open, a list that stopped short), which the benchmark's exit code
// tells.
#pragma once

#include "tests/support/BenchSmoke.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/ListTiming.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/PeakMemory.h"

#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "core/db/LikeAsTyped.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace zq::test {

// What a manager's reader does with a row of its statement: the record's
// columns and then the registration's read into their records by the table
// objects (the reference of the manager benchmarks).
template <class Record, class Table>
std::function<void(CRecordsetU&)> RecordReader(Table& table, CDynDatabase& facade)
{
    return [&table, &facade](CRecordsetU& rs) {
        Record record;
        s_Registration registration;
        int column = 0;
        table.DB2Row(record, rs, column);
        facade.m_tabRegistration.DB2Row(registration, rs, column);
    };
}

struct ManagerControls {
    QWidget* window = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* find = nullptr;
    CExtGrid* grid = nullptr;
};

// Opens view `viewID` (the manager is the window or a child named
// `objectName`), sized as a user's window; empty controls when it did not open.
inline ManagerControls OpenManager(ModuleTestHost& host, int viewID, const QString& objectName)
{
    ManagerControls c;
    c.window = host.OpenView(viewID);
    if (!c.window)
        return c;
    QWidget* view = c.window->objectName() == objectName ? c.window : c.window->findChild<QWidget*>(objectName);
    if (!view)
        return c;
    c.edit = qobject_cast<QLineEdit*>(zq::win::dlgItem(view, 1706));
    c.find = qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016));
    c.grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10000));
    c.window->resize(1200, 800);
    return c;
}

// A search: what is typed, the rows the list shows, and how far the
// reference reads the statement (0: to its end, as the list does when the
// limit is not reached).
struct SearchCase {
    const char* name;
    QString typed;
    int rows;
    int readLimit;
};

// Each search timed until the whole list is shown, against its reference,
// in turns; one printed line per search. False when a list did not show
// its rows.
[[nodiscard]] inline bool CompareSearches(const ManagerControls& c, CExtDatabase& db, const QString& sql,
                            const std::vector<SearchCase>& cases, const std::function<void(CRecordsetU&)>& read,
                            int rounds)
{
    std::printf("%-34s %10s %12s %8s %6s %10s %14s\n", "search", "list ms", "reference ms", "ratio", "rows",
                "paints ms", "ratio unpainted");
    bool listed = true;
    for (const SearchCase& s : cases) {
        c.edit->setText(s.typed);
        const zq::db::QueryParams params {*zq::db::LikeContainsAsTyped(s.typed, zq::db::LikeColumn::Plain)};
        // The button's signal, as a click sends it, without the button's own
        // pressed and released painting.
        const InTurns r = CompareInTurns(
            *c.grid, [&] { emit c.find->clicked(); }, s.rows,
            [&] { ReadRows(db, sql, params, s.readLimit, read); }, BenchRuns(rounds));
        // The two paints of the window are Qt's raster engine's work at any
        // number of rows: the list's own share is shown without them too.
        std::printf("%-34s %10.1f %12.1f %8.2f %6d %10.1f %14.2f\n", s.name, r.list, r.reference,
                    r.list / r.reference, r.rows, r.paints, (r.list - r.paints) / r.reference);
        if (r.rows != s.rows) {
            std::printf("  (listed %d rows, not %d)\n", r.rows, s.rows);
            listed = false;
        }
    }
    return listed;
}

// Closes the manager and opens it anew, its search text empty.
inline ManagerControls ReopenManager(ModuleTestHost& host, ManagerControls c, int viewID, const QString& objectName)
{
    c.window->close();
    delete c.window;
    c = OpenManager(host, viewID, objectName);
    if (c.edit)
        c.edit->setText(QString());
    return c;
}

// A manager list over many records for ManagerListFigures: how to open the
// manager anew at a gridmax (a manager reads the option when it opens), its
// empty search, the reference (the search's statement read to `limit` rows
// with the list's bindings, nothing listed) and the size of the rows' texts
// (BenchTiming's TextBytes of the same statement).
struct ManagerList {
    const char* name;
    int records;  // rows of the empty search without a limit
    std::function<CExtGrid*(int gridmax)> open;
    std::function<void()> search;
    std::function<void(int limit)> reference;
    std::function<long long()> textBytes;
    // False for a list that shows every record whatever the gridmax (the
    // user list): measured once, at gridmax 100,000.
    bool limited = true;
    // False for a list that stops at gridmax rows (no row more past it).
    bool listsOneMore = true;
};

// The figures of a manager list at gridmax 100,000 and 500: the empty
// search's first page (min/median/max of `runs`), the whole list scrolled to
// its end against the reference over the same rows (medians; list and
// reference in turns) and, at 100,000, the peak memory of the first run
// against the rows' texts, and the second run's (the same search replacing
// the whole list) against the first's, both from the size before the first
// (a replaced list gives its memory back before the new one fills). False
// when the manager did not open or a list stopped short of its rows.
[[nodiscard]] inline bool ManagerListFigures(ModuleTestHost& host, const ManagerList& m, int runs = 3)
{
    runs = BenchRuns(runs);
    bool listed = true;
    std::printf("\n%s, empty search over %d records (first page: search returned, first rows painted)\n", m.name,
                m.records);
    std::fflush(stdout);
    for (const int gridmax : {100000, 500}) {
        if (!m.limited && gridmax != 100000) {
            std::printf("  (the list shows every record whatever the gridmax)\n");
            break;
        }
        const QVariant limit(gridmax);
        host.Services()->SetOption(u"gridmax", &limit);
        CExtGrid* grid = m.open(gridmax);
        if (!grid) {
            std::printf("  the manager did not open\n");
            return false;
        }
        // The window is painted before the measured search, as the user sees
        // it before searching: the image it is painted into is the window's
        // (the same at any number of rows), not the list's.
        QCoreApplication::processEvents();
        grid->viewport()->repaint();
        // Past the limit the list shows one row more, with its message.
        const int rows = m.limited ? std::min(m.records, gridmax + (m.listsOneMore ? 1 : 0)) : m.records;
        std::vector<double> first, whole, reference, paints;
        long long peakMb = -1, firstKb = -1, secondKb = -1;
        const long long beforeKb = PeakMemory::currentKb();
        for (int run = 0; run < runs; ++run) {
            // The first run's peak: no list of this size was held before it.
            const long long heldKb = PeakMemory::currentKb();
            PeakMemory peak;
            const ListTiming t = TimeList(*grid, m.search, rows);
            if (run == 0 && peak.measured()) {
                peakMb = peak.growthMb();
                firstKb = peak.growthKb();
            }
            if (run == 1 && peak.measured())
                secondKb = heldKb - beforeKb + peak.growthKb();
            first.push_back(t.firstPageMs);
            whole.push_back(t.wholeMs);
            paints.push_back(t.paintsMs);
            if (t.rows != rows) {
                std::printf("  (run %d listed %d rows, not %d)\n", run, t.rows, rows);
                listed = false;
            }
            reference.push_back(MedianMs([&] { m.reference(rows); }, 1));
        }
        const Spread f = SpreadOf(first), w = SpreadOf(whole), r = SpreadOf(reference);
        std::printf("  gridmax %6d: first page %7.1f / %7.1f / %7.1f ms (min/median/max of %d)\n", gridmax, f.min,
                    f.median, f.max, runs);
        std::printf("                 scrolled to the end %7.1f ms, plain read %7.1f ms of the same %d rows (medians): "
                    "ratio %.2f\n",
                    w.median, r.median, rows, w.median / r.median);
        const double p = SpreadOf(paints).median;
        std::printf("                 of which the window's two paints %.1f ms: ratio without them %.2f\n", p,
                    (w.median - p) / r.median);
        if (gridmax == 100000) {
            const double textMb = static_cast<double>(m.textBytes()) / 1048576.0;
            std::printf("                 peak memory of the first run %lld MB; the rows' text %.1f MB: ratio %.2f\n",
                        peakMb, textMb, static_cast<double>(peakMb) / textMb);
            if (secondKb >= 0 && firstKb > 0)
                std::printf("                 peak memory of the second run (the list replaced whole) %.1f MB: "
                            "ratio %.2f to the first's\n",
                            static_cast<double>(secondKb) / 1024.0, static_cast<double>(secondKb) / static_cast<double>(firstKb));
        }
        std::fflush(stdout);
    }
    return listed;
}

} // namespace zq::test
