// CDirFrame and CTabDir3View: roots from the layout file, nodes built from
// the record links, lazy expansion, change notices, context menu commands.
#include "ui/frames/CDirFrame.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "ui/CTreeEdit.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/RecordDropTarget.h"

#include <QDropEvent>
#include <QEvent>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

using namespace zq::frames;
using zq::win::UINT;

namespace {
constexpr int RoleOverlay = Qt::UserRole + 10;
constexpr int RoleIcon = Qt::UserRole + 11;
constexpr int TreeMinWidth = 100;

// The next item after the item's subtree, depth first; null at the end.
QTreeWidgetItem* NextOutside(QTreeWidgetItem* item)
{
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

bool Contains(const QTreeWidgetItem* outer, const QTreeWidgetItem* inner)
{
    for (const QTreeWidgetItem* i = inner; i; i = i->parent()) {
        if (i == outer)
            return true;
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------- frame

CDirFrame::CDirFrame(int id, QWidget* parent)
    : QWidget(parent)
    , viewID(id)
{
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    zq::win::setCtrlId(splitter, IdFirstPane);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

bool CDirFrame::Create()
{
    if (viewID == 0) {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (w->property("zqViewID").isValid()) {
                viewID = w->property("zqViewID").toInt();
                break;
            }
        }
    }
    const s_DynView* view = viewID ? FindViewInfo(viewID) : nullptr;
    if (!view || !view->viewClass)
        return false;
    auto* tree = new CTabDir3View(splitter);
    QWidget* right = NewViewWidget(view->viewClass, nullptr);
    if (!right)
        return false;
    tree->setMinimumWidth(TreeMinWidth);
    splitter->addWidget(tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({TreeMinWidth, std::max(TreeMinWidth, width() - TreeMinWidth)});
    tree->InitialUpdate();
    if (CFrameView* v = FirstViewIn(right)) {
        v->InitialUpdate();
        SetActiveView(v, false);
    }
    return true;
}

CTabDir3View* CDirFrame::Tree() const
{
    return qobject_cast<CTabDir3View*>(splitter->widget(0));
}

QWidget* CDirFrame::RightPane() const
{
    return splitter->widget(1);
}

void CDirFrame::SetActiveView(CFrameView* view, bool notify)
{
    m_activeView = view;
    if (CFrameHost* parent = ParentFrame(this))
        parent->SetActiveView(view, false);
    if (view && notify)
        view->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- tree

CTabDir3View* CTabDir3View::FromWindow(QWidget* window)
{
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
    : CFrameView(parent)
{
    tree = new CTreeEdit(this);
    zq::win::setCtrlId(tree, 10072);
    tree->setHeaderHidden(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Dragged records are taken in only to show where they are (TVN_BEGINDRAG starts nothing).
    tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    tree->viewport()->setAcceptDrops(true);
    tree->viewport()->installEventFilter(this);
    tree->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree);
    connect(tree, &QTreeWidget::itemExpanded, this, &CTabDir3View::OnExpanded);
    connect(tree, &QTreeWidget::itemCollapsed, this, &CTabDir3View::OnCollapsed);
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelectionChanged(current); });
    connect(tree, &QWidget::customContextMenuRequested, this, &CTabDir3View::ShowContextMenu);
}

int CTabDir3View::ViewIDOfFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CDirFrame*>(w))
            return frame->ViewID();
    }
    return 0;
}

void CTabDir3View::OnInitialUpdate()
{
    if (const zq::win::ImageList* host = SmallIcons()) {
        images = host->duplicate();
        images.setOverlay(14, 1);
        images.setOverlay(32, 2);
    }
    tree->setFont(zq::win::GetControlFont());
    dropFormat = OptionInt(QStringLiteral("ddrid"));
    LoadLayout();
    RegisterChangeWindow(this);
}

int CTabDir3View::Setup(std::int64_t tableID, const QList<int>& tableList, std::int64_t relation, bool linkTo,
                        QObject* partnerWindow)
{
    table = tableID;
    tables = tableList;
    relIndex = relation;
    childrenLinkTo = linkTo;
    partner = partnerWindow;
    RefreshAll();
    return 1;
}

void CTabDir3View::LoadLayout()
{
    const CIniFile ini(GuiPath());
    const QString section = QStringLiteral("VIEW-%1").arg(ViewIDOfFrame());
    if (const int width = ini.GetInt(QStringLiteral("WIDTH"), section); width != 0) {
        if (auto* splitter = qobject_cast<QSplitter*>(parentWidget())) {
            const int w = std::max(TreeMinWidth, width);
            splitter->setSizes({w, std::max(TreeMinWidth, splitter->width() - w)});
        }
    }
    QString roots;
    if (!ini.GetString(QStringLiteral("ROOTELEMENTS"), roots, section))
        roots.clear();
    rootRIDs = roots.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    InsertRoots();
    QString def;
    if (!ini.GetString(QStringLiteral("DEFROOT"), def, section))
        def.clear();
    IFrameData* data = FrameData();
    defaultRoot = data && !def.isEmpty() ? data->RID2rID(def) : 0;
    if (defaultRoot > 0) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (tree->GetItemKey(tree->topLevelItem(i)) == defaultRoot) {
                BuildNode(tree->topLevelItem(i), false);
                tree->setCurrentItem(tree->topLevelItem(i));
                break;
            }
        }
    }
}

