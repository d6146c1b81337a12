// What the manager search benchmarks share (a manager with a search edit
// 1706, Find 11016 and grid 10000 on the module test host): opening the
// manager, its searches against their reference (the same statement with the
// same bound pattern read with the list's bindings, nothing listed; list and
// reference in turns, medians) and the first page of the empty search at
// gridmax 100,000. Header-only; prints figures, never asserts.
#pragma once

#include "tests/support/BenchTiming.h"
#include "tests/support/ListTiming.h"
#include "tests/support/ModuleTestHost.h"

#include "core/db/CRecordsetU.h"
#include "core/db/LikeAsTyped.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <functional>
#include <vector>

namespace zq::test {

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
// in turns; one printed line per search.
inline void CompareSearches(const ManagerControls& c, CExtDatabase& db, const QString& sql,
                            const std::vector<SearchCase>& cases, const std::function<void(CRecordsetU&)>& read,
                            int rounds)
{
    std::printf("%-34s %10s %12s %8s %6s\n", "search", "list ms", "reference ms", "ratio", "rows");
    for (const SearchCase& s : cases) {
        c.edit->setText(s.typed);
        const zq::db::QueryParams params {*zq::db::LikeContainsAsTyped(s.typed, zq::db::LikeColumn::Plain)};
        // The button's signal, as a click sends it, without the button's own
        // pressed and released painting.
        const InTurns r = CompareInTurns(
            *c.grid, [&] { emit c.find->clicked(); }, s.rows,
            [&] { ReadRows(db, sql, params, s.readLimit, read); }, rounds);
        std::printf("%-34s %10.1f %12.1f %8.2f %6d\n", s.name, r.list, r.reference, r.list / r.reference, r.rows);
    }
}

// The first page of the empty search over `rows` records at gridmax 100,000
// (the manager opened anew: it reads the option when it opens), the list
// read to its end between the runs. Returns the manager as it is now.
inline ManagerControls PrintEmptySearchFirstPage(ModuleTestHost& host, ManagerControls c, int viewID,
                                                 const QString& objectName, int rows)
{
    const QVariant all(100000);
    host.Services()->SetOption(u"gridmax", &all);
    c.window->close();
    delete c.window;
    c = OpenManager(host, viewID, objectName);
    if (!c.grid) {
        std::printf("the manager did not open again\n");
        return c;
    }
    c.edit->setText(QString());
    const FirstPages f = FirstPagesOf(*c.grid, [&] { emit c.find->clicked(); }, rows);
    std::printf("empty search at gridmax 100,000: first page %.1f / %.1f / %.1f ms (min/median/max of 3), %d rows listed\n",
                f.ms.min, f.ms.median, f.ms.max, f.rows);
    return c;
}

} // namespace zq::test
