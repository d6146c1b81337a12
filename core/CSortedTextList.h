// CSortedTextList: items (three keys, a segmented text, a value) kept in text
// order as they are added: Add in case-insensitive order, InsertSorted by the
// locale's collation.
#pragma once

#include "core/CSegmentedText.h"

#include <cstdint>
#include <vector>

struct s_SortedTextItem {
    std::int64_t key = 0;   // the first key
    CSegmentedText text;
    std::int64_t key2 = 0;
    std::int64_t key3 = 0;
    int value = 0;
};

class CSortedTextList
{
public:
    void Add(std::int64_t key, const QString& text);
    // Inserts behind the items whose text the locale collates before or equal
    // to it; returns the item's index.
    int InsertSorted(std::int64_t key1, std::int64_t key2, std::int64_t key3, const QString& text, int value = 0);
    // The first item for which a given (non-zero) key equals its key of the
    // same place (key1, key2, then key3 per item); -1 when none, and always
    // with all three keys 0.
    int FindKeys(std::int64_t key1, std::int64_t key2, std::int64_t key3) const;
    // Each text followed by the separator, the trailing separator trimmed.
    CSegmentedText Join(const QString& separator) const;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    const s_SortedTextItem& GetAt(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
    const s_SortedTextItem& operator[](int index) const { return GetAt(index); }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<s_SortedTextItem> m_items;
};