void CTabDir3View::SaveLayout()
{
    CIniFile ini(GuiPath());
    const QString section = QStringLiteral("VIEW-%1").arg(ViewIDOfFrame());
    if (auto* splitter = qobject_cast<QSplitter*>(parentWidget()))
        ini.WriteString(QStringLiteral("WIDTH"), QString::number(splitter->sizes().value(0)), section);
    QString roots;
    for (const QString& rid : rootRIDs)
        roots += rid + QLatin1Char(';');
    ini.WriteString(QStringLiteral("ROOTELEMENTS"), roots, section);
}

void CTabDir3View::InsertRoots()
{
    IFrameData* data = FrameData();
    tree->setUpdatesEnabled(false);
    for (const QString& rid : rootRIDs) {
        const std::int64_t rID = data ? data->RID2rID(rid) : 0;
        if (rID <= 0)
            continue;
        auto* item = new QTreeWidgetItem(tree);
        tree->SetItemKey(item, rID);
    }
    tree->sortItems(0, Qt::AscendingOrder);
    RefreshAll();
    tree->sortItems(0, Qt::AscendingOrder);
    tree->setUpdatesEnabled(true);
}

void CTabDir3View::RefreshAll()
{
    CExtWaitCursor wait;
    QTreeWidgetItem* item = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
    while (item) {
        // The successor outside the item's subtree is taken before the item
        // may be deleted; its children are visited only while it lives.
        QTreeWidgetItem* outside = NextOutside(item);
        const bool alive = BuildNode(item, false);
        item = alive && item->childCount() > 0 ? item->child(0) : outside;
    }
}

int CTabDir3View::Overlay(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, RoleOverlay).toInt() : 0;
}

bool CTabDir3View::BuildNode(QTreeWidgetItem* item, bool expand)
{
    IFrameData* data = FrameData();
    const std::int64_t rID = tree->GetItemKey(item);
    s_Registration row;
    if (!data || !data->GetRegistration(rID, row) || (row.TYPE & 1)) {
        DeleteItem(item);
        return false;
    }
    int overlay = 0;
    for (const std::int64_t mark : data->LinksTo(rID, 4)) {
        s_Registration markRow;
        if (!(data->CommonSet0(mark) & 1) || !data->GetRegistration(mark, markRow))
            continue;
        if (markRow.OTYPE == 1)
            overlay = 1;
        else if (markRow.OTYPE == 2 && overlay == 0)
            overlay = 2;
    }
    CExtIDArray children = childrenLinkTo ? data->LinksTo(rID, relIndex) : data->LinksFrom(rID, relIndex);
    QString text = GetRecordStateChar(row) + QLatin1Char(' ') + data->Title(rID, ActualLanguage(), 64);
    if (!item->parent() && rID == defaultRoot)
        text += QStringLiteral(" *");
    item->setText(0, text);
    const int icon = data->ObjectTypeIcon(row.OID, row.OTYPE);
    item->setData(0, RoleIcon, icon);
    item->setData(0, RoleOverlay, overlay);
    if (images.count() > 0)
        item->setIcon(0, images.icon(icon, overlay));
    item->setChildIndicatorPolicy(children.empty() ? QTreeWidgetItem::DontShowIndicator
                                                   : QTreeWidgetItem::ShowIndicator);
    const bool hadChildren = item->childCount() > 0;
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        const auto it = std::find(children.begin(), children.end(), tree->GetItemKey(child));
        if (it == children.end())
            DeleteItem(child);
        else
            children.erase(it);
    }
    if (hadChildren || expand) {
        for (const std::int64_t child : children) {
            auto* childItem = new QTreeWidgetItem(item);
            tree->SetItemKey(childItem, child);
            BuildNode(childItem, false);
        }
        SortChildren(item);
    }
    return true;
}

