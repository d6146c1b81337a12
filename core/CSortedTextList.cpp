// CSortedTextList: binary insertion in collation order.
#include "core/CSortedTextList.h"

void CSortedTextList::Add(std::int64_t key, const QString& text)
{
    s_SortedTextItem item {key, CSegmentedText(text)};
    const int n = GetSize();
    if (n == 0) {
        m_items.push_back(std::move(item));
        return;
    }
    int k = 0;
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
