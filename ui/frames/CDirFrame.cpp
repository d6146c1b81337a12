// CDirFrame and CTabDir3View: roots from the layout file, items built from
// the record links read for many items at once, lazy expansion, change
// notices, context menu commands.
#include "ui/frames/CDirFrame.h"

#include "catalogue/RowReader.h"
#include "catalogue/TableIds.h"
#include "core/CIniFile.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "ui/CTreeEdit.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/DirNodeReader.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/RecordChange.h"

#include <QMenu>

#include <set>

using namespace zq::frames;
using zq::win::UINT;

namespace {

constexpr int DirTitleLength = 64;

// The next item after the item's subtree, depth first; null at the end.
QTreeWidgetItem* NextOutside(QTreeWidgetItem* item)
{
    // Climbs until a level has a following sibling. With A holding A1 and A2, and B after A, the
    // successor of A1 is A2, that of A2 is B, and B has none.
    for (QTreeWidgetItem* i = item; i; i = i->parent()) {
        QTreeWidgetItem* parent = i->parent();
        QTreeWidget* tree = i->treeWidget();
        const int index = parent ? parent->indexOfChild(i) : tree->indexOfTopLevelItem(i);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
    }
    return nullptr;
}

// Marks of a record: a flagged COMMON entry of kind 1 linked to it with index
// 4 gives overlay 1, one of kind 2 overlay 2 (overlay 1 wins).
QString OverlayColumn(int dbType)
{
    // Only the bit test depends on the database: SQL Anywhere gets the & operator, any other type
    // BIN_AND.
    const QString flagged = dbType == CExtDatabase::SqlAnywhere ? QStringLiteral("(c.SET0 & 1) = 1")
                                                                : QStringLiteral("BIN_AND(c.SET0, 1) = 1");
    // MAX has to let kind 1 win, so kind 1 yields 2 and kind 2 yields 1; ReadFacts turns these
    // back into overlay numbers. The enclosing query must name the REGISTRATION row r.
    return QStringLiteral("(SELECT MAX(CASE WHEN m.OTYPE = 1 THEN 2 WHEN m.OTYPE = 2 THEN 1 ELSE 0 END) "
                          "FROM OBJECT_RELATION2 mk, REGISTRATION m, COMMON c WHERE mk.LINK_REG_ID = r.ID "
                          "AND mk.REL_INDEX = 4 AND m.ID = mk.REG_ID AND c.REG_ID = m.ID AND %1)").arg(flagged);
}

// The icon of the record's object type.
QString IconColumn()
{
    // MAX keeps the subselect to a single value even when several OBJECT_TYPE rows match.
    return QStringLiteral("(SELECT MAX(ot.ICON) FROM OBJECT_TYPE ot WHERE ot.OID = r.OID AND ot.OTYPE = r.OTYPE)");
}

} // namespace

// ---------------------------------------------------------------- frame

CDirFrame::CDirFrame(int id, QWidget* parent)
    : CDir4Frame(parent)
{
    SetViewID(id);
}

bool CDirFrame::OnCreateClient()
{
    // A frame constructed with ID 0 takes the ID of the nearest ancestor that carries a zqViewID
    // property. If none does, the ID stays 0 and the creation fails below.
    if (ViewID() == 0) {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (w->property("zqViewID").isValid()) {
                SetViewID(w->property("zqViewID").toInt());
                break;
            }
        }
    }
    const s_DynView* view = ViewID() ? FindViewInfo(ViewID()) : nullptr;
    if (!view || !view->viewClass)
        return false;
    const QMetaObject* cls = view->viewClass;
    // The pane makers have to be set before the base method runs, because that one creates both
    // panes. The list's class comes from the view's entry, while the tree is a CTabDir3View for
    // every view.
    Splitter()->SetPanes([](QWidget* parent) -> QWidget* { return new CTabDir3View(parent); },
                         [cls](QWidget* parent) { return NewViewWidget(cls, parent); }, false, false);
    return CDir4Frame::OnCreateClient();
}

CTabDir3View* CDirFrame::Tree() const
{
    return qobject_cast<CTabDir3View*>(TreePane());
}

// ---------------------------------------------------------------- tree

