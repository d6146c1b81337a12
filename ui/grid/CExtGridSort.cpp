// CExtGrid: sorting by a column. Pinned rows keep their places; the other
// rows are sorted into the remaining places by the column's domain, the
// current record stays current, a cell being typed in moves with its row,
// and the header shows " ^" or " v".
#include "ui/grid/CExtGrid.h"

#include "ui/WindowHelpers.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace zq::grid;

namespace {

enum class CompareKind { Never, Int, Int64, Double, Text };

CompareKind compareKindOf(int domain, int flags)
{
    switch (domain) {
    case GD_NONE11:
    case GD_NONE16:
        return CompareKind::Never;
    case GD_YESNO:
    case GD_INT:
    case GD_CHECK:
    case GD_PICTURE:
        return CompareKind::Int;
    case GD_DATE:
        return CompareKind::Double;
    case GD_INT64:
        return flags ? CompareKind::Text : CompareKind::Int64;
    default:
        return CompareKind::Text;
    }
}



// Sort keys as unsigned numbers in the order of the values.
std::uint64_t orderedBits(std::int64_t v)
{
    return std::uint64_t(v) ^ (std::uint64_t(1) << 63);
}

std::uint64_t orderedBits(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Stable radix sort by a 64-bit key, a byte at a time, least significant
// first; bytes in which no two keys differ are skipped. Linear in the rows:
// with 256 places to write to, a pass keeps its places in the first-level
// cache however many rows it moves (wider digits lose that past some tens
// of thousands of rows).
template <class T, class KeyOf>
void radixSort(std::vector<T>& items, KeyOf keyOf, std::vector<T>& buffer)
{
    if (items.size() < 2)
        return;
    constexpr int digitBits = 8;
    constexpr std::uint64_t digitMask = (std::uint64_t(1) << digitBits) - 1;
    std::uint64_t differ = 0;
    const std::uint64_t first = keyOf(items.front());
    for (const T& item : items)
        differ |= keyOf(item) ^ first;
    buffer.resize(items.size());
    std::vector<std::size_t> start(std::size_t(digitMask) + 2);
    for (int shift = 0; shift < 64; shift += digitBits) {
        if (((differ >> shift) & digitMask) == 0)
            continue;
        std::fill(start.begin(), start.end(), 0);
        for (const T& item : items)
            ++start[((keyOf(item) >> shift) & digitMask) + 1];
        for (std::size_t b = 0; b <= digitMask; ++b)
            start[b + 1] += start[b];
        for (const T& item : items)
            buffer[start[(keyOf(item) >> shift) & digitMask]++] = item;
        items.swap(buffer);
    }
}

template <class T, class KeyOf>
void radixSort(std::vector<T>& items, KeyOf keyOf)
{
    std::vector<T> buffer;
    radixSort(items, keyOf, buffer);
}

template <class T>
void radixSort(std::vector<T>& items)
{
    radixSort(items, [](const T& item) { return item.key; });
}

struct KeyedRow {
    std::uint64_t key;
    int row;
};

// The keys `collect` hands over (a key and a row index each, in any order)
// placed by row index, so that equal keys keep the rows' display order; the
// rows it leaves out (pinned) are dropped. One array of `rows` entries,
// filled in place: no second copy to put them in order.
template <class T, class Collect>
void keysByRow(std::vector<T>& keyed, std::size_t rows, Collect collect)
{
    keyed.assign(rows, T {});
    for (T& k : keyed)
        k.row = -1;
    collect(keyed);
    keyed.erase(std::remove_if(keyed.begin(), keyed.end(), [](const T& k) { return k.row < 0; }), keyed.end());
}

template <class T, class Collect>
std::vector<T> keysByRow(std::size_t rows, Collect collect)
{
    std::vector<T> keyed;
    keysByRow(keyed, rows, collect);
    return keyed;
}

template <class T>
std::vector<int> rowsOf(const std::vector<T>& keyed)
{
    std::vector<int> out;
    out.reserve(keyed.size());
    for (const T& k : keyed)
        out.push_back(k.row);
    return out;
}

// The rows that `collect` hands over (a key and a row index each) ordered by
// their keys: flag set puts the largest value on top, clear the smallest;
// equal values keep the rows' order.
template <class Collect>
std::vector<int> sortedRows(bool flag, std::size_t rows, Collect collect)
{
    // Kept from one sort to the next: for a list of 100,000 rows these are
    // megabytes, which the allocator would give back to the system after
    // each sort and fault in again page by page on the next one; on a
    // virtual machine that took most of such a sort's time.
    thread_local std::vector<KeyedRow> keyed, buffer;
    keysByRow(keyed, rows, [&](std::vector<KeyedRow>& at) {
        collect([&](std::uint64_t key, int row) { at[std::size_t(row)] = {flag ? ~key : key, row}; });
    });
    radixSort(keyed, [](const KeyedRow& item) { return item.key; }, buffer);
    return rowsOf(keyed);
}

// The case-folded text as UTF-8, without allocating per text.
void foldToUtf8(const QString& text, std::string& out)
{
    out.clear();
    const qsizetype n = text.size();
    for (qsizetype k = 0; k < n; ++k) {
        char32_t c = text.at(k).unicode();
        if (QChar::isHighSurrogate(c) && k + 1 < n && text.at(k + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++k).unicode());
        c = QChar::toCaseFolded(c);
        if (c == 0)
            continue;  // a zero would end the key
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

// Texts in the locale's collation, ignoring case: the collation key of each
// case-folded text (strxfrm under the process's LC_COLLATE) kept in one
// buffer. The rows are first put in order by the first sixteen bytes of
// their keys, then each run of equal beginnings by the whole keys.
template <class Collect>
std::vector<int> sortedTextRows(bool flag, std::size_t rows, Collect collect)
{
    struct Key {
        std::uint64_t key;   // bytes 0-7 of the collation key, inverted for the other order
        std::uint64_t key2;  // bytes 8-15
        std::size_t offset;
        int row;
    };
    std::string keys;
    std::string folded;  // the case-folded text in UTF-8, reused for every row
    keys.reserve(rows * 16);
    std::vector<Key> keyed = keysByRow<Key>(rows, [&](std::vector<Key>& at) {
        collect([&](const QString& text, int i) {
            foldToUtf8(text, folded);
            const std::size_t need = std::strxfrm(nullptr, folded.c_str(), 0);
            const std::size_t offset = keys.size();
            keys.resize(offset + need + 1);
            std::strxfrm(keys.data() + offset, folded.c_str(), need + 1);
            std::uint64_t prefix = 0, prefix2 = 0;
            for (std::size_t b = 0; b < 8; ++b)
                prefix = (prefix << 8) | (b < need ? std::uint8_t(keys[offset + b]) : 0u);
            for (std::size_t b = 8; b < 16; ++b)
                prefix2 = (prefix2 << 8) | (b < need ? std::uint8_t(keys[offset + b]) : 0u);
            at[std::size_t(i)] = {flag ? ~prefix : prefix, flag ? ~prefix2 : prefix2, offset, i};
        });
    });
    radixSort(keyed, [](const Key& k) { return k.key2; });
    radixSort(keyed);
    const char* base = keys.data();
    for (std::size_t from = 0; from < keyed.size();) {
        std::size_t to = from + 1;
        while (to < keyed.size() && keyed[to].key == keyed[from].key && keyed[to].key2 == keyed[from].key2)
            ++to;
        if (to - from > 1)
            std::stable_sort(keyed.begin() + std::ptrdiff_t(from), keyed.begin() + std::ptrdiff_t(to), [&](const Key& a, const Key& b) {
                const int c = std::strcmp(base + a.offset, base + b.offset);
                return flag ? c > 0 : c < 0;
            });
        from = to;
    }
    return rowsOf(keyed);
}

} // namespace

void CExtGrid::RemoveSortMark(int controlColumn)
{
    if (controlColumn <= 0 || controlColumn >= Cols())
        return;
    QString text = TextMatrix(0, controlColumn);
    if (text.endsWith(QStringLiteral(" v")) || text.endsWith(QStringLiteral(" ^"))) {
        text.chop(2);
        SetTextMatrix(0, controlColumn, text);
    }
}

void CExtGrid::SortByColumn(int c, bool flag)
{
    if (c == 0) {
        RemoveSortMark(m_sortColumn);
        m_sortColumn = 0;
        return;
    }
    if (c < 0 || c >= Cols())
        return;
    const s_GridColumn* column = GetColumnAt(c - 1);
    if (!column)
        return;
    m_sortAscending = flag;
    int cur = m_curRow;
    m_curRow = -1;
    CExtGridRedrawLock lock(*this);
    CExtWaitCursor wait;

    const int n = m_data.RowCount();
    const int p = c - 1;
    const CompareKind kind = compareKindOf(column->domain, column->flags);
    if (kind != CompareKind::Never && n > 1) {
        // Sort keys once per row, read in memory order; the keys alone are
        // then put in order. `places` are the indexes of the rows that may move.
        std::vector<char> pinned(std::size_t(n), 0);
        const bool texts = kind == CompareKind::Text;
        auto visit = [&](auto keyOf) {
            m_data.ForEachInMemoryOrder(p, texts, [&](const s_GridRow& row, int index) {
                if (row.flags & RowPinned)
                    pinned[std::size_t(index)] = 1;
                else
                    keyOf(row.cells[std::size_t(p)], index);
            });
        };
        std::vector<int> sorted;
        switch (kind) {
        case CompareKind::Int:
            sorted = sortedRows(flag, std::size_t(n), [&](auto add) { visit([&](const s_GridCell& c, int i) { add(orderedBits(std::int64_t(c.value.Int())), i); }); });
            break;
        case CompareKind::Int64:
            sorted = sortedRows(flag, std::size_t(n), [&](auto add) { visit([&](const s_GridCell& c, int i) { add(orderedBits(c.value.Int64()), i); }); });
            break;
        case CompareKind::Double:
            sorted = sortedRows(flag, std::size_t(n), [&](auto add) { visit([&](const s_GridCell& c, int i) { add(orderedBits(c.value.Date()), i); }); });
            break;
        default:
            sorted = sortedTextRows(flag, std::size_t(n), [&](auto add) { visit([&](const s_GridCell& c, int i) { add(c.text, i); }); });
            break;
        }
        std::vector<int> places;
        places.reserve(sorted.size());
        for (int i = 0; i < n; ++i)
            if (!pinned[std::size_t(i)])
                places.push_back(i);

        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            order[std::size_t(i)] = i;
        for (std::size_t k = 0; k < places.size(); ++k)
            order[std::size_t(places[k])] = sorted[k];

        // The control's rows move along with the stored rows: each row keeps
        // its texts, colours, fonts, pictures and height; nothing is reformatted.
        m_data.Permute(order);
        PermuteDataRows(order);
        // Where the current record went (the record itself, not a row with an equal key).
        const auto movedTo = [&order](int row) { return int(std::find(order.begin(), order.end(), row) - order.begin()); };
        if (cur >= 0)
            cur = movedTo(cur);
        // The cell being typed in goes with its record: what is typed is
        // taken for the row it was typed in.
        if (m_editor && m_data.IsValidRow(m_editRow - 1))
            m_editRow = movedTo(m_editRow - 1) + 1;
    }

    RemoveSortMark(m_sortColumn);
    RemoveSortMark(c);
    SetTextMatrix(0, c, TextMatrix(0, c) + (flag ? QStringLiteral(" ^") : QStringLiteral(" v")));
    m_sortColumn = c;

    if (m_data.IsValidRow(cur))
        SetCurRow(cur);
    PlaceEditor();
}
