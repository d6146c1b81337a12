// CDirTreeView: the tree control, settings, marks, locks, item display,
// drop highlight and record commands the directory trees share.
#include "ui/frames/CDirTreeView.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/RecordDropTarget.h"

#include <QDropEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

using namespace zq::frames;
using zq::win::UINT;

namespace {

// Wraps a tree control whose items carry record keys, and turns its signals and events into
// virtual hooks that a derived tree fills in. ReadSettings loads the root records and the default
// root, and WriteSettings puts them back in the same text form. clickedItem, markedItem and
// dropItem are plain pointers into the tree, so items are to be removed through DeleteItem, which
// forgets those in the removed subtree. Two flags steer selection: busy stops the user's selection
// in the control, deleting stops the message to the partner. Drags arrive through the event
// filter, which asks the derived tree for an effect before handing it the drop.
constexpr int RoleOverlay = Qt::UserRole + 10;
constexpr int RoleIcon = Qt::UserRole + 11;
constexpr int TreeMinWidth = 100;
constexpr int TreeControlId = 10072;

// Walks up from the inner item, so an item contains itself and a null inner item gives false.
// DeleteItem can therefore pass pointers that are not set.
bool Contains(const QTreeWidgetItem* outer, const QTreeWidgetItem* inner)
{
    for (const QTreeWidgetItem* i = inner; i; i = i->parent()) {
        if (i == outer)
            return true;
    }
    return false;
}

} // namespace

// The tree control: while the view's selection lock is set the user cannot
// select an item; a drag of an item is the view's.
class CDirTreeCtrl : public CTreeEdit {
public:
    explicit CDirTreeCtrl(CDirTreeView* view)
        : CTreeEdit(view)
        , m_view(view)
    {
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        // An invalid index still goes to the base class even while the lock is set.
        if (m_view->SelectionLocked() && index.isValid())
            return QItemSelectionModel::NoUpdate;
        return CTreeEdit::selectionCommand(index, event);
    }
    // Replaces Qt's own item drag: the base method is not called, so the view's BeginDrag decides
    // what the drag carries.
    void startDrag(Qt::DropActions) override
    {
        if (QTreeWidgetItem* item = currentItem())
            m_view->BeginDrag(item);
    }

private:
    CDirTreeView* m_view;
};

CDirTreeView::CDirTreeView(QWidget* parent)
    : CFrameView(parent)
{
    tree = new CDirTreeCtrl(this);
    zq::win::setCtrlId(tree, TreeControlId);
    tree->setHeaderHidden(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    tree->viewport()->setAcceptDrops(true);
    // Both need the filter: drag events go to the viewport, while keyboard focus goes to the tree
    // itself.
    tree->viewport()->installEventFilter(this);
    tree->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree);
    // The lambdas call virtual methods when the signal comes, so the derived tree's overrides run
    // although the connection is made in the base constructor.
    connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpanded(item); });
    connect(tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnCollapsed(item); });
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelectionChanged(current); });
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { ShowContextMenu(pos); });
}

// ---------------------------------------------------------------- settings

QSplitter* CDirTreeView::Splitter() const
{
    // Null when the view does not sit directly in a splitter; the width is then neither applied
    // nor stored.
    return qobject_cast<QSplitter*>(parentWidget());
}

void CDirTreeView::ReadSettings()
{
    const CIniFile ini(GuiPath());
    const QString section = SettingsSection();
    // A width of 0 leaves the splitter alone; a smaller one than the minimum is raised, so 40
    // becomes 100.
    if (const int width = ini.GetInt(QStringLiteral("WIDTH"), section); width != 0) {
        const int w = std::max(TreeMinWidth, width);
        // CExtSplitterWnd can hold the size back until it is shown. A plain splitter gets both
        // sizes now: with 800 in all, a width of 250 gives 250 and 550, and 750 gives 750 and 100.
        if (auto* ext = qobject_cast<CExtSplitterWnd*>(parentWidget()))
            ext->SetFirstPaneSize(w);
        else if (QSplitter* splitter = Splitter())
            splitter->setSizes({w, std::max(TreeMinWidth, splitter->width() - w)});
    }
    QString roots;
    if (!ini.GetString(QStringLiteral("ROOTELEMENTS"), roots, section))
        roots.clear();
    // Empty parts are dropped, so "A;B;" and "A;B" both give A and B, whichever form WriteSettings
    // used.
    rootRIDs = roots.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QString def;
    if (!ini.GetString(QStringLiteral("DEFROOT"), def, section))
        def.clear();
    IFrameData* data = FrameData();
    defaultRoot = data && !def.isEmpty() ? data->RID2rID(def) : 0;
}