CTabDir3View* CTabDir3View::FromWindow(QWidget* window)
{
    // Upwards first: the window may be the tree, lie inside it, or sit elsewhere in the directory
    // frame, such as in the list pane.
    for (QWidget* w = window; w; w = w->parentWidget()) {
        if (auto* tree = qobject_cast<CTabDir3View*>(w))
            return tree;
        if (auto* frame = qobject_cast<CDirFrame*>(w))
            return frame->Tree();
    }
    // A window that holds a directory frame (the split frame around it).
    if (window) {
        if (auto* frame = window->findChild<CDirFrame*>())
            return frame->Tree();
    }
    return nullptr;
}

CTabDir3View::CTabDir3View(QWidget* parent)
    : CDirTreeView(parent)
{
}

int CTabDir3View::ViewIDOfFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CDirFrame*>(w))
            return frame->ViewID();
    }
    return 0;
}

// Each view has a section of its own: a frame with view ID 12 uses VIEW-12, a tree outside a
// CDirFrame VIEW-0.
QString CTabDir3View::SettingsSection() const
{
    return QStringLiteral("VIEW-%1").arg(ViewIDOfFrame());
}

void CTabDir3View::OnInitialUpdate()
{
    SetupImages();
    LoadLayout();
    RegisterChangeWindow(this);
}

int CTabDir3View::Setup(std::int64_t tableID, const QList<int>& tableList, std::int64_t relation, bool linkTo,
                        QObject* partnerWindow)
{
    // The fields are set before RefreshAll, whose queries use relIndex and childrenLinkTo.
    // windowProc later compares `table` with the object type of each change.
    table = tableID;
    tables = tableList;
    relIndex = relation;
    childrenLinkTo = linkTo;
    SetPartner(partnerWindow);
    RefreshAll();
    return 1;
}

void CTabDir3View::LoadLayout()
{
    // The settings come before the roots: InsertRoots works from rootRIDs, and its refresh marks
    // the item whose key equals defaultRoot.
    ReadSettings();
    InsertRoots();
    if (defaultRoot <= 0)
        return;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->GetItemKey(tree->topLevelItem(i)) == defaultRoot) {
            tree->setCurrentItem(tree->topLevelItem(i));
            break;
        }
    }
}

void CTabDir3View::SaveLayout()
{
    WriteSettings(true, false);
}

// The items are first inserted with nothing but their keys, so that RefreshAll can read the facts
// of all roots together. Root names that give no positive rID are skipped, which without frame
// data means all of them.
void CTabDir3View::InsertRoots()
{
    IFrameData* data = FrameData();
    const CTreeEdit::Changes changes(*tree);
    tree->setUpdatesEnabled(false);
    for (const QString& rid : rootRIDs) {
        const std::int64_t rID = data ? data->RID2rID(rid) : 0;
        if (rID <= 0)
            continue;
        auto* item = new QTreeWidgetItem(tree);
        tree->SetItemKey(item, rID);
    }
    RefreshAll();
    // Sorting waits for the refresh, since the items have no text before it.
    tree->SortChildren(nullptr);
    tree->setUpdatesEnabled(true);
}

namespace {

// The facts' columns after the REGISTRATION row: HASCHILD, the overlay mark, the icon.
template <class Facts>
void ReadFacts(CRecordsetU& rs, int column, Facts& f)
{
    // The reads must follow the column order of the query: the REGISTRATION row, HASCHILD, then
    // the two entries of query.extra, overlay before icon. A new extra column has to be added in
    // both places.
    ReadRegistrationColumns(rs, column, f.row);
    f.hasChildren = ReadHasChildColumn(rs, column);
    const auto mark = zq::catalogue::ReadNumber(rs, column);
    // Undoes the ranking of OverlayColumn: 2 becomes overlay 1, 1 becomes overlay 2, anything else
    // none.
    f.overlay = mark == 2 ? 1 : (mark == 1 ? 2 : 0);
    f.icon = static_cast<int>(zq::catalogue::ReadNumber(rs, column));
}

} // namespace

// False means that nothing is known about the records, and callers then leave the tree alone. True
// with an rID absent from `out` means that no row came back for it, and callers remove its item. A
// missing database fails even for an empty list.
bool CTabDir3View::ReadRecords(const std::vector<std::int64_t>& rIDs, FactsMap& out)
{
    IFrameData* data = FrameData();
    CExtDatabase* db = data ? data->Database() : nullptr;
    if (!db)
        return false;
    if (rIDs.empty())
        return true;
    DirNodeQuery query;
    query.relIndex = relIndex;
    query.direction = childrenLinkTo ? 1 : 0;
    query.extra = {OverlayColumn(db->GetDbType()), IconColumn()};
    return ReadDirRecords(*db, query, rIDs, [&](std::int64_t key, std::int64_t, CRecordsetU& rs, int column) {
        ReadFacts(rs, column, out[key]);
    }, QStringLiteral("CTabDir3View::ReadRecords"));
}

