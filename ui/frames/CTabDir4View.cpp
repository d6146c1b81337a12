// CTabDir4View: nodes, lazy expansion, refreshes, settings, commands, drags.
#include "ui/frames/CTabDir4View.h"

#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ClipFormats.h"
#include "ui/CTreeEdit.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/DirNodeReader.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/TypeFilter.h"
#include "ui/grid/DragRecords.h"

#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <unordered_set>

using namespace zq::frames;
using zq::win::UINT;

namespace {

// Shows the records of one table as a tree along one relation, in either direction, and reads
// children when an item is expanded. A record has one node in m_nodes, shared by all items that
// show it, because it can stand under several parents; InsertItem and ItemGoing keep the node's
// item list in step with the tree. Expanding and Refresh gather rows in a ReadState and change
// items only after the read succeeded. Change notices arrive in windowProc and refresh single
// records. Deleting items can free nodes, so nodes are looked up again by rID after such a step.
constexpr std::size_t NodeBuckets = 1000;

QString MimeOf(int format)
{
    return zq::win::ClipFormats::mimeType(format);
}

} // namespace

// What one read of nodes gathers: the children of each parent in the order
// read, the nodes made for records without one, and the records read.
struct CTabDir4View::ReadState {
    // Set by Refresh, so that rows also overwrite the nodes already shown; OnExpanded leaves it
    // off and reads data only for records without a node.
    bool updateExisting = false;
    // A child can be listed twice under one parent when several rows link them; OnExpanded and
    // Reconcile drop the repeats.
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> children;
    std::unordered_map<std::int64_t, std::unique_ptr<s_Dir4Node>> incoming;
    // Keeps a child with several parents from being decoded more than once, and tells Refresh
    // which records still need a read of their own.
    std::unordered_set<std::int64_t> fresh;
};

CTabDir4View::CTabDir4View(QWidget* parent)
    : CDirTreeView(parent)
{
    m_nodes.reserve(NodeBuckets);
    // Qt's own item moving stays off: the tree only starts drags, while the viewport accepts
    // drops, which change links in the database through DropRecords.
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    tree->viewport()->setAcceptDrops(true);
}

CTabDir4View::~CTabDir4View() = default;

void CTabDir4View::SetTree(std::int64_t table, std::int64_t relIndex, int reverse, QWidget* listWnd)
{
    m_table = table;
    m_relIndex = relIndex;
    // Any non-zero value becomes 1, because the code compares with 0 and 1 and passes the value on
    // as the direction of queries.
    m_reverse = reverse ? 1 : 0;
    SetPartner(listWnd);
}

std::unique_ptr<s_Dir4Node> CTabDir4View::CreateNode()
{
    return std::make_unique<s_Dir4Node>();
}

void CTabDir4View::GetItemInfo(const s_Dir4Node& node, s_Dir4ItemInfo& info)
{
    info.text = node.record.REG_ID;
    info.image = node.type.ICON;
}

// ---------------------------------------------------------------- nodes and items