void CDirTreeView::WriteSettings(bool trailing, bool withDefaultRoot)
{
    CIniFile ini(GuiPath());
    const QString section = SettingsSection();
    if (QSplitter* splitter = Splitter())
        ini.WriteString(QStringLiteral("WIDTH"), QString::number(splitter->sizes().value(0)), section);
    // An empty list gives an empty string even with trailing set, not a lone separator.
    const QString roots = trailing ? (rootRIDs.isEmpty() ? QString() : rootRIDs.join(QLatin1Char(';')) + QLatin1Char(';'))
                                   : rootRIDs.join(QLatin1Char(';'));
    ini.WriteString(QStringLiteral("ROOTELEMENTS"), roots, section);
    if (withDefaultRoot) {
        s_Registration row;
        IFrameData* data = FrameData();
        // The default root is stored by its REG_ID, so its registration must be readable.
        // Otherwise an empty value is written, which ReadSettings turns into 0.
        const bool known = defaultRoot > 0 && data && data->GetRegistration(defaultRoot, row);
        ini.WriteString(QStringLiteral("DEFROOT"), known ? row.REG_ID : QString(), section);
    }
}

// ---------------------------------------------------------------- items

void CDirTreeView::SetupImages()
{
    if (const zq::win::ImageList* host = SmallIcons()) {
        // The overlays are set on the duplicate, not on the list SmallIcons returns. Without a
        // host list, images gets nothing here.
        images = host->duplicate();
        images.setOverlay(14, 1);
        images.setOverlay(32, 2);
    }
    tree->setFont(zq::win::GetControlFont());
}

int CDirTreeView::Overlay(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, RoleOverlay).toInt() : 0;
}

void CDirTreeView::ShowItem(QTreeWidgetItem* item, const QString& text, int icon, int overlay, bool hasChildren)
{
    // A picture compares unequal to itself: it is set only when it changes,
    // so that a refresh that changes nothing tells the view of nothing.
    const bool pictureChanged = item->data(0, RoleIcon) != QVariant(icon) || item->data(0, RoleOverlay) != QVariant(overlay)
                                || item->icon(0).isNull();
    item->setText(0, text);
    // The numbers stay with the item for the next comparison and for Overlay. A new item has no
    // data, which differs even from 0, so its first call counts as a change.
    item->setData(0, RoleIcon, icon);
    item->setData(0, RoleOverlay, overlay);
    // An item shown while images is empty keeps a null icon. That counts as a changed picture, so
    // the next call after the images are set up gives it one.
    if (images.count() > 0 && pictureChanged)
        item->setIcon(0, images.icon(icon, overlay));
    // The button follows hasChildren and not the child items present, so an item whose children
    // are not yet loaded can still be expanded.
    item->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
}

// Works from the leaves up, so ItemGoing sees each item while it is still alive and in the tree.
// The pointers must be cleared before the delete: removing the current item makes Qt choose
// another, which can run OnSelectionChanged and from there ClearBoldItem on markedItem.
void CDirTreeView::DeleteItem(QTreeWidgetItem* item)
{
    DeleteChildren(item);
    ItemGoing(item);
    if (Contains(item, clickedItem))
        clickedItem = nullptr;
    if (Contains(item, markedItem))
        markedItem = nullptr;
    if (Contains(item, dropItem))
        dropItem = nullptr;
    delete item;
}

