// Test support for grid tests: an owner window that records the grid's
// messages and answers them as a test wants, and column tables.
#pragma once

#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CExtCombo.h"
#include "ui/grid/CExtGrid.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace zq::test {

// Builds column tables and hosts a CExtGrid in a widget that answers the grid's messages from
// values set beforehand. A test sets the answer fields such as accept or choices, acts on the grid
// and then reads the vectors in which windowProc noted what arrived. Requests and changes are
// stored as copies, so they can still be read after the message has returned.
inline zq::grid::s_GridColumn gridColumn(const QString& title, int domain, int width = 1500, bool editable = false,
                                         int flags = 0, int position = 0)
{
    zq::grid::s_GridColumn c;
    c.SetTitle(title);
    c.domain = domain;
    c.width = width;
    c.editable = editable ? 1 : 0;
    c.flags = flags;
    c.position = position;
    c.headerAlignment = 1;
    c.alignment = 1;
    return c;
}

// A column table ended by an entry with an empty title.
inline std::vector<zq::grid::s_GridColumn> columnTable(std::vector<zq::grid::s_GridColumn> cols)
{
    // cols is passed by value, so the caller's vector stays without the end mark. Two columns in
    // give three entries out.
    cols.push_back(zq::grid::s_GridColumn{});
    return cols;
}

// Creates the application before any widget base is constructed.
struct ApplicationFirst {
    ApplicationFirst() { ensureApplication(); }
};

// Bases are built in the order listed. ApplicationFirst must stay ahead of QWidget, which needs an
// existing QApplication.
class GridOwner : private ApplicationFirst, public QWidget, public zq::win::MsgTarget {
public:
    GridOwner()
    {
        resize(900, 500);
        grid = new CExtGrid(this);
        grid->setGeometry(0, 0, 900, 500);
    }

    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM w, zq::win::LPARAM l) override
    {
        using namespace zq::win;
        switch (msg) {
        case WM_GRID_GETTEXT: {
            auto* req = reinterpret_cast<zq::grid::s_GridCellRequest*>(w);
            *reinterpret_cast<QString*>(l) = QStringLiteral("T:%1").arg(req->value);
            return 1;
        }
        case WM_GRID_FILLCHOICES: {
            auto* combo = reinterpret_cast<CExtCombo*>(l);
            // The request is copied before any choice is added. The choices go into the combo even
            // when refuseFill makes the answer 1.
            fillRequests.push_back(*reinterpret_cast<zq::grid::s_GridCellRequest*>(w));
            for (const auto& [text, key] : choices)
                combo->AddItem(text, key);
            return refuseFill ? 1 : 0;
        }
        case WM_GRID_CELLCHANGED: {
            auto* change = reinterpret_cast<zq::grid::s_GridCellChange*>(w);
            changes.push_back(*change);
            // The callback gets the grid's own struct by reference and may alter it. The copy in
            // changes shows the values from before the callback.
            if (onChange)
                onChange(*change);
            return accept;
        }
        case WM_GRID_ROWCHANGE: {
            auto* change = reinterpret_cast<zq::grid::s_GridRowChange*>(w);
            rowChanges.push_back(*change);
            // The veto counts in phase 0 alone. Other phases are recorded too but answered with 0.
            return change->phase == 0 ? vetoRowChange : 0;
        }
        case WM_GRID_BEGINDRAG:
            dragStarts.push_back(int(l));
            curRowAtDrag = grid->GetCurRow();
            return 0;
        case WM_COMMAND_ID:
            commands.push_back(int(w));
            return 1;
        default:
            return 0;
        }
    }

    CExtGrid* grid = nullptr;
    int accept = 1;
    int vetoRowChange = 0;
    bool refuseFill = false;
    std::vector<std::pair<QString, std::int64_t>> choices;
    std::function<void(zq::grid::s_GridCellChange&)> onChange;
    std::vector<zq::grid::s_GridCellChange> changes;
    std::vector<zq::grid::s_GridRowChange> rowChanges;
    std::vector<zq::grid::s_GridCellRequest> fillRequests;
    std::vector<int> dragStarts;
    std::vector<int> commands;
    // Stays -2 until a drag start has been received.
    int curRowAtDrag = -2;
};

} // namespace zq::test