s_Dir4Node* CTabDir4View::Node(std::int64_t rID) const
{
    const auto it = m_nodes.find(rID);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

s_Dir4Node* CTabDir4View::NodeOf(const QTreeWidgetItem* item) const
{
    return item ? Node(tree->GetItemKey(item)) : nullptr;
}

s_Dir4Node& CTabDir4View::EnsureNode(std::int64_t rID)
{
    // The map owns the nodes through pointers, so the returned reference stays valid when the map
    // grows, until the node is erased.
    std::unique_ptr<s_Dir4Node>& slot = m_nodes[rID];
    if (!slot) {
        slot = CreateNode();
        slot->record.ID = rID;
    }
    return *slot;
}

std::vector<std::int64_t> CTabDir4View::Roots() const
{
    std::vector<std::int64_t> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out.push_back(tree->GetItemKey(tree->topLevelItem(i)));
    return out;
}

void CTabDir4View::ClearTree()
{
    // The three item pointers are cleared before the items are deleted, so none is left pointing
    // to a freed item; the nodes, which list the items, go last.
    clickedItem = nullptr;
    markedItem = nullptr;
    dropItem = nullptr;
    tree->DeleteAllItems();
    m_nodes.clear();
}

QTreeWidgetItem* CTabDir4View::InsertItem(QTreeWidgetItem* parent, std::int64_t rID)
{
    // The node must exist before its item. The key is set before SetItemDisplay, which finds the
    // node through it, and the entry in the node's list lets later changes reach this item.
    s_Dir4Node* node = Node(rID);
    if (!node)
        return nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    tree->SetItemKey(item, rID);
    node->items.append(item);
    SetItemDisplay(item);
    return item;
}

void CTabDir4View::SetItemDisplay(QTreeWidgetItem* item)
{
    const s_Dir4Node* node = NodeOf(item);
    if (!node)
        return;
    s_Dir4ItemInfo info;
    GetItemInfo(*node, info);
    // The star marks the default root; a defaultRoot of 0 means that none is set.
    if (defaultRoot != 0 && node->record.ID == defaultRoot)
        info.text += QStringLiteral(" *");
    // An item shows one overlay at most, and overlay1 wins when both are set.
    const int overlay = node->overlay1 ? 1 : (node->overlay2 ? 2 : 0);
    ShowItem(item, info.text, info.image, overlay, node->hasChildren != 0);
}

void CTabDir4View::SetNodeDisplay(s_Dir4Node& node)
{
    for (QTreeWidgetItem* item : node.items)
        SetItemDisplay(item);
}

void CTabDir4View::ItemGoing(QTreeWidgetItem* item)
{
    const std::int64_t rID = tree->GetItemKey(item);
    s_Dir4Node* node = Node(rID);
    if (!node)
        return;
    // expanded counts the open items of the record. An item that goes while open must be taken
    // off, or RefreshDirection0 would read children for a record with no open item.
    if (item->isExpanded() && node->expanded > 0)
        --node->expanded;
    node->items.removeAll(item);
    // The node goes with its last item, except for the record in m_refreshing: RefreshDirection1
    // may delete the last item before it inserts a new one, and still uses the node.
    if (node->items.isEmpty() && rID != m_refreshing)
        m_nodes.erase(rID);
}

// ---------------------------------------------------------------- reading

QString CTabDir4View::TableName() const
{
    CDynDatabase* db = FacadeDatabase();
    const QString name = db ? db->m_tableList.GetTableName(m_table) : QString();
    // A name that fails the check counts as no table: ReadChildren then fails, and Refresh skips
    // its second read.
    return IsPlainName(name) ? name : QString();
}

void CTabDir4View::ReadNodeFromCache(s_Dir4Node& node, std::int64_t rID)
{
    CDynDatabase* db = FacadeDatabase();
    if (!db)
        return;
    // A failed lookup blanks the record but keeps its ID, because OnExpanded and SetItemDisplay
    // identify the record by the node's own ID.
    if (db->rID2RElem(rID, node.record, true) != 1 || node.record.ID == 0) {
        node.record = s_Registration();
        node.record.ID = rID;
    }
    // An unknown type resets the old one, so the item does not keep the icon of a type the record
    // no longer has.
    if (!db->m_tabObjectType.Find(db->m_database, node.record.OID, node.record.OTYPE, &node.type))
        node.type = s_ObjectType();
    FillNode(node);
}

void CTabDir4View::ReadNodeRow(s_Dir4Node& node, CRecordsetU& rs, int column)
{
    ReadColumns(node, rs, column);
    ReadRegistrationColumns(rs, column, node.record);
    node.hasChildren = ReadHasChildColumn(rs, column) ? 1 : 0;
    CDynDatabase* db = FacadeDatabase();
    if (!db || !db->m_tabObjectType.Find(db->m_database, node.record.OID, node.record.OTYPE, &node.type))
        node.type = s_ObjectType();
}

bool CTabDir4View::ReadChildren(const std::vector<std::int64_t>& parents, ReadState& state, const QString& source)
{
    CDynDatabase* db = FacadeDatabase();
    if (!db)
        return false;
    // Having no parents is a success with nothing read, as when Refresh finds no open item;
    // OnExpanded and Refresh stop on false.
    if (parents.empty())
        return true;
    DirNodeQuery query;
    query.relIndex = m_relIndex;
    query.direction = m_reverse;
    query.table = TableName();
    if (query.table.isEmpty()) {
        zq::RootLog().LogSource(source, LogLevel::Error, u"Table %I64i has no table object", m_table);
        return false;
    }
    query.columns = GetColumns(QStringLiteral("t"));
    return ReadDirChildren(db->m_database, query, parents, [&](std::int64_t parent, std::int64_t rID, CRecordsetU& rs, int column) {
        // The link is noted before the checks below, so a record already read under another parent
        // is still listed here. Record 7 under parents 3 and 5 enters both lists, but is decoded
        // once.
        state.children[parent].push_back(rID);
        if (state.fresh.count(rID))
            return;
        s_Dir4Node* node = Node(rID);
        if (node && !state.updateExisting)
            return;  // a shown record keeps its node
        // A new record is read into incoming instead of m_nodes, since a node without items would
        // not be freed by ItemGoing. The caller moves it over just before inserting its item; the
        // rest goes with the ReadState.
        if (!node) {
            std::unique_ptr<s_Dir4Node>& slot = state.incoming[rID];
            if (!slot)
                slot = CreateNode();
            node = slot.get();
        }
        ReadNodeRow(*node, rs, column);
        state.fresh.insert(rID);
    }, source);
}

bool CTabDir4View::HasChild(std::int64_t rID, std::int64_t relIndex, int direction)
{
    CDynDatabase* db = FacadeDatabase();
    return db && zq::frames::HasChild(db->m_database, rID, relIndex, direction);
}

// ---------------------------------------------------------------- expanding

void CTabDir4View::OnExpanded(QTreeWidgetItem* item)
{
    s_Dir4Node* node = NodeOf(item);
    if (!node)
        return;
    const std::int64_t rID = node->record.ID;
    CExtWaitCursor wait;
    const CTreeEdit::Changes changes(*tree);
    ReadState state;
    if (!ReadChildren({rID}, state, QStringLiteral("CTabDir4View::OnExpanded"))) {
        // Refused: the item closes again, its node unchanged.
        const QSignalBlocker quiet(tree);
        // Signals are blocked so that closing the item does not run OnCollapsed, which would lower
        // an expanded count that this expansion has not raised.
        tree->collapseItem(item);
        return;
    }
    // Counted only after the read succeeded, so the count matches the items that really show
    // children.
    ++node->expanded;
    std::unordered_set<std::int64_t> inserted;
    for (const std::int64_t child : state.children[rID]) {
        if (!inserted.insert(child).second)
            continue;
        // A record shown elsewhere keeps its node and data; otherwise the node just read moves
        // into the map, where InsertItem looks for it.
        if (!Node(child))
            m_nodes[child] = std::move(state.incoming[child]);
        InsertItem(item, child);
    }
    tree->SortChildren(item);
}

void CTabDir4View::OnCollapsed(QTreeWidgetItem* item)
{
    if (s_Dir4Node* node = NodeOf(item); node && node->expanded > 0)
        --node->expanded;
    const CTreeEdit::Changes changes(*tree);
    // The child items are deleted and not just hidden, so the next expansion reads them anew.
    DeleteChildren(item);
}

// ---------------------------------------------------------------- refreshing

void CTabDir4View::Reconcile(QTreeWidgetItem* item, const std::vector<std::int64_t>& children, ReadState* state)
{
    // Two passes change only what differs, so items that stay keep their own expansion. With 4, 5,
    // 5 shown and 5, 6 listed, the first pass deletes one 5 and the 4, and the second adds 6.
    const std::unordered_set<std::int64_t> listed(children.begin(), children.end());
    std::unordered_set<std::int64_t> present;
    // Runs backwards because deleting a child shifts those after it, which have been visited, and
    // not those still to come.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        const std::int64_t key = tree->GetItemKey(child);
        if (listed.count(key) == 0 || !present.insert(key).second)
            DeleteItem(child);
    }
    bool inserted = false;
    for (const std::int64_t child : children) {
        if (!present.insert(child).second)
            continue;
        if (!Node(child)) {
            // A node read in this pass is used when there is one. The last test catches an entry
            // that was moved out earlier and whose node has been freed since. In that case, or
            // without a state, RefreshDirection0 makes the node; it has no open items yet, so this
            // does not recurse further.
            if (state && state->incoming.count(child) && state->incoming[child])
                m_nodes[child] = std::move(state->incoming[child]);
            else
                RefreshDirection0(child);
        }
        if (InsertItem(item, child))
            inserted = true;
    }
    if (inserted)
        tree->SortChildren(item);
}

