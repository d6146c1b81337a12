// The keyed tree. Searches walk the live items: the key array still holds
// the keys of deleted items, so searching it could miss a live item.
#include "ui/CTreeEdit.h"

#include "platform/qtlayer/CommandStateNotice.h"

#include <QHeaderView>
#include <QTreeWidgetItemIterator>

CTreeEdit::CTreeEdit(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    // The one column is as wide as its widest item: a pane narrower than a
    // name scrolls sideways instead of cutting it.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QAbstractItemModel* items = model();
    connect(items, &QAbstractItemModel::dataChanged, this, [this] { ItemsChanged(); });
    connect(items, &QAbstractItemModel::rowsInserted, this, [this] { ItemsChanged(); });
    connect(items, &QAbstractItemModel::rowsRemoved, this, [this] { ItemsChanged(); });
    connect(items, &QAbstractItemModel::layoutChanged, this, [this] { ItemsChanged(); });
    // What the commands of the tree's view may do depends on its selection.
    connect(this, &QTreeWidget::currentItemChanged, this, [] { zq::win::noteCommandStates(); });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [] { zq::win::noteCommandStates(); });
}

CTreeEdit::Changes::Changes(CTreeEdit& tree)
    : m_tree(tree)
{
    m_tree.BeginChanges();
}

CTreeEdit::Changes::~Changes()
{
    m_tree.EndChanges();
}

void CTreeEdit::BeginChanges()
{
    ++m_changes;
}

void CTreeEdit::ItemsChanged()
{
    if (m_changes == 0)
        return;
    // A column fitted to its contents measures the items again after every
    // change of one; a fixed column does not. With a layout pending the view
    // also skips its work per item until the layout.
    if (!m_layoutHeld) {
        m_layoutHeld = true;
        header()->setSectionResizeMode(QHeaderView::Fixed);
    }
    scheduleDelayedItemsLayout();
}

void CTreeEdit::EndChanges()
{
    if (--m_changes > 0 || !m_layoutHeld)
        return;
    m_layoutHeld = false;
    // The items laid out while the column is still fixed, then the column
    // fitted now, once, instead of when the header's own delayed fit comes.
    executeDelayedItemsLayout();
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->resizeSections(QHeaderView::ResizeToContents);
}

void CTreeEdit::SortChildren(QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item ? item : invisibleRootItem();
    // The sort's own comparison (the items' operator<), so that "in order"
    // means what the sort would leave as it is (it keeps equal items' order).
    for (int i = 1; i < parent->childCount(); ++i) {
        if (*parent->child(i) < *parent->child(i - 1)) {
            if (item)
                item->sortChildren(0, Qt::AscendingOrder);
            else
                sortItems(0, Qt::AscendingOrder);
            return;
        }
    }
}

QTreeWidgetItem* CTreeEdit::FindItem(std::int64_t key) const
{
    QTreeWidgetItem* best = nullptr;
    int bestData = 0;
    for (QTreeWidgetItemIterator it(const_cast<CTreeEdit*>(this)); *it; ++it) {
        const int data = (*it)->data(0, Qt::UserRole).toInt();
        if (m_keys.get(data) == key && (!best || data < bestData)) {
            best = *it;
            bestData = data;
        }
    }
    return best;
}

int CTreeEdit::FindAllItems(std::int64_t key, QList<QTreeWidgetItem*>& out) const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(const_cast<CTreeEdit*>(this)); *it; ++it)
        if (m_keys.get((*it)->data(0, Qt::UserRole).toInt()) == key) {
            out.append(*it);
            ++n;
        }
    return n;
}

bool CTreeEdit::SetItemKey(QTreeWidgetItem* item, std::int64_t key)
{
    if (!item)
        return false;
    item->setData(0, Qt::UserRole, m_keys.set(item->data(0, Qt::UserRole).toInt(), key));
    return true;
}

std::int64_t CTreeEdit::GetItemKey(const QTreeWidgetItem* item) const
{
    return item ? m_keys.get(item->data(0, Qt::UserRole).toInt()).value_or(0) : 0;
}

bool CTreeEdit::DeleteAllItems()
{
    clear();
    m_keys.clear();
    return true;
}

int TreeGetCheck(const QTreeWidget* tree, const QTreeWidgetItem* item)
{
    if (!tree || !item)
        return -1;
    const QVariant state = item->data(0, Qt::CheckStateRole);
    if (!state.isValid())
        return -1;
    switch (static_cast<Qt::CheckState>(state.toInt())) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}