void CTabDir3View::SortChildren(QTreeWidgetItem* item)
{
    item->sortChildren(0, Qt::AscendingOrder);
}

void CTabDir3View::OnExpanded(QTreeWidgetItem* item)
{
    CExtWaitCursor wait;
    BuildNode(item, true);
}

void CTabDir3View::OnCollapsed(QTreeWidgetItem* item)
{
    CExtWaitCursor wait;
    deleting = true;
    while (item->childCount() > 0)
        DeleteItem(item->child(0));
    PostToPartner();
    deleting = false;
    BuildNode(item, false);
}

void CTabDir3View::DeleteItem(QTreeWidgetItem* item)
{
    if (Contains(item, clickedItem))
        clickedItem = nullptr;
    if (Contains(item, markedItem))
        markedItem = nullptr;
    if (Contains(item, dropItem))
        dropItem = nullptr;
    delete item;
}

void CTabDir3View::ClearBoldItem()
{
    if (!markedItem)
        return;
    QFont f = markedItem->font(0);
    f.setBold(false);
    markedItem->setFont(0, f);
    markedItem = nullptr;
}

void CTabDir3View::OnSelectionChanged(QTreeWidgetItem* current)
{
    if (markedItem != current)
        ClearBoldItem();
    if (!deleting)
        PostToPartner();
}

void CTabDir3View::PostToPartner()
{
    if (partner)
        zq::win::postMsg(partner, zq::win::WM_COMMAND_ID, CmdSelectionChanged, 0);
}

std::int64_t CTabDir3View::GetSelKey() const
{
    return tree->GetItemKey(tree->currentItem());
}

QTreeWidgetItem* CTabDir3View::FindItem(std::int64_t rID) const
{
    return tree->FindItem(rID);
}

void CTabDir3View::SetBoldItem(std::int64_t rID)
{
    ClearBoldItem();
    if (rID <= 0)
        return;
    if (QTreeWidgetItem* item = FindItem(rID)) {
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
        markedItem = item;
    }
}

void CTabDir3View::MarkItem(std::int64_t rID)
{
    const bool wasBusy = busy;
    busy = true;
    SetBoldItem(rID);
    busy = wasBusy;
}

QList<std::int64_t> CTabDir3View::RootRIDs() const
{
    QList<std::int64_t> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out.append(tree->GetItemKey(tree->topLevelItem(i)));
    return out;
}