void CTabDir4View::RefreshRecord(std::int64_t rID)
{
    if (rID <= 0)
        return;
    const CTreeEdit::Changes changes(*tree);
    // The two directions differ in what moves: direction 1 places the record itself under its
    // parents, direction 0 brings the children below it in line.
    if (m_reverse == 1)
        RefreshDirection1(rID);
    else
        RefreshDirection0(rID);
}

void CTabDir4View::RefreshDirection0(std::int64_t rID)
{
    CDynDatabase* db = FacadeDatabase();
    if (!db)
        return;
    s_Dir4Node& node = EnsureNode(rID);
    ReadNodeFromCache(node, rID);
    std::vector<std::int64_t> children;
    // With no open item only the expand button depends on the children, so a check for one child
    // replaces reading them all.
    if (node.expanded < 1) {
        node.hasChildren = HasChild(rID, m_relIndex, 0) ? 1 : 0;
    } else {
        CExtIDArray ids;
        try {
            db->m_tabObjectRelation2.FindAddIDs(db->m_database, rID, m_relIndex, ids);
        } catch (const CDBException&) {
            return;  // logged by the find; the items stay as they are
        }
        children.assign(ids.begin(), ids.end());
        node.hasChildren = children.empty() ? 0 : 1;
    }
    // Works on a copy, because Reconcile can insert and delete items of this same record and so
    // change the node's list during the loop.
    const QList<QTreeWidgetItem*> items = node.items;
    for (QTreeWidgetItem* item : items) {
        // Reconciling an item may take others of the same record away.
        s_Dir4Node* alive = Node(rID);
        // The test compares pointers only, so an item that has been deleted is recognised without
        // being touched.
        if (!alive || !alive->items.contains(item))
            continue;
        if (item->isExpanded())
            Reconcile(item, children, nullptr);
        SetItemDisplay(item);
    }
}

