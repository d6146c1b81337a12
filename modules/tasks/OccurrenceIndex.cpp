// The day-key index of the Subtasks page's rows.
#include "modules/tasks/OccurrenceIndex.h"

#include <algorithm>

namespace zq::tasks {

void OccurrenceIndex::Order()
{
    // Rows mostly come in day order (the page's rows do, and the occurrences
    // follow the overrides read in day order): only the part before that
    // sorted tail is sorted, then the two are merged. Entries compare by
    // key, then by row, so the first row of a key comes first.
    std::size_t tail = m_entries.size();
    while (tail > 1 && m_entries[tail - 2] < m_entries[tail - 1])
        --tail;
    if (tail > 0)
        --tail;
    const auto split = m_entries.begin() + static_cast<std::ptrdiff_t>(tail);
    std::sort(m_entries.begin(), split);
    std::inplace_merge(m_entries.begin(), split, m_entries.end());
    const auto last = std::unique(m_entries.begin(), m_entries.end(),
                                  [](const Entry& a, const Entry& b) { return a.first == b.first; });
    m_entries.erase(last, m_entries.end());
}

std::vector<OccurrenceIndex::Entry>::const_iterator OccurrenceIndex::LowerBound(std::int64_t key) const
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                            [](const Entry& entry, std::int64_t k) { return entry.first < k; });
}

const std::size_t* OccurrenceIndex::Find(std::int64_t key) const
{
    const auto it = LowerBound(key);
    return it != m_entries.end() && it->first == key ? &it->second : nullptr;
}

void OccurrenceIndex::Add(std::int64_t key, std::size_t row)
{
    const auto it = LowerBound(key);
    if (it == m_entries.end() || it->first != key)
        m_entries.insert(it, Entry {key, row});
}

void OccurrenceIndex::Erase(std::int64_t key)
{
    const auto it = LowerBound(key);
    if (it != m_entries.end() && it->first == key)
        m_entries.erase(it);
}

} // namespace zq::tasks
