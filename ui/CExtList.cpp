// The keyed list box.
#include "ui/CExtList.h"

#include "platform/qtlayer/CommandStateNotice.h"

#include "ui/WindowHelpers.h"

#include <QMouseEvent>

#include <memory>

// Each item keeps under Qt::UserRole the integer that m_keys.set returned, and the 64-bit key is
// looked up through it in m_keys. The calls that take a key find their row with FindKey and then
// work by index. The mouse handlers note the position first and only then let the base class act,
// unless the list is locked and the left button was pressed.
CExtList::CExtList(QWidget* parent)
    : QListWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and m_lastMouse would miss plain
    // hovering.
    setMouseTracking(true);
    // What the commands of the list's view may do depends on its selection.
    connect(this, &QListWidget::itemSelectionChanged, this, [] { zq::win::noteCommandStates(); });
}

int CExtList::AddItem(const QString& text, std::int64_t key, int index)
{
    // The key goes on the item before it is inserted: a sorted list places
    // the item elsewhere than at the index asked for.
    const int at = (index < 0 || index > count()) ? count() : index;
    auto item = std::make_unique<QListWidgetItem>(text);
    // A new item has no integer yet, so 0 is passed, the same value SetItemKey reads from an item
    // without data.
    item->setData(Qt::UserRole, m_keys.set(0, key));
    // insertItem takes ownership; the plain pointer is kept to ask for the row where the item
    // really landed.
    QListWidgetItem* placed = item.release();
    insertItem(at, placed);
    return row(placed);
}

bool CExtList::SetItemKey(int index, std::int64_t key)
{
    QListWidgetItem* it = item(index);
    if (!it)
        return false;
    it->setData(Qt::UserRole, m_keys.set(it->data(Qt::UserRole).toInt(), key));
    return true;
}

bool CExtList::DeleteItem(int index)
{
    // An index out of range gives null, which delete ignores and the result reports as false.
    QListWidgetItem* it = takeItem(index);
    delete it;
    return it != nullptr;
}

std::int64_t CExtList::GetItemKey(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? m_keys.get(it->data(Qt::UserRole).toInt()).value_or(-1) : -1;
}

void CExtList::ResetContent()
{
    clear();
    m_keys.clear();
}

std::int64_t CExtList::GetCaretKey() const
{
    return GetItemKey(currentRow());
}

int CExtList::FindKey(std::int64_t key) const
{
    // The lookup result is compared directly, without the -1 fallback, so an item that has no key
    // does not match a search for -1.
    for (int i = 0; i < count(); ++i)
        if (m_keys.get(item(i)->data(Qt::UserRole).toInt()) == key)
            return i;
    return -1;
}

bool CExtList::SelectKey(std::int64_t key)
{
    const int index = FindKey(key);
    if (index < 0)
        return false;
    SelectListRow(this, index);
    return true;
}

void CExtList::DeleteKey(std::int64_t key)
{
    if (const int index = FindKey(key); index >= 0)
        DeleteItem(index);
}

void CExtList::mousePressEvent(QMouseEvent* event)
{
    m_lastMouse = event->position().toPoint();
    // Only the left button is held back; other buttons still reach the base class.
    if (m_locked && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void CExtList::mouseMoveEvent(QMouseEvent* event)
{
    m_lastMouse = event->position().toPoint();
    QListWidget::mouseMoveEvent(event);
}