void CTabDir4View::RefreshDirection1(std::int64_t rID)
{
    CDynDatabase* db = FacadeDatabase();
    if (!db)
        return;
    s_Dir4Node& node = EnsureNode(rID);
    ReadNodeFromCache(node, rID);
    // The record's parents are the LINK_REG_ID records of its rows.
    CExtIDArray parents;
    try {
        db->m_tabObjectRelation2.FindAddIDs(db->m_database, rID, m_relIndex, parents);
    } catch (const CDBException&) {
        return;  // logged by the find
    }
    // After the loop over the items, left holds the parents under which the record has to be
    // added, while noted gathers those that gain or lose it. If it has one item each under 3 and 4
    // and its parents are now 4 and 5, the item under 3 is deleted, 5 stays in left, and noted
    // becomes 3 and 5, provided 5 has a node.
    std::vector<std::int64_t> left(parents.begin(), parents.end());
    std::vector<std::int64_t> noted;
    // The node outlives its last item while it is being refreshed.
    m_refreshing = rID;
    // Items under a parent that is no longer one go; the others tick their parent off.
    const QList<QTreeWidgetItem*> items = node.items;
    for (QTreeWidgetItem* item : items) {
        QTreeWidgetItem* parentItem = item->parent();
        // Top-level items have no parent to compare with; FollowTopLevel decides about them.
        if (!parentItem)
            continue;
        const std::int64_t parent = tree->GetItemKey(parentItem);
        const auto it = std::find(left.begin(), left.end(), parent);
        if (it != left.end()) {
            left.erase(it);
            continue;
        }
        noted.push_back(parent);
        DeleteItem(item);
    }
    // New parents that are shown: the record goes under each of their expanded items.
    for (const std::int64_t parent : left) {
        s_Dir4Node* p = Node(parent);
        if (!p)
            continue;
        noted.push_back(parent);
        const QList<QTreeWidgetItem*> parentItems = p->items;
        for (QTreeWidgetItem* parentItem : parentItems) {
            // A closed parent item gets no child, since it reads its children when opened. Its
            // parent is noted all the same, so that its expand button is brought up to date.
            if (parentItem->isExpanded()) {
                InsertItem(parentItem, rID);
                tree->SortChildren(parentItem);
            }
        }
    }
    // Reset before the node is judged, so that ItemGoing frees nodes by its normal rule again.
    m_refreshing = 0;
    s_Dir4Node* self = Node(rID);
    // The node stays if an item shows it or it is one of the chosen roots. Otherwise the node that
    // EnsureNode made for a mere change notice would be left without items.
    if (self && (!self->items.isEmpty() || rootRIDs.contains(self->record.REG_ID))) {
        self->hasChildren = HasChild(rID, m_relIndex, 1) ? 1 : 0;
        SetNodeDisplay(*self);
    } else {
        m_nodes.erase(rID);
    }
    // Looked up by rID once more, as the deletions above may have freed a parent's node.
    for (const std::int64_t parent : noted) {
        if (s_Dir4Node* p = Node(parent)) {
            p->hasChildren = HasChild(parent, m_relIndex, 1) ? 1 : 0;
            SetNodeDisplay(*p);
        }
    }
}