// On success `out` has an entry for each parent asked for, so BuildNode may use at() and an empty
// map reliably means no children. Only a parent that was not asked for has no entry.
bool CTabDir3View::ReadChildren(const std::vector<std::int64_t>& parents,
                                std::unordered_map<std::int64_t, FactsMap>& out)
{
    IFrameData* data = FrameData();
    CExtDatabase* db = data ? data->Database() : nullptr;
    if (!db)
        return false;
    // Parents without children have an empty list, not none.
    for (const std::int64_t parent : parents)
        out[parent];
    if (parents.empty())
        return true;
    DirNodeQuery query;
    query.relIndex = relIndex;
    query.direction = childrenLinkTo ? 1 : 0;
    query.extra = {OverlayColumn(db->GetDbType()), IconColumn()};
    return ReadDirChildren(*db, query, parents, [&](std::int64_t parent, std::int64_t, CRecordsetU& rs, int column) {
        Facts f;
        ReadFacts(rs, column, f);
        // Keyed by the child's ID, so a child returned twice under one parent is kept once.
        out[parent][f.row.ID] = f;
    }, QStringLiteral("CTabDir3View::ReadChildren"));
}

// Without `children` only the item's own text, icon, overlay and child indicator change. With them
// its child items are also matched to the list: those no longer listed go, new ones are added and
// the rest stay with their subtrees. Rows with bit 0 of TYPE set get no item.
void CTabDir3View::Apply(QTreeWidgetItem* item, const Facts& facts, const FactsMap* children, bool expand)
{
    IFrameData* data = FrameData();
    const std::int64_t rID = tree->GetItemKey(item);
    QString text = GetRecordStateChar(facts.row) + QLatin1Char(' ')
                   + (data ? data->Title(rID, ActualLanguage(), DirTitleLength) : facts.row.REG_ID);
    if (!item->parent() && rID == defaultRoot)
        text += QStringLiteral(" *");
    ShowItem(item, text, facts.icon, facts.overlay, children ? !children->empty() : facts.hasChildren);
    if (!children)
        return;
    // Taken before the deletions, so that an open item whose old children all go still receives
    // its new ones.
    const bool hadChildren = item->childCount() > 0;
    std::set<std::int64_t> shown;
    // Backwards, because a deletion shifts the indexes after it. Of two items with the same key
    // the later one stays, since the second insert into `shown` fails; `shown` ends up holding the
    // children that keep their items.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        const std::int64_t key = tree->GetItemKey(child);
        const auto listed = children->find(key);
        if (listed == children->end() || (listed->second.row.TYPE & 1) || !shown.insert(key).second)
            DeleteItem(child);
    }
    // An item that had no children and is not being expanded stays unfilled; its children are read
    // when the user opens it.
    if (!hadChildren && !expand)
        return;
    for (const auto& [child, childFacts] : *children) {
        if (shown.count(child) != 0 || (childFacts.row.TYPE & 1))
            continue;
        auto* childItem = new QTreeWidgetItem(item);
        tree->SetItemKey(childItem, child);
        // New children get no list of their own, so the recursion ends after one level.
        Apply(childItem, childFacts, nullptr, false);
    }
    tree->SortChildren(item);
}

// Refreshes one item from the database. False means the item has been deleted and must not be
// touched again; true also covers a failed read, which leaves it unchanged.
bool CTabDir3View::BuildNode(QTreeWidgetItem* item, bool expand)
{
    const std::int64_t rID = tree->GetItemKey(item);
    FactsMap records;
    if (!ReadRecords({rID}, records))
        return true;  // not read: the item stays as it is
    const auto it = records.find(rID);
    if (it == records.end() || (it->second.row.TYPE & 1)) {
        DeleteItem(item);
        return false;
    }
    std::unordered_map<std::int64_t, FactsMap> children;
    // Children are read only for an item that shows some or is being expanded. If that read fails,
    // Apply gets no list and leaves the child items as they are.
    const bool listed = (item->childCount() > 0 || expand) && ReadChildren({rID}, children);
    Apply(item, it->second, listed ? &children.at(rID) : nullptr, expand);
    return true;
}

