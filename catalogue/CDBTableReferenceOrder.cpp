// The table reference order: a stable topological sort of ATABLE over the
// export pairs, and sorting of table lists by it.
#include "catalogue/CDBTableReferenceOrder.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabAUser.h"
#include "catalogue/CDAOTabExportPair.h"
#include "core/CResourceException.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CSortedTextList.h"
#include "core/FormatString.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"

#include <algorithm>
#include <vector>

namespace {

// Works out an order in which each table comes after the tables it refers to, and sorts lists of
// table IDs by it. Init makes one node per ATABLE row, hangs the targets of the export pairs on
// the nodes, then repeatedly moves a node without open targets into the array this class inherits.
// Sort only reads that array, so Init must have succeeded first.
struct s_TableRef {
    std::int64_t id = 0;
    CExtIDArray refs; // tables this one refers to that are not placed yet
};

template <class T>
T& TableAs(CDAODynamicTableList& tables, std::int64_t id)
{
    // A null result means the object registered under this ID has another type or is absent; both
    // end in the same exception.
    auto* t = tables.Get<T>(id);
    if (!t)
        throw CResourceException(FormatString(u"Database table with ID %I64i is not of the expected kind", id));
    return *t;
}

int FindNode(const std::vector<s_TableRef>& nodes, std::int64_t id)
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == id)
            return static_cast<int>(i);
    return -1;
}

} // namespace

int CDBTableReferenceOrder::Init(CExtDatabase& db, CDAODynamicTableList& tables)
{
    auto& atable = TableAs<CDAOTabATable>(tables, daoATABLE);
    auto& pairs = TableAs<CDAOTabExportPair>(tables, daoEXPORT_PAIR);
    const std::int64_t registrationID = tables.GetBase(daoREGISTRATION)->GetTableID();

    auto display = [&](std::int64_t id) { return atable.GetDisplayValue(db, id, 0, 0).GetText(); };

    std::vector<s_TableRef> nodes;
    CExtIDArray ids;
    atable.GetIDs(db, ids);
    for (const std::int64_t id : ids)
        nodes.push_back({atable.Get(db, id).ID, {}});

    pairs.GetIDs(db, ids);
    for (const std::int64_t id : ids) {
        const s_ExportPair pair = pairs.Get(db, id);
        // Pairs skipped here get no further checks. A table pointing to itself would wait for
        // itself forever, and references out of the registration table are ignored, while those
        // into it still count.
        if (pair.ATABLE0 == pair.ATABLE1 || pair.ATABLE0 == registrationID)
            continue;
        const int from = FindNode(nodes, pair.ATABLE0);
        if (from < 0) {
            AppMessageBox(FormatString(u"CDBTableReferenceOrder::Init: export pair %I64i starts at table %s, this table "
                                       u"was not found in the table list %s",
                                       pair.ID, display(pair.ATABLE0), atable.GetTableName()),
                          MB_OK);
            return -1;
        }
        // The target must be a node too: a reference to an unknown table would never be removed
        // below and would look like a cycle.
        if (FindNode(nodes, pair.ATABLE1) < 0) {
            AppMessageBox(FormatString(u"CDBTableReferenceOrder::Init: export pair %I64i points to a table %s, this "
                                       u"table was not found in te table list %s",
                                       pair.ID, display(pair.ATABLE1), atable.GetTableName()),
                          MB_OK);
            return -1;
        }
        if (pair.TYPE != 'D' && pair.TYPE != 'E' && pair.TYPE != 'U' && pair.TYPE != 'R') {
            AppMessageBox(FormatString(u"CDBTableReferenceOrder::Init: unknown export pair type, EXPORT_PAIR.ID = "
                                       u"%I64i, TYPE = %i",
                                       pair.ID, pair.TYPE),
                          MB_OK);
            return -1;
        }
        // Several pairs may join the same two tables; the target is noted once.
        nodes[static_cast<std::size_t>(from)].refs.AddUnique(pair.ATABLE1);
    }

    // A bad pair returns before this point and leaves the earlier order in place.
    RemoveAll();
    while (!nodes.empty()) {
        // The search restarts at the front each round, so among ready tables the first in ATABLE's
        // list wins. With tables 1, 2, 3 and a pair 1 to 3, the result is 2, 3, 1.
        const auto ready = std::find_if(nodes.begin(), nodes.end(), [](const s_TableRef& n) { return n.refs.empty(); });
        if (ready == nodes.end()) {
            AppMessageBox(QStringLiteral("CDBTableReferenceOrder::Init: dead-lock in the referenced tables. Dump "
                                         "follows in console"),
                          MB_OK);
            // The dump shows all unplaced tables, including those that merely wait for a member of
            // the cycle.
            for (const auto& n : nodes) {
                CSortedTextList names;
                for (const std::int64_t ref : n.refs)
                    names.Add(ref, display(ref));
                zq::RootLog().Log(LogLevel::Info, u"Table reference: %s -> %s", display(n.id), names.Join(QStringLiteral(", ")).GetText());
            }
            return -1;
        }
        // The ID is copied first because erase invalidates the iterator.
        const std::int64_t placed = ready->id;
        nodes.erase(ready);
        for (auto& n : nodes)
            n.refs.Remove(placed);
        Add(placed);
    }
    return 0;
}

bool CDBTableReferenceOrder::Sort(CArrayEx<std::int64_t, std::int64_t>& list) const
{
    // One slot per position in the order, with 0 meaning empty. For the order 2, 3, 1 the list 1,
    // 2, 1 fills the slots 2, 0, 1 and becomes 2, 1; the size fell from 3 to 2, so the result is
    // false.
    std::vector<std::int64_t> placed(size(), 0);
    for (const std::int64_t id : list) {
        const auto it = std::find(begin(), end(), id);
        if (it == end()) {
            CDBException e(-1);
            e.m_strError = FormatString(u"Sorting tables by reference failed on table: %I64i", id);
            throw e;
        }
        placed[static_cast<std::size_t>(it - begin())] = id;
    }
    const std::size_t before = list.size();
    // The list is cleared only after every ID was found, so a throw leaves it unchanged.
    list.clear();
    for (const std::int64_t id : placed)
        if (id != 0)
            list.push_back(id);
    return list.size() == before;
}