void CTabDir4View::Refresh()
{
    CDynDatabase* db = FacadeDatabase();
    if (!db)
        return;
    CExtWaitCursor wait;
    const CTreeEdit::Changes changes(*tree);
    // The records whose items show children: their children, with the data
    // of every child, in one read; the other records (the roots) in another.
    std::vector<std::int64_t> expanded;
    for (const auto& [rID, node] : m_nodes) {
        if (std::any_of(node->items.begin(), node->items.end(), [](QTreeWidgetItem* i) { return i->isExpanded(); }))
            expanded.push_back(rID);
    }
    ReadState state;
    state.updateExisting = true;
    if (!ReadChildren(expanded, state, QStringLiteral("CTabDir4View::Refresh")))
        return;
    std::vector<std::int64_t> rest;
    for (const auto& [rID, node] : m_nodes) {
        if (!state.fresh.count(rID))
            rest.push_back(rID);
    }
    const QString table = TableName();
    // With nothing expanded ReadChildren succeeds before it looks at the table name, so an empty
    // name has to be caught here.
    if (!rest.empty() && !table.isEmpty()) {
        DirNodeQuery query;
        query.relIndex = m_relIndex;
        query.direction = m_reverse;
        query.table = table;
        query.columns = GetColumns(QStringLiteral("t"));
        const bool read = ReadDirRecords(db->m_database, query, rest, [&](std::int64_t, std::int64_t rID, CRecordsetU& rs, int column) {
            if (s_Dir4Node* node = Node(rID)) {
                ReadNodeRow(*node, rs, column);
                state.fresh.insert(rID);
            }
        }, QStringLiteral("CTabDir4View::Refresh"));
        // Returns before any item is inserted, deleted or shown anew.
        if (!read)
            return;
    }
    // Walks the rIDs collected earlier and not m_nodes, because Reconcile adds and erases nodes,
    // which would upset an iteration over the map.
    for (const std::int64_t rID : expanded) {
        s_Dir4Node* node = Node(rID);
        if (!node)
            continue;  // freed while an earlier item was brought in line
        const QList<QTreeWidgetItem*> items = node->items;
        for (QTreeWidgetItem* item : items) {
            s_Dir4Node* alive = Node(rID);
            if (alive && alive->items.contains(item) && item->isExpanded())
                Reconcile(item, state.children[rID], &state);
        }
    }
    // Every item shows its node, in the order of the items: the view finds
    // each changed item next to the one before.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        SetItemDisplay(*it);
}

std::vector<std::int64_t> CTabDir4View::ShownRoots()
{
    // Without chosen roots the top-level records are shown; if they cannot be read, the tree gets
    // no roots.
    if (rootRIDs.isEmpty())
        return TopLevelRecords().value_or(std::vector<std::int64_t> {});
    CDynDatabase* db = FacadeDatabase();
    std::vector<std::int64_t> roots;
    for (const QString& rid : rootRIDs) {
        // A chosen root that no longer resolves to a record is left out of the tree, but stays in
        // rootRIDs.
        if (const std::int64_t rID = db ? db->RID2rID(rid, true) : 0; rID > 0)
            roots.push_back(rID);
    }
    return roots;
}

void CTabDir4View::FollowTopLevel()
{
    // Roots chosen by the user stay fixed, whatever joins or leaves the top level.
    if (!rootRIDs.isEmpty())
        return;
    const std::optional<std::vector<std::int64_t>> read = TopLevelRecords();
    // No value means the read failed and the items stay; an empty list is a valid answer and
    // empties the tree.
    if (!read)
        return;
    const std::vector<std::int64_t>& top = *read;
    const CTreeEdit::Changes changes(*tree);
    const std::unordered_set<std::int64_t> wanted(top.begin(), top.end());
    std::unordered_set<std::int64_t> shown;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const std::int64_t key = tree->GetItemKey(item);
        if (!wanted.count(key) || !shown.insert(key).second)
            DeleteItem(item);
    }
    bool inserted = false;
    for (const std::int64_t rID : top) {
        if (shown.count(rID))
            continue;
        s_Dir4Node& node = EnsureNode(rID);
        ReadNodeFromCache(node, rID);
        // Has to be known before InsertItem, which shows the expand button from it.
        node.hasChildren = HasChild(rID, m_relIndex, m_reverse) ? 1 : 0;
        // InsertItem stands first in the expression: the other way round, the first success would
        // keep all later records from being inserted.
        inserted = InsertItem(nullptr, rID) || inserted;
    }
    if (inserted)
        tree->SortChildren(nullptr);
}

