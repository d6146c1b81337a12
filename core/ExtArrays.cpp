// Arrays, list conversion, ID pairs and key triples.
#include "core/ExtArrays.h"

#include "core/AppMessageBox.h"
#include "core/TextUtil.h"

#include <algorithm>
#include <limits>

// Searches and edits the arrays and converts them to and from separated text. The searches are
// linear and answer the first index or -1, and AddUnique and Remove build on them. When text is
// read, ForEachItem cuts it into items, and the function passed to it decides whether each one is
// refused, skipped as a duplicate or added. The readers replace what the output array held before.
int CExtIDArray::Find(std::int64_t id) const
{
    const auto it = std::find(begin(), end(), id);
    return it == end() ? -1 : static_cast<int>(it - begin());
}

// Answers the index of the ID, whether it was found or has just been appended.
int CExtIDArray::AddUnique(std::int64_t id)
{
    const int index = Find(id);
    return index >= 0 ? index : Add(id);
}

// Takes out the first occurrence only; a list filled with Add can hold the ID again further on.
void CExtIDArray::Remove(std::int64_t id)
{
    const int index = Find(id);
    if (index >= 0)
        RemoveAt(index);
}

int CExtIntArray::Find(int value) const
{
    const auto it = std::find(begin(), end(), value);
    return it == end() ? -1 : static_cast<int>(it - begin());
}

int CExtIntArray::AddUnique(int value)
{
    const int index = Find(value);
    return index >= 0 ? index : Add(value);
}

int CExtIntArray::Remove(int value)
{
    const int index = Find(value);
    // Missing is -1 and not 0, because 0 is the count left after removing the last value.
    if (index < 0)
        return -1;
    RemoveAt(index);
    return GetSize();
}

QString CExtIntArray::ToString(const QString& separator) const
{
    QString out;
    for (const int v : *this)
        out += QString::number(v) + separator;
    // Works on single characters, so a separator must not contain digits, or the end of the last
    // number would be cut too.
    while (!out.isEmpty() && separator.contains(out.back()))
        out.chop(1);
    return out;
}

// Zeros and duplicates are kept, and the old contents are dropped even when the text is empty.
void CExtIntArray::FromString(const QString& text, const QString& separator)
{
    String2List(text, *this, separator, false, true);
}

int CExtStringArray::Find(const QString& text, bool noCase) const
{
    const auto cs = noCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < GetSize(); ++i)
        if ((*this)[static_cast<std::size_t>(i)].compare(text, cs) == 0)
            return i;
    return -1;
}

// With noCase a text that differs only in case counts as present, and the spelling stored first
// stays.
int CExtStringArray::AddUnique(const QString& text, bool noCase)
{
    const int index = Find(text, noCase);
    return index >= 0 ? index : Add(text);
}

void CExtStringArray::FromString(const QString& text, const QString& separator)
{
    String2List(text, *this, separator, false, true);
}

// Stricter than TextToInt64: the blanks and the sign that one accepts are refused here.
bool IsRIDText(QStringView text)
{
    if (text.isEmpty() || text.size() > 19)
        return false;
    // Compares with the ASCII digits, as QChar::isDigit would also accept digits of other scripts.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

std::int64_t TextToInt64(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t') || text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    std::uint64_t value = 0;
    // This is 2^63, the magnitude of the smallest 64-bit number and one more than the largest.
    constexpr std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        const auto digit = static_cast<std::uint64_t>(text[i].unicode() - '0');
        // The test is value * 10 + digit > limit, rearranged so that it cannot overflow itself.
        // Once the limit is reached, further digits leave it there or return it to the limit.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;  // saturate instead of wrapping
        ++i;
    }
    // The smallest number is answered directly, because its magnitude does not fit a signed 64-bit
    // number and could not be negated.
    if (negative)
        return value >= limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(value);
    return value >= limit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(value);
}

namespace {

// Calls item(text) for each separated item of the working text.
template <class Fn>
void ForEachItem(const QString& text, const QString& separator, QString& work, Fn item)
{
    // The working text belongs to the caller, so that its item function can quote the whole list
    // in a message.
    work = text;
    // An item is handed on only when a separator follows it; without this the last one would be
    // lost.
    EnsureTrailing(work, separator);
    qsizetype start = 0;
    qsizetype at = work.indexOf(separator, 0);
    while (at >= 0) {
        item(work.mid(start, at - start));
        start = at + 1; // a blank behind ", " stays in front of the next item
        at = work.indexOf(separator, at + 1);
    }
}

template <class Array>
void NumbersFromText(const QString& text, Array& out, const QString& separator, bool unique, bool allowZero, bool low32)
{
    // Emptied before the checks, so an empty text or separator gives an empty list and not the old
    // one.
    out.RemoveAll();
    if (text.isEmpty() || separator.isEmpty())
        return;
    QString work;
    ForEachItem(text, separator, work, [&](const QString& item) {
        std::int64_t value = TextToInt64(item);
        // Keeps the low 32 bits and reads them as signed: 4294967295 becomes -1, and 4294967296
        // becomes 0, which the next check treats like a typed 0.
        if (low32)
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
        // An item without leading digits also reads as 0 and is refused here. The return leaves
        // only this item's call, so the remaining items are still read.
        if (value == 0 && !allowZero) {
            AppMessageBox(QStringLiteral("String2List: 0 parameter in ") + work, MB_OK);
            return;
        }
        if (unique && out.Find(static_cast<typename Array::value_type>(value)) >= 0)
            return;
        out.Add(static_cast<typename Array::value_type>(value));
    });
}

} // namespace

