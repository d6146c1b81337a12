// The keyed list view.
#include "ui/CExtListCtrl.h"

#include "platform/qtlayer/CommandStateNotice.h"

// Rows are top-level tree items, and column 0 of each holds under Qt::UserRole the integer through
// which m_keys finds the row's 64-bit key. Searches walk the rows in order and compare the
// looked-up keys. Focus changes redraw the frame, and gaining focus also gives the list a current
// row if it has none. DeleteAllItems empties rows and keys together, since a stored integer is
// useless without its entry in m_keys.
CExtListCtrl::CExtListCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    showFocusBorder(false);
    // What the commands of the list's view may do depends on its selection.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [] { zq::win::noteCommandStates(); });
}

int CExtListCtrl::InsertItem(const QString& text, std::int64_t key, int index)
{
    // A negative index or one past the end appends; an index equal to the count is the end as
    // well.
    const int at = (index < 0 || index > topLevelItemCount()) ? topLevelItemCount() : index;
    auto* item = new QTreeWidgetItem(QStringList{text});
    insertTopLevelItem(at, item);
    // -1 stands for no key, so such a row gets no data and GetItemKey still answers -1 for it.
    if (key != -1)
        SetItemKey(at, key);
    return at;
}

bool CExtListCtrl::SetItemKey(int index, std::int64_t key)
{
    QTreeWidgetItem* it = topLevelItem(index);
    if (!it)
        return false;
    it->setData(0, Qt::UserRole, m_keys.set(it->data(0, Qt::UserRole).toInt(), key));
    return true;
}

std::int64_t CExtListCtrl::GetItemKey(int index) const
{
    const QTreeWidgetItem* it = topLevelItem(index);
    return it ? m_keys.get(it->data(0, Qt::UserRole).toInt()).value_or(-1) : -1;
}

bool CExtListCtrl::DeleteAllItems()
{
    clear();
    m_keys.clear();
    return true;
}

int CExtListCtrl::FindItem(std::int64_t key) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (m_keys.get(topLevelItem(i)->data(0, Qt::UserRole).toInt()) == key)
            return i;
    return -1;
}

void CExtListCtrl::SelectKey(std::int64_t key)
{
    clearSelection();
    // The current row is dropped without touching the selection, so when no row has the key, none
    // is left selected or current.
    setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = topLevelItem(i);
        if (m_keys.get(it->data(0, Qt::UserRole).toInt()) != key)
            continue;
        scrollToItem(it);
        it->setSelected(true);
        // Select adds to the selection instead of replacing it, so with three matching rows all
        // three stay selected and the last one ends up current.
        setCurrentItem(it, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void CExtListCtrl::showFocusBorder(bool focused)
{
    setFrameStyle(focused ? (QFrame::Panel | QFrame::Raised) : (QFrame::Box | QFrame::Sunken));
    setLineWidth(focused ? 2 : 1);
}

void CExtListCtrl::focusInEvent(QFocusEvent* event)
{
    showFocusBorder(true);
    // A list entered with no current row starts at its first, giving the arrow keys a place to
    // move from. A row that is already current is left alone.
    if (!currentItem() && topLevelItemCount() > 0) {
        topLevelItem(0)->setSelected(true);
        setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QTreeWidget::focusInEvent(event);
}

void CExtListCtrl::focusOutEvent(QFocusEvent* event)
{
    showFocusBorder(false);
    QTreeWidget::focusOutEvent(event);
}