void CDirTreeView::DeleteChildren(QTreeWidgetItem* item)
{
    // Each DeleteItem shortens the list, so the count is read again every time. Taking the last
    // child keeps the others in place.
    while (item->childCount() > 0)
        DeleteItem(item->child(item->childCount() - 1));
}

// ---------------------------------------------------------------- marks and selection

std::int64_t CDirTreeView::GetSelKey() const
{
    // The key is that of the current item, which Qt keeps apart from the selected items.
    return tree->GetItemKey(tree->currentItem());
}

void CDirTreeView::ClearBoldItem()
{
    if (!markedItem)
        return;
    QFont f = markedItem->font(0);
    f.setBold(false);
    markedItem->setFont(0, f);
    markedItem = nullptr;
}

void CDirTreeView::SetBoldItem(std::int64_t rID)
{
    // Besides saving work, this keeps the mark where it is when the record has several items; a
    // new search could move it to another one.
    if (rID > 0 && markedItem && tree->GetItemKey(markedItem) == rID)
        return;
    // The old mark goes before the search, so a record without an item in the tree leaves nothing
    // bold.
    ClearBoldItem();
    if (rID <= 0)
        return;
    if (QTreeWidgetItem* item = tree->FindItem(rID)) {
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
        markedItem = item;
    }
}

void CDirTreeView::MarkItem(std::int64_t rID)
{
    // The earlier state is restored instead of cleared, so a call made while the selection is
    // already locked does not release that lock.
    const bool wasBusy = busy;
    busy = true;
    SetBoldItem(rID);
    busy = wasBusy;
}

std::int64_t CDirTreeView::GetMarkedRecord() const
{
    return markedItem ? tree->GetItemKey(markedItem) : 0;
}

void CDirTreeView::SelectNone()
{
    // Qt keeps the current item and the selection separately, so both are cleared. The first call
    // can run OnSelectionChanged, which is why ClearSelection sets its locks beforehand.
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
}

void CDirTreeView::OnSelectionChanged(QTreeWidgetItem* current)
{
    // Selecting the bold item keeps its mark; another item, or none, removes it. This happens even
    // while deleting holds back the message.
    if (markedItem != current)
        ClearBoldItem();
    if (!deleting)
        PostSelectionChanged();
}

void CDirTreeView::PostSelectionChanged()
{
    // The command is posted, so the partner handles it after the current event and has to ask for
    // the selection as it is then. The QPointer turns null when the partner is destroyed.
    if (partner)
        zq::win::postMsg(partner, zq::win::WM_COMMAND_ID, CmdSelectionChanged, 0);
}

QTreeWidgetItem* CDirTreeView::DefaultRootCandidate()
{
    if (!clickedItem) {
        AppMessageBox(QStringLiteral("No item selected"));
        return nullptr;
    }
    if (clickedItem->parent()) {
        AppMessageBox(QStringLiteral("Selected item is not a root item"));
        return nullptr;
    }
    return clickedItem;
}

// ---------------------------------------------------------------- record commands

bool CDirTreeView::IsRecordCommand(UINT id)
{
    // Delete is each tree's own.
    return id != CmdDelete && ActsOnSelectedRecords(id);
}

bool CDirTreeView::hasRecordsFor(UINT id)
{
    // Commands that do not act on selected records pass whatever is selected; the others need a
    // key above 0.
    return !ActsOnSelectedRecords(id) || GetSelKey() > 0;
}

// The answer tells whether the command belongs here, not whether it did anything: a record command
// with rID 0 or without services still gives true.
bool CDirTreeView::RunOnRecord(UINT id, std::int64_t rID)
{
    if (!IsRecordCommand(id))
        return false;
    s_DynServices* s = Services();
    if (rID <= 0 || !s)
        return true;
    ZqIDList list;
    list.Add(rID);
    // This command calls its service directly and does not reach RunRecordCommand. The
    // announcement comes after the call, so a listener that reads the record again sees the state
    // the call left.
    if (id == CmdChangeOwner) {
        if (s->RID_Chown)
            s->RID_Chown(&list, 1);
        NotifyRecordsChanged(list);
        return true;
    }
    RunRecordCommand(id, list, rID);
    return true;
}

