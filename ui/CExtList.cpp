// The keyed list box.
#include "ui/CExtList.h"

#include <QMouseEvent>

CExtList::CExtList(QWidget* parent)
    : QListWidget(parent)
{
    setMouseTracking(true);
}

int CExtList::AddItem(const QString& text, std::int64_t key, int index)
{
    const int at = (index < 0 || index > count()) ? count() : index;
    insertItem(at, text);
    SetItemKey(at, key);
    return at;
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

void CExtList::mousePressEvent(QMouseEvent* event)
{
    m_lastMouse = event->position().toPoint();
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