void String2List(const QString& text, CExtIDArray& out, const QString& separator, bool unique, bool allowZero)
{
    NumbersFromText(text, out, separator, unique, allowZero, false);
}

void String2List(const QString& text, CExtIntArray& out, const QString& separator, bool unique, bool allowZero)
{
    NumbersFromText(text, out, separator, unique, allowZero, true);
}

// Items are not trimmed: "a, b" split at ", " gives "a" and " b". Two separators in a row, as in
// "a::b" split at ":", make an empty item between them.
void String2List(const QString& text, CExtStringArray& out, const QString& separator, bool unique, bool allowEmpty)
{
    // The text must not be an element of the output array, since this destroys the elements before
    // the text is read.
    out.RemoveAll();
    if (text.isEmpty() || separator.isEmpty())
        return;
    QString work;
    ForEachItem(text, separator, work, [&](const QString& item) {
        if (item.isEmpty() && !allowEmpty) {
            AppMessageBox(QStringLiteral("String2List: empty parameter in ") + work, MB_OK);
            return;
        }
        if (unique && out.Find(item) >= 0)
            return;
        out.Add(item);
    });
}

void String2StringList(const QString& text, const QString& separator, CExtStringArray& out)
{
    String2List(text, out, separator, false, true);
}

void IDList2String(QString& out, const CArrayEx<std::int64_t, std::int64_t>& ids, const QString& separator)
{
    out.clear();
    for (const auto id : ids)
        out += QString::number(id) + separator;
}

QString JoinIDs(const std::vector<std::int64_t>& ids, const QString& separator)
{
    QString out;
    for (const auto id : ids)
        out += QString::number(id) + separator;
    while (!out.isEmpty() && !separator.isEmpty() && separator.contains(out.back()))
        out.chop(1);
    return out;
}

void JoinIntArray(QString& out, const CArrayEx<int, int>& values, const QString& separator)
{
    out.clear();
    for (const int v : values)
        out += QString::number(static_cast<std::int64_t>(v)) + separator;
}

// Compares character codes, not the order of a language: without ignoreCase "Z" comes before "a".
void CExtStringArray::Sort(bool ignoreCase)
{
    const auto cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::stable_sort(begin(), end(), [cs](const QString& a, const QString& b) { return a.compare(b, cs) < 0; });
}

// Nothing is escaped, so a string that contains the separator is read back by String2List as
// several items.
void StringList2String(QString& out, const CArrayEx<QString, const QString&>& strings, const QString& separator)
{
    out.clear();
    for (const auto& s : strings)
        out += s + separator;
}

// With both values 0 the first pair is found, and an empty array gives -1. The wildcard applies to
// the arguments only; a 0 stored in a pair is matched like any number.
int FindIDPair(const CIDPairArray& pairs, std::int64_t first, std::int64_t second)
{
    for (int i = 0; i < pairs.GetSize(); ++i) {
        const auto& p = pairs[static_cast<std::size_t>(i)];
        if ((first == 0 || p.first == first) && (second == 0 || p.second == second))
            return i;
    }
    return -1;
}

void MergeIDPairs(CIDPairArray& target, const CIDPairArray& source, bool byFirst, bool bySecond)
{
    // The target grows during the loop, so pairs of the source are also checked against each
    // other: (1, 5) and (1, 6) with byFirst add only the first. With both flags set, one matching
    // half is enough to skip a pair; with neither, every pair is added.
    for (const auto& p : source) {
        const bool present = (byFirst && FindIDPair(target, p.first, 0) >= 0)
            || (bySecond && FindIDPair(target, 0, p.second) >= 0);
        if (!present)
            target.Add(p);
    }
}

// Unlike in FindIDPair, 0 is an ordinary value here, and all three numbers must be equal.
int FindKeyTriple(const CArrayEx<s_KeyTriple, const s_KeyTriple&>& triples, int a, int b, int c)
{
    for (int i = 0; i < triples.GetSize(); ++i) {
        const auto& t = triples[static_cast<std::size_t>(i)];
        if (t.a == a && t.b == b && t.c == c)
            return i;
    }
    return -1;
}