// ---------------------------------------------------------------- drags

bool CDirTreeView::AcceptsDrag(const QMimeData* data) const
{
    return zq::grid::HasRecordData(data);
}

void CDirTreeView::SetDropHighlight(QTreeWidgetItem* item)
{
    // Drag moves arrive in quick succession, mostly over the same item, and need no repaint then.
    if (item == dropItem)
        return;
    // An empty value takes the background off the item again, so the normal one shows.
    if (dropItem)
        dropItem->setData(0, Qt::BackgroundRole, QVariant());
    dropItem = item;
    if (dropItem)
        dropItem->setBackground(0, tree->palette().brush(QPalette::Highlight));
}

QTreeWidgetItem* CDirTreeView::DropTargetAt(const QPoint& pos) const
{
    return tree->itemAt(pos);
}

QTreeWidgetItem* CDirTreeView::ItemOnLabel(const QPoint& pos) const
{
    QTreeWidgetItem* item = tree->itemAt(pos);
    if (!item)
        return nullptr;
    // The row reaches to the right edge; only its icon and label count.
    const QRect row = tree->visualItemRect(item);
    // With the row at 20, an icon of 16 and a text of 80, the label ends at 20 + 16 + 80 + 12 =
    // 128: x = 128 hits the item, 129 does not.
    const int labelEnd = row.left() + tree->iconSize().width() + tree->fontMetrics().horizontalAdvance(item->text(0)) + 12;
    return pos.x() <= labelEnd ? item : nullptr;
}

bool CDirTreeView::HandleDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (AcceptsDrag(enter->mimeData()))
            enter->accept();
        else
            enter->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        QTreeWidgetItem* target = DropTargetAt(move->position().toPoint());
        // The highlight is set before the effect is known, so an item that refuses the drop is
        // highlighted too. It is also what the drop later takes as its target.
        SetDropHighlight(target);
        // target is null over empty space, so DragEffect overrides must cope with that here; on
        // the drop itself they get an item.
        const int effect = AcceptsDrag(move->mimeData()) ? DragEffect(move->mimeData(), target, move->modifiers()) : 0;
        if (effect == zq::grid::DROPEFFECT_NONE) {
            move->ignore();
            return true;
        }
        move->setDropAction(effect == zq::grid::DROPEFFECT_MOVE ? Qt::MoveAction : Qt::CopyAction);
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        SetDropHighlight(nullptr);
        event->ignore();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Taken before the highlight is cleared, since that resets dropItem. The effect is worked
        // out again below, as the modifier keys may have changed since the last move.
        QTreeWidgetItem* target = dropItem;
        SetDropHighlight(nullptr);
        const int effect = target && AcceptsDrag(drop->mimeData())
                               ? DragEffect(drop->mimeData(), target, drop->modifiers()) : 0;
        if (effect == zq::grid::DROPEFFECT_NONE) {
            drop->ignore();
            return true;
        }
        // target is not used after this call, so DropRecords may delete or rebuild items.
        DropRecords(drop->mimeData(), target, effect);
        drop->setDropAction(effect == zq::grid::DROPEFFECT_MOVE ? Qt::MoveAction : Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

bool CDirTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree->viewport() && HandleDrag(event))
        return true;
    // Focus without a selection selects the bold item.
    if (watched == tree && event->type() == QEvent::FocusIn && !tree->currentItem() && markedItem) {
        QTreeWidgetItem* bold = markedItem;
        // OnSelectionChanged keeps the mark here because the new current item is the bold one;
        // SetBoldItem(0) then removes it, leaving a normal selection. The focus event still goes
        // on to the base class.
        tree->setCurrentItem(bold);
        SetBoldItem(0);
    }
    return CFrameView::eventFilter(watched, event);
}
