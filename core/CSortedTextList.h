// CSortedTextList: items (key, segmented text) kept in case-insensitive
// collation order as they are added.
#pragma once

#include "core/CSegmentedText.h"

#include <cstdint>
#include <vector>

struct s_SortedTextItem {
    std::int64_t key = 0;
    CSegmentedText text;
};

class CSortedTextList
{
public:
    void Add(std::int64_t key, const QString& text);
    // Each text followed by the separator, the trailing separator trimmed.
    CSegmentedText Join(const QString& separator) const;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    const s_SortedTextItem& GetAt(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
    const s_SortedTextItem& operator[](int index) const { return GetAt(index); }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<s_SortedTextItem> m_items;
};