void CTabDir3View::RefreshAll()
{
    CExtWaitCursor wait;
    const CTreeEdit::Changes changes(*tree);
    // Two reads for the whole tree: the root records, and the children of
    // every item that shows children (the records of all other items).
    std::vector<std::int64_t> roots;
    std::vector<std::int64_t> parents;
    std::set<std::int64_t> seen;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const std::int64_t key = tree->GetItemKey(*it);
        if (!(*it)->parent())
            roots.push_back(key);
        // A record can appear at several places in the tree; its children are read once for all of
        // them.
        if ((*it)->childCount() > 0 && seen.insert(key).second)
            parents.push_back(key);
    }
    FactsMap rootFacts;
    std::unordered_map<std::int64_t, FactsMap> childFacts;
    // Both reads come before the first change, so a failure cannot leave the tree half refreshed.
    if (!ReadRecords(roots, rootFacts) || !ReadChildren(parents, childFacts))
        return;  // not read: the tree stays as it is
    QTreeWidgetItem* item = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
    while (item) {
        // The successor outside the item's subtree is taken before the item
        // may be deleted; its children are visited only while it lives.
        QTreeWidgetItem* outside = NextOutside(item);
        // An item's facts come from its parent's child list, or from the root records at the top
        // level. An item missing there is no longer linked at this place, even if its record still
        // exists.
        const FactsMap* siblings = &rootFacts;
        if (item->parent()) {
            const auto p = childFacts.find(tree->GetItemKey(item->parent()));
            siblings = p == childFacts.end() ? nullptr : &p->second;
        }
        // The empty iterator stands in only when there is no list; the test of `siblings` comes
        // first below, so it is never compared.
        const auto f = siblings ? siblings->find(tree->GetItemKey(item)) : FactsMap::const_iterator();
        if (!siblings || f == siblings->end() || (f->second.row.TYPE & 1)) {
            DeleteItem(item);
            item = outside;
            continue;
        }
        const auto children = childFacts.find(tree->GetItemKey(item));
        const bool listed = item->childCount() > 0 && children != childFacts.end();
        Apply(item, f->second, listed ? &children->second : nullptr, false);
        // Children are taken after Apply has removed, added and sorted them, so new ones are
        // visited too. Apply changes nothing outside the item's subtree, which keeps `outside`
        // valid.
        item = item->childCount() > 0 ? item->child(0) : outside;
    }
}

// Returns the numeric item keys in display order, not the names that rootRIDs holds.
QList<std::int64_t> CTabDir3View::RootRIDs() const
{
    QList<std::int64_t> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out.append(tree->GetItemKey(tree->topLevelItem(i)));
    return out;
}

void CTabDir3View::OnExpanded(QTreeWidgetItem* item)
{
    CExtWaitCursor wait;
    const CTreeEdit::Changes changes(*tree);
    // Read anew at each expansion, so the children shown are those the database has now.
    BuildNode(item, true);
}

void CTabDir3View::OnCollapsed(QTreeWidgetItem* item)
{
    CExtWaitCursor wait;
    const CTreeEdit::Changes changes(*tree);
    // The children are dropped so that the next expansion reads them again. BuildNode then finds
    // no child items, reads just the record and sets the child indicator from its HASCHILD column;
    // it also deletes the item if the record is gone.
    deleting = true;
    DeleteChildren(item);
    PostSelectionChanged();
    deleting = false;
    BuildNode(item, false);
}

