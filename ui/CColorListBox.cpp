// The coloured list box.
#include "ui/CColorListBox.h"

#include "ui/WindowHelpers.h"

#include <QBrush>

// Ties a key and two colours to each item added through AddItem. The record lies in m_records and
// the item holds its number under Qt::UserRole, so the link survives when rows shift. Lookups go
// from row to item to record, and colour changes go through the record and then apply, which
// copies them into the item's brushes.
int CColorListBox::AddItem(const QString& text, std::int64_t key, zq::win::COLORREF textColour,
                           zq::win::COLORREF backColour)
{
    auto* item = new QListWidgetItem(text, this);
    m_records.push_back(Record{0, textColour, backColour, 0, key});
    // Counted from 1: the first record gets 1, so the 0 that toInt gives for an item without data
    // means no record. Erasing from m_records would shift these numbers.
    item->setData(Qt::UserRole, int(m_records.size()));
    apply(item, m_records.back());
    return row(item);
}

int CColorListBox::AddItem(const QString& text, std::int64_t key, int index)
{
    auto* item = new QListWidgetItem(text);
    m_records.push_back(Record{0, zq::win::sysColor(zq::win::SysColor::WindowText),
                               zq::win::sysColor(zq::win::SysColor::Window), 0, key});
    item->setData(Qt::UserRole, int(m_records.size()));
    apply(item, m_records.back());
    // With 3 items, -1 and 7 both become 3, which appends; 1 stays 1.
    const int at = (index < 0 || index > count()) ? count() : index;
    insertItem(at, item);
    return at;
}

bool CColorListBox::SelectKey(std::int64_t key)
{
    // The lowest row wins when several items share a key.
    for (int i = 0; i < count(); ++i) {
        if (GetItemKey(i) != key)
            continue;
        SelectListRow(this, i);
        return true;
    }
    return false;
}

CColorListBox::Record* CColorListBox::recordOf(int index)
{
    const QListWidgetItem* it = item(index);
    if (!it)
        return nullptr;
    const int data = it->data(Qt::UserRole).toInt();
    // Points into the vector, so it holds only until the next AddItem, which may move the records.
    return (data > 0 && data <= int(m_records.size())) ? &m_records[size_t(data - 1)] : nullptr;
}

std::int64_t CColorListBox::GetItemKey(int index) const
{
    const Record* r = recordOf(index);
    return r ? r->key : -1;
}

std::int64_t CColorListBox::GetSelKey() const
{
    const auto selected = selectedItems();
    // Where several items are selected, only the first in Qt's list counts.
    return selected.isEmpty() ? -1 : GetItemKey(row(selected.front()));
}

bool CColorListBox::SetItemColors(int index, zq::win::COLORREF textColour, zq::win::COLORREF backColour)
{
    Record* r = recordOf(index);
    if (!r)
        return false;
    r->text = textColour;
    r->back = backColour;
    apply(item(index), *r);
    return true;
}

void CColorListBox::apply(QListWidgetItem* item, const Record& r)
{
    item->setForeground(QBrush(zq::win::toQColor(r.text)));
    item->setBackground(QBrush(zq::win::toQColor(r.back)));
}
