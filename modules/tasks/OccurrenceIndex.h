// OccurrenceIndex: the rows of the Subtasks page by day key, the first row of
// a key winning. A sorted array: made once per search from rows that are
// mostly in day order already, it costs a fraction of a node-based map of
// thousands of entries.
#pragma once

#include "modules/tasks/OccurrenceRows.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zq::tasks {

class OccurrenceIndex {
public:
    // Every row's key; the first row of a key wins.
    void Rebuild(const std::vector<s_OccurrenceRow>& rows)
    {
        Rebuild(rows, [](const s_OccurrenceRow& row) { return row.key; });
    }
    // The same with the key `keyOf(row)` gives.
    template <class KeyOf>
    void Rebuild(const std::vector<s_OccurrenceRow>& rows, KeyOf keyOf)
    {
        m_entries.clear();
        m_entries.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            m_entries.emplace_back(keyOf(rows[i]), i);
        Order();
    }
    // The index of the key's row, or null.
    const std::size_t* Find(std::int64_t key) const;
    // Adds the key with its row unless the key is held.
    void Add(std::int64_t key, std::size_t row);
    void Erase(std::int64_t key);

private:
    using Entry = std::pair<std::int64_t, std::size_t>;
    // Sorts the entries by key and keeps the first row of each key.
    void Order();
    std::vector<Entry>::const_iterator LowerBound(std::int64_t key) const;

    std::vector<Entry> m_entries;  // by key, one entry per key
};

} // namespace zq::tasks