void CTabDir4View::Rebuild()
{
    ClearTree();
    const CTreeEdit::Changes changes(*tree);
    // Painting is held back until the roots have been read and sorted, so their bare first state
    // does not show.
    tree->setUpdatesEnabled(false);
    for (const std::int64_t rID : ShownRoots()) {
        // A root that is named twice gets a single item.
        if (Node(rID))
            continue;
        ReadNodeFromCache(EnsureNode(rID), rID);
        InsertItem(nullptr, rID);
    }
    // The roots' data and expand buttons come with the refresh.
    Refresh();
    tree->SortChildren(nullptr);
    tree->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- settings

QString CTabDir4View::SettingsSection() const
{
    // The fallback gives the settings a section name even when the services are missing or return
    // none.
    QString section;
    if (s_DynServices* s = Services(); s && s->GetViewSection && s->GetViewID)
        s->GetViewSection(&section, s->GetViewID(const_cast<CTabDir4View*>(this)));
    return section.isEmpty() ? QStringLiteral("VIEW-0") : section;
}

void CTabDir4View::LoadSettings()
{
    ReadSettings();
    Rebuild();
}

void CTabDir4View::SaveSettings()
{
    WriteSettings(false, true);
}

void CTabDir4View::OnInitialUpdate()
{
    tree->setRootIsDecorated(true);
    SetupImages();
    LoadSettings();
    if (const s_Dir4Node* node = Node(defaultRoot); node && !node->items.isEmpty())
        tree->setCurrentItem(node->items.front());
    // Registered last, once the tree is filled and the default root selected, so a change notice
    // meets a complete tree.
    RegisterChangeWindow(this);
}

void CTabDir4View::SelectRecord(std::int64_t rID)
{
    const s_Dir4Node* node = Node(rID);
    if (node && !node->items.isEmpty()) {
        tree->setCurrentItem(node->items.front());
        return;
    }
    // Qt keeps the current item apart from the selection, so both are cleared when the record has
    // no item here.
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
}

// ---------------------------------------------------------------- commands

void CTabDir4View::ShowContextMenu(const QPoint& pos)
{
    // Kept while the menu runs, so that opening and deleting act on the item under the pointer and
    // not on the current one. It is null over empty space, where the menu offers only the change
    // of root, and is reset afterwards so later commands use the current item.
    clickedItem = tree->itemAt(pos);
    QMenu menu(this);
    const auto add = [&menu](const QString& text, UINT id) { menu.addAction(text)->setData(id); };
    if (clickedItem) {
        add(QStringLiteral("Open record"), CmdOpen);
        add(QStringLiteral("Delete record"), CmdDelete);
        add(QStringLiteral("Set as default root"), CmdDirDefaultRoot);
    }
    add(QStringLiteral("Change root"), CmdDirChangeRoot);
    if (QAction* chosen = menu.exec(tree->viewport()->mapToGlobal(pos))) {
        const UINT id = chosen->data().toUInt();
        zq::win::traceCommand(id, onCommand(id) ? this : nullptr);
    }
    clickedItem = nullptr;
}

void CTabDir4View::ChangeRoot()
{
    s_DynServices* s = Services();
    CDynDatabase* db = FacadeDatabase();
    if (!s || !s->SelectRecords || !db)
        return;
    // The list goes both ways: it hands the present roots to the selection and comes back with the
    // user's choice.
    ZqIDList rIDs;
    for (const QString& rid : rootRIDs) {
        if (const std::int64_t rID = db->RID2rID(rid, true); rID > 0)
            rIDs.Add(rID);
    }
    CArrayEx<s_TypeFilter> types;
    db->m_tabObjectType.WalkRows(db->m_database, [&](std::int64_t, const s_ObjectType& row) {
        // Only types of this view's own table are offered, as every node is read from that table.
        if (row.OID == m_table) {
            s_TypeFilter type;
            type.table = row.OID;
            type.otype = row.OTYPE;
            types.Add(type);
        }
        return true;
    });
    if (!s->SelectRecords(&rIDs, &types, 1, nullptr, 0))
        return;
    // An empty choice leaves rootRIDs empty, and Rebuild then goes back to the top-level records.
    rootRIDs.clear();
    for (const std::int64_t rID : rIDs) {
        const QString rid = db->rID2RID(rID, true);
        if (!rid.isEmpty())
            rootRIDs.append(rid);
    }
    SaveSettings();
    Rebuild();
}

void CTabDir4View::SetDefaultRoot()
{
    QTreeWidgetItem* root = DefaultRootCandidate();
    if (!root)
        return;
    defaultRoot = tree->GetItemKey(root);
    SaveSettings();
    // Showing all items again moves the star from the former default root to the new one.
    Refresh();
}

void CTabDir4View::DeleteSelected()
{
    // The item the menu was opened on, else the selected one.
    QTreeWidgetItem* item = clickedItem ? clickedItem : tree->currentItem();
    const std::int64_t rID = tree->GetItemKey(item);
    s_DynServices* s = Services();
    if (rID <= 0 || !s || !s->RID_DeleteRel)
        return;
    // Read before the records are deleted, because the notices that follow can remove the item. It
    // is 0 for a top-level item, which has no parent to refresh afterwards.
    const std::int64_t parent = item->parent() ? tree->GetItemKey(item->parent()) : 0;
    ZqIDList rIDs;
    rIDs.Add(rID);
    s->RID_DeleteRel(&rIDs, parent, 1, 1, reinterpret_cast<void*>(&CTabDir4View::RemoveLink), this);
    if (rIDs.IsEmpty())
        return;  // cancelled or refused
    NotifyRecordsChanged(rIDs);
    // The notice names the record; in direction 0 its parent's items lose it here.
    if (m_reverse == 0 && parent != 0 && Node(parent))
        RefreshRecord(parent);
}

void CTabDir4View::RemoveLink(const s_Registration* parent, const s_Registration* record, void* context)
{
    auto* view = static_cast<CTabDir4View*>(context);
    CDynDatabase* db = FacadeDatabase();
    if (!view || !db || !parent || !record)
        return;
    // The direction decides which side owns the link row. For parent 3 and record 7, direction 0
    // looks for the link from 3 to 7, direction 1 for the one from 7 to 3.
    const bool down = view->m_reverse == 0;
    s_ObjectRelation2 link;
    db->m_tabObjectRelation2.Find(db->m_database, down ? parent->ID : record->ID, down ? record->ID : parent->ID,
                                  view->m_relIndex, &link);
    // An ID of 0 means that no such link was found and there is nothing to delete.
    if (link.ID != 0)
        db->m_tabObjectRelation2.Delete(db->m_database, link.ID);
}

void CTabDir4View::OpenRecord()
{
    QTreeWidgetItem* item = clickedItem ? clickedItem : tree->currentItem();
    const std::int64_t rID = tree->GetItemKey(item);
    s_DynServices* s = Services();
    if (rID <= 0 || !s || !s->RID_Open)
        return;
    ZqIDList rIDs;
    rIDs.Add(rID);
    s->RID_Open(&rIDs, rID);
}

bool CTabDir4View::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case CmdDelete:
    case CmdDetails:
        // These two commands need a current item; those below stay enabled without one.
        state.enabled = tree->currentItem() != nullptr;
        return true;
    case CmdRefresh:
    case CmdOpen:
    case CmdShares:
    case CmdTranslations:
    case CmdChangeOwner:
    case CmdSetLanguage:
    case CmdDirReset:
    case CmdDirChangeRoot:
    case CmdDirDefaultRoot:
        state.enabled = true;
        return true;
    default:
        return false;
    }
}

