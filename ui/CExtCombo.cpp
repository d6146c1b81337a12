// The keyed combo box.
#include "ui/CExtCombo.h"

#include <QAbstractItemView>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

// Each item's user data holds the integer that m_keys.set returned for it, while the 64-bit key
// itself stays in m_keys, so a key is read by passing the item's integer to m_keys.get. Selecting
// and deleting by key both start from FindItem, which takes the first match in list order. The
// integers mean something only to this m_keys, so items and keys are cleared together in
// ResetContent.
CExtCombo::CExtCombo(QWidget* parent)
    : QComboBox(parent)
{
}

int CExtCombo::AddItem(const QString& text, std::int64_t key, int index)
{
    // The count before the insertion is the index an appended item gets: with 3 items, index 3 is
    // out of range and the new item lands at 3.
    int at = count();
    if (index >= 0 && index < count()) {
        insertItem(index, text);
        at = index;
    } else {
        addItem(text);
    }
    SetItemKey(at, key);
    return at;
}

bool CExtCombo::SetItemKey(int index, std::int64_t key)
{
    if (index < 0 || index >= count())
        return false;
    setItemData(index, m_keys.set(itemData(index).toInt(), key));
    return true;
}

std::int64_t CExtCombo::GetItemKey(int index) const
{
    if (index < 0 || index >= count())
        return -1;
    return m_keys.get(itemData(index).toInt()).value_or(-1);
}

std::int64_t CExtCombo::GetSelKey() const
{
    return GetItemKey(currentIndex());
}

int CExtCombo::FindItem(std::int64_t key) const
{
    for (int i = 0; i < count(); ++i)
        if (m_keys.get(itemData(i).toInt()) == key)
            return i;
    return -1;
}

bool CExtCombo::DeleteItem(std::int64_t key)
{
    const int index = FindItem(key);
    if (index < 0)
        return false;
    removeItem(index);
    return true;
}

bool CExtCombo::SelectItem(std::int64_t key)
{
    const int i = FindItem(key);
    if (i < 0)
        return false;
    setCurrentIndex(i);
    return true;
}

void CExtCombo::ResetContent()
{
    clear();
    m_keys.clear();
}

void CExtCombo::hidePopup()
{
    // Read before the base call, which hides the list; afterwards a real closing could not be told
    // from a call with no list open.
    const bool shown = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (shown)
        emit popupHidden();
}

void CExtCombo::SortItems()
{
    const std::int64_t selected = currentIndex() >= 0 ? GetSelKey() : -1;
    const bool hadSelection = currentIndex() >= 0;
    std::vector<std::pair<QString, std::int64_t>> items;
    for (int i = 0; i < count(); ++i)
        items.emplace_back(itemText(i), GetItemKey(i));
    // Stable, so texts that compare equal keep their earlier order.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first.toCaseFolded(), b.first.toCaseFolded()) < 0;
    });
    const QSignalBlocker block(this);
    ResetContent();
    for (const auto& [text, key] : items)
        AddItem(text, key);
    // Filling an empty combo box makes its first item current, so that is undone before the old
    // selection returns.
    setCurrentIndex(-1);
    if (hadSelection)
        SelectItem(selected);
}