zq::win::LRESULT CTabDir3View::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    if (msg != zq::win::WM_RECORD_CHANGED || !wParam)
        return CFrameView::windowProc(msg, wParam, lParam);
    const auto* change = reinterpret_cast<const s_RecordChange*>(wParam);
    if (change->objectType.OID != table && change->objectType.OID != TableCommon)
        return 0;
    const std::int64_t rID = change->registration.ID;
    QList<QTreeWidgetItem*> items;
    tree->FindAllItems(rID, items);
    // Parents first; then the record's items found anew, since a parent's
    // rebuild may have removed some of them.
    std::set<std::int64_t> parents;
    for (QTreeWidgetItem* item : items) {
        if (item->parent())
            parents.insert(tree->GetItemKey(item->parent()));
    }
    for (const std::int64_t parent : parents) {
        QList<QTreeWidgetItem*> parentItems;
        tree->FindAllItems(parent, parentItems);
        for (QTreeWidgetItem* p : parentItems) {
            QList<QTreeWidgetItem*> still;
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
    if (!clickedItem) {
        AppMessageBox(QStringLiteral("No item selected"));
        return;
    }
    if (clickedItem->parent()) {
        AppMessageBox(QStringLiteral("Selected item is not a root item"));
        return;
    }
    const std::int64_t old = defaultRoot;
    defaultRoot = tree->GetItemKey(clickedItem);
    s_Registration row;
    IFrameData* data = FrameData();
    if (data && data->GetRegistration(defaultRoot, row)) {
        CIniFile ini(GuiPath());
        ini.WriteString(QStringLiteral("DEFROOT"), row.REG_ID, QStringLiteral("VIEW-%1").arg(ViewIDOfFrame()));
    }
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const std::int64_t key = tree->GetItemKey(item);
        if (key == old || key == defaultRoot)
            BuildNode(item, false);
    }
}

bool CTabDir3View::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case CmdOpen:
    case CmdShares:
    case CmdTranslations:
    case CmdDetails:
    case CmdChangeOwner:
    case CmdSetLanguage:
    case CmdRefresh:
    case CmdDirReload:
        state.enabled = true;
        return true;
    default:
        return false;
    }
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
        if (clickedItem)
            tree->setCurrentItem(clickedItem);
        return onCommand(CmdOpen);
    case CmdDirDelete:
        if (clickedItem)
            tree->setCurrentItem(clickedItem);
        return onCommand(CmdDelete);
    case CmdDirReset:
        busy = true;
        deleting = true;
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
        SetBoldItem(0);
        onCommand(CmdSelectionChanged);
        busy = false;
        deleting = false;
        return true;
    case CmdDirChangeRoot:
        return true;
    case CmdDirDefaultRoot:
        SetDefaultRoot();
        return true;
    default:
        break;
    }
    const std::int64_t rID = GetSelKey();
    s_DynServices* s = Services();
    const bool recordCommand = id == CmdOpen || id == CmdShares || id == CmdTranslations || id == CmdDetails
                               || id == CmdChangeOwner || id == CmdSetLanguage;
    if (!recordCommand)
        return false;
    if (rID <= 0 || !s)
        return true;
    ZqIDList list;
    list.Add(rID);
    if (id == CmdChangeOwner) {
        if (s->RID_Chown)
            s->RID_Chown(&list, 1);
        NotifyRecordsChanged(list);
        return true;
    }
    RunRecordCommand(id, list, rID);
    return true;
}

void CTabDir3View::SetDropHighlight(QTreeWidgetItem* item)
{
    if (item == dropItem)
        return;
    if (dropItem)
        dropItem->setData(0, Qt::BackgroundRole, QVariant());
    dropItem = item;
    if (dropItem)
        dropItem->setBackground(0, tree->palette().brush(QPalette::Highlight));
}

bool CTabDir3View::HandleDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        // Records dragged over the tree: their target is shown, nothing is dropped.
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (zq::grid::HasRecordData(enter->mimeData()))
            enter->accept();
        else
            enter->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        SetDropHighlight(tree->itemAt(move->position().toPoint()));
        move->ignore();  // no drop effect
        return true;
    }
    case QEvent::DragLeave:
    case QEvent::Drop:
        SetDropHighlight(nullptr);
        event->ignore();
        return true;
    default:
        return false;
    }
}

bool CTabDir3View::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree->viewport() && HandleDrag(event))
        return true;
    // Focus without a selection selects the bold item.
    if (watched == tree && event->type() == QEvent::FocusIn && !tree->currentItem() && markedItem) {
        QTreeWidgetItem* bold = markedItem;
        tree->setCurrentItem(bold);
        SetBoldItem(0);
    }
    return CFrameView::eventFilter(watched, event);
}