bool CTabDir4View::onCommand(UINT id)
{
    switch (id) {
    case CmdDirReset:
        // The callback lets the partner list, set in SetTree, learn that the selection has
        // changed.
        ClearSelection([this] {
            zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(partner.data()), zq::win::WM_COMMAND_ID,
                             CmdSelectionChanged, 0);
        });
        return true;
    case CmdDirChangeRoot:
        ChangeRoot();
        return true;
    case CmdDirDefaultRoot:
        SetDefaultRoot();
        return true;
    case CmdDelete:
        DeleteSelected();
        return true;
    case CmdOpen:
        OpenRecord();
        return true;
    case CmdRefresh:
        Refresh();
        return true;
    case CmdSaveLayout:
        SaveSettings();
        return false;  // routed on
    default:
        // Other commands are tried on the selected record, and the result tells the caller whether
        // they were taken.
        return RunOnRecord(id, GetSelKey());
    }
}

zq::win::LRESULT CTabDir4View::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    if (msg != zq::win::WM_RECORD_CHANGED || !wParam)
        return CFrameView::windowProc(msg, wParam, lParam);
    const auto* change = reinterpret_cast<const s_RecordChange*>(wParam);
    // The tree holds records of a single table, so changes in other tables are passed over without
    // any read.
    if (change->objectType.OID != m_table)
        return 0;
    const std::int64_t rID = change->registration.ID;
    // Direction 1 places the record under its parents, shown or not yet.
    if (m_reverse == 1 || Node(rID))
        RefreshRecord(rID);
    // A record made, filed or deleted may join or leave the top level.
    FollowTopLevel();
    return 0;
}

