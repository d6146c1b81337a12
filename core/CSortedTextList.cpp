// CSortedTextList: binary insertion in collation order.
#include "core/CSortedTextList.h"

#include <QCollator>

#include <algorithm>

// Keeps a vector of items in text order by finding the place first and inserting there. Add halves
// its steps over 1-based positions using the case-insensitive Compare, while InsertSorted uses a
// QCollator; each search relies on the items already being in its own order. Join then reads the
// items in that order.
void CSortedTextList::Add(std::int64_t key, const QString& text)
{
    s_SortedTextItem item;
    item.key = key;
    item.text = CSegmentedText(text);
    const int n = GetSize();
    if (n == 0) {
        m_items.push_back(std::move(item));
        return;
    }
    int k = 0;
    // 2^k becomes the smallest power of two not below n. With 3 items p starts at 4, lies past the
    // end and drops to 2; a greater text moves it to 3, and if it is greater than that item too,
    // it goes in behind it.
    while ((1 << k) < n)
        ++k;
    int p = 1 << k; // 1-based position
    // Steps of 2^j for j = k-1 .. 0, then a half step that lowers p by one or leaves it.
    for (int j = k - 1; j >= -1; --j) {
        const int step = j >= 0 ? 1 << j : 0;
        if (p > n) {
            p = j >= 0 ? p - step : p - 1;
            continue;
        }
        const int order = m_items[static_cast<std::size_t>(p - 1)].text.Compare(text);
        // An equal text ends the search, and the new item goes right behind that one.
        if (order == 0)
            break;
        if (order < 0) // the new text is greater
            p = p + step;
        else
            p = j >= 0 ? p - step : p - 1;
    }
    m_items.insert(m_items.begin() + p, std::move(item));
}

CSegmentedText CSortedTextList::Join(const QString& separator) const
{
    CSegmentedText joined;
    for (const auto& item : m_items) {
        joined.Append(item.text);
        joined.AppendText(separator);
    }
    joined.TrimRight(separator);
    return joined;
}

int CSortedTextList::InsertSorted(std::int64_t key1, std::int64_t key2, std::int64_t key3, const QString& text, int value)
{
    s_SortedTextItem item;
    item.key = key1;
    item.key2 = key2;
    item.key3 = key3;
    item.text = CSegmentedText(text);
    item.value = value;
    const QCollator collator;  // the locale's collation
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), text, [&](const QString& t, const s_SortedTextItem& i) {
        return collator.compare(t, i.text.GetText()) < 0;
    });
    const auto index = at - m_items.begin();
    m_items.insert(at, std::move(item));
    return static_cast<int>(index);
}

int CSortedTextList::FindKeys(std::int64_t key1, std::int64_t key2, std::int64_t key3) const
{
    // Item order decides, not key order: an earlier item matching key3 wins over a later one
    // matching key1.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const s_SortedTextItem& item = m_items[i];
        if ((key1 != 0 && item.key == key1) || (key2 != 0 && item.key2 == key2) || (key3 != 0 && item.key3 == key3))
            return static_cast<int>(i);
    }
    return -1;
}