zq::win::LRESULT CTabDir3View::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    if (msg != zq::win::WM_RECORD_CHANGED || !wParam)
        return CFrameView::windowProc(msg, wParam, lParam);
    const auto* change = reinterpret_cast<const s_RecordChange*>(wParam);
    if (change->objectType.OID != table && change->objectType.OID != daoCOMMON)
        return 0;
    const std::int64_t rID = change->registration.ID;
    QList<QTreeWidgetItem*> items;
    // A record without an item here costs no database read. A new child therefore does not appear
    // through its own notice, but when its parent is next rebuilt or expanded.
    if (tree->FindAllItems(rID, items) == 0)
        return 0;
    const CTreeEdit::Changes changes(*tree);
    // Parents first; then the record's items found anew, since a parent's
    // rebuild may have removed some of them.
    std::set<std::int64_t> parents;
    // Keys are collected rather than item pointers, since rebuilding one parent can delete items
    // of another.
    for (QTreeWidgetItem* item : items) {
        if (item->parent())
            parents.insert(tree->GetItemKey(item->parent()));
    }
    for (const std::int64_t parent : parents) {
        QList<QTreeWidgetItem*> parentItems;
        tree->FindAllItems(parent, parentItems);
        for (QTreeWidgetItem* p : parentItems) {
            QList<QTreeWidgetItem*> still;
            // An earlier rebuild may have deleted `p`, so the pointer is only compared with the
            // items now in the tree and used when it is still among them.
            tree->FindAllItems(parent, still);
            if (still.contains(p))
                BuildNode(p, false);
        }
    }
    items.clear();
    tree->FindAllItems(rID, items);
    for (QTreeWidgetItem* item : items) {
        QList<QTreeWidgetItem*> still;
        tree->FindAllItems(rID, still);
        if (still.contains(item))
            BuildNode(item, false);
    }
    return 0;
}

void CTabDir3View::ShowContextMenu(const QPoint& pos)
{
    // Remembered for the commands, which are to act on the item under the mouse and not on the
    // selected one. Null over empty space, where the menu offers no record to open.
    clickedItem = tree->itemAt(pos);
    QMenu menu(this);
    if (clickedItem)
        menu.addAction(QStringLiteral("Open record"), this, [this] { onCommand(CmdDirOpen); });
    menu.addAction(QStringLiteral("Reload active directory"), this, [this] { onCommand(CmdDirReload); });
    menu.addAction(QStringLiteral("Change root"), this, [this] { onCommand(CmdDirChangeRoot); });
    menu.addAction(QStringLiteral("Set default root"), this, [this] { onCommand(CmdDirDefaultRoot); });
    menu.exec(tree->viewport()->mapToGlobal(pos));
}

void CTabDir3View::SetDefaultRoot()
{
    QTreeWidgetItem* root = DefaultRootCandidate();
    if (!root)
        return;
    // The former default is kept because its item must be redrawn as well: changing from 5 to 9
    // takes the star off root 5 and puts it on root 9.
    const std::int64_t old = defaultRoot;
    defaultRoot = tree->GetItemKey(root);
    s_Registration row;
    IFrameData* data = FrameData();
    // The settings get the REG_ID text, not the number. If the record cannot be read, the new
    // default holds in this tree but is not written.
    if (data && data->GetRegistration(defaultRoot, row)) {
        CIniFile ini(GuiPath());
        ini.WriteString(QStringLiteral("DEFROOT"), row.REG_ID, SettingsSection());
    }
    // Backwards, since BuildNode deletes a root whose record is gone. defaultRoot must already
    // hold the new key, because Apply sets the star by comparing with it.
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const std::int64_t key = tree->GetItemKey(item);
        if (key == old || key == defaultRoot)
            BuildNode(item, false);
    }
}

bool CTabDir3View::onCommandState(UINT id, zq::win::CmdState& state)
{
    // Other commands are left to whoever asks next. The context menu does not depend on this
    // answer, as its actions call onCommand directly.
    if (!IsRecordCommand(id) && id != CmdRefresh && id != CmdDirReload)
        return false;
    state.enabled = true;
    return true;
}

bool CTabDir3View::onCommand(UINT id)
{
    switch (id) {
    case CmdRefresh:
    case CmdDirReload:
        RefreshAll();
        return true;
    case CmdSaveLayout:
        SaveLayout();
        return false;  // routed on
    case CmdDirOpen:
        // The record commands work on the selection, so the clicked item is made current before
        // the command is passed on as CmdOpen, which ends in RunOnRecord below.
        if (clickedItem)
            tree->setCurrentItem(clickedItem);
        return onCommand(CmdOpen);
    case CmdDirDelete:
        if (clickedItem)
            tree->setCurrentItem(clickedItem);
        return onCommand(CmdDelete);
    case CmdDirReset:
        // The callback sends CmdSelectionChanged through this same method, where it reaches the
        // default branch.
        ClearSelection([this] { onCommand(CmdSelectionChanged); });
        return true;
    case CmdDirChangeRoot:
        return true;
    case CmdDirDefaultRoot:
        SetDefaultRoot();
        return true;
    default:
        return RunOnRecord(id, GetSelKey());
    }
}