// ---------------------------------------------------------------- drags

void CTabDir4View::BeginDrag(QTreeWidgetItem* item)
{
    const std::int64_t rID = tree->GetItemKey(item);
    if (rID <= 0)
        return;
    // A parent of 0 marks a drag from the top level; such a drag has no source link, and
    // DropRecords does not move it.
    const std::int64_t parent = item->parent() ? tree->GetItemKey(item->parent()) : 0;
    std::vector<std::int64_t> rIDs {rID};
    // Relation index and direction go with the drag only from under a parent.
    zq::grid::DragRecords(parent, rIDs, m_table, m_relIndex, m_reverse, 1);
}

bool CTabDir4View::AcceptsDrag(const QMimeData* data) const
{
    return data && data->hasFormat(MimeOf(zq::grid::DragFormatRidInfo()));
}

int CTabDir4View::DragEffect(const QMimeData* data, QTreeWidgetItem* target, Qt::KeyboardModifiers modifiers) const
{
    zq::grid::s_DDRidInfo info {};
    if (!target || !zq::grid::ParseRidInfo(data->data(MimeOf(zq::grid::DragFormatRidInfo())), info))
        return zq::grid::DROPEFFECT_NONE;
    // One record dropped onto its own item.
    const QString single = zq::grid::FixedFieldText(info.singleRID);
    CDynDatabase* db = FacadeDatabase();
    if (!single.isEmpty() && db && db->RID2rID(single, true) == tree->GetItemKey(target))
        return zq::grid::DROPEFFECT_NONE;
    if (info.table != m_table)
        return zq::grid::DROPEFFECT_NONE;
    // A move takes a link away from its source, so it needs Shift and a drag along this tree's own
    // relation and direction. A drag of relation 12 over a tree of relation 15 is a copy even with
    // Shift held.
    if ((modifiers & Qt::ShiftModifier) && info.relation == m_relIndex && info.option == m_reverse)
        return zq::grid::DROPEFFECT_MOVE;
    return zq::grid::DROPEFFECT_COPY;
}

void CTabDir4View::DropRecords(const QMimeData* data, QTreeWidgetItem* target, int effect)
{
    const std::int64_t targetRID = tree->GetItemKey(target);
    s_DynServices* s = Services();
    CDynDatabase* db = FacadeDatabase();
    const QString ridType = MimeOf(zq::grid::DragFormatRid());
    if (targetRID <= 0 || !s || !s->RID_MoveRel || !db || !data->hasFormat(ridType))
        return;
    ZqIDList rIDs;
    for (const QString& rid : zq::grid::ParseRidBlock(data->data(ridType))) {
        // RIDs that no longer resolve are left out; if none remains, the drop does nothing.
        if (const std::int64_t rID = db->RID2rID(rid, true); rID > 0)
            rIDs.Add(rID);
    }
    if (rIDs.IsEmpty())
        return;
    if (effect == zq::grid::DROPEFFECT_COPY) {
        // A copy passes 0 as the source parent, so the records keep the links they have.
        s->RID_MoveRel(&rIDs, 0, targetRID, m_relIndex, m_reverse, 1, 1, 1);
    } else if (effect == zq::grid::DROPEFFECT_MOVE) {
        // Starts zeroed, so if the data cannot be parsed the source text stays empty and the check
        // below ends the drop.
        zq::grid::s_DDRidInfo info {};
        zq::grid::ParseRidInfo(data->data(MimeOf(zq::grid::DragFormatRidInfo())), info);
        const QString sourceRid = zq::grid::FixedFieldText(info.sourceRID);
        const std::int64_t source = sourceRid.isEmpty() ? 0 : db->RID2rID(sourceRid, true);
        if (source <= 0)
            return;  // from a root item: no link to move
        s->RID_MoveRel(&rIDs, source, targetRID, m_relIndex, m_reverse, 0, 1, 1);
    } else {
        return;
    }
    // Reached only after a copy or a move was handed on; the other effects have returned above.
    if (s->NotifyRecordsChanged)
        s->NotifyRecordsChanged(&rIDs, 0);
}
