// The growable arrays of the system (CArrayEx, the ID list CExtIDArray, integer
// and string lists), separated-list conversion (String2List and the joins), ID
// pairs and key triples.
#pragma once

#include <QString>

#include <cstdint>
#include <type_traits>
#include <vector>

// Each ID in decimal followed by the separator; then every trailing character
// that occurs in the separator is cut off (1, 2, 3 with ", " gives "1, 2, 3").
QString JoinIDs(const std::vector<std::int64_t>& ids, const QString& separator);

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArrayEx : public std::vector<TYPE>
{
public:
    using std::vector<TYPE>::vector;

    int GetSize() const { return static_cast<int>(this->size()); }
    int GetCount() const { return static_cast<int>(this->size()); }
    bool IsEmpty() const { return this->empty(); }
    TYPE GetAt(int i) const { return this->at(static_cast<std::size_t>(i)); }
    void SetAt(int i, ARG_TYPE v) { this->at(static_cast<std::size_t>(i)) = v; }
    TYPE& ElementAt(int i) { return this->at(static_cast<std::size_t>(i)); }
    int Add(ARG_TYPE v) { this->push_back(v); return GetSize() - 1; }
    void InsertAt(int i, ARG_TYPE v) { this->insert(this->begin() + i, v); }
    void RemoveAt(int i, int count = 1) { this->erase(this->begin() + i, this->begin() + i + count); }
    void RemoveAll() { this->clear(); }
    void SetSize(int n) { this->resize(static_cast<std::size_t>(n)); }
    TYPE* GetData() { return this->data(); }
    const TYPE* GetData() const { return this->data(); }

    // The IDs as one text (JoinIDs); an empty array gives an empty text.
    QString Join(const QString& separator) const
        requires std::is_same_v<TYPE, std::int64_t>
    {
        return JoinIDs(*this, separator);
    }
};

class CExtIDArray : public CArrayEx<std::int64_t, std::int64_t>
{
public:
    using CArrayEx::CArrayEx;
    int Find(std::int64_t id) const;
    int AddUnique(std::int64_t id);
    void Remove(std::int64_t id);
};

class CExtIntArray : public CArrayEx<int, int>
{
public:
    using CArrayEx::CArrayEx;
    int Find(int value) const;
    int AddUnique(int value);
    // The new count, or -1 when the value was not present.
    int Remove(int value);
    QString ToString(const QString& separator) const;
    void FromString(const QString& text, const QString& separator);
};

class CExtStringArray : public CArrayEx<QString, const QString&>
{
public:
    using CArrayEx::CArrayEx;
    int Find(const QString& text, bool noCase = false) const;
    int AddUnique(const QString& text, bool noCase = false);
    QString GetString(int index) const { return GetAt(index); }
    void FromString(const QString& text, const QString& separator);
    // Ascending, in place; equal texts keep their order (neighbours are
    // exchanged only when strictly out of order).
    void Sort(bool ignoreCase);
};

// Splits text at separator; refused items are reported through AppMessageBox and skipped.
void String2List(const QString& text, CExtIDArray& out, const QString& separator, bool unique, bool allowZero);
void String2List(const QString& text, CExtStringArray& out, const QString& separator, bool unique, bool allowEmpty);
void String2List(const QString& text, CExtIntArray& out, const QString& separator, bool unique, bool allowZero);

// Splits text at separator keeping every item (duplicates and empty items).
void String2StringList(const QString& text, const QString& separator, CExtStringArray& out);

// Every item followed by the separator.
void IDList2String(QString& out, const CArrayEx<std::int64_t, std::int64_t>& ids, const QString& separator);
void StringList2String(QString& out, const CArrayEx<QString, const QString&>& strings, const QString& separator);
// Every value, widened with its sign, followed by the separator; nothing is
// cut off (1, 2 with ":" gives "1:2:").
void JoinIntArray(QString& out, const CArrayEx<int, int>& values, const QString& separator);

// The wide-text 64-bit conversion: leading blanks skipped, stops at the first
// character that is not part of the number, no digits give 0.
std::int64_t TextToInt64(QStringView text);
// True for a RID text: 1 to 19 decimal digits (so it fits a 64-bit number
// and never carries anything else into a statement).
bool IsRIDText(QStringView text);

struct s_IDPair {
    std::int64_t first = 0;
    std::int64_t second = 0;
};
using CIDPairArray = CArrayEx<s_IDPair, const s_IDPair&>;

// A value of 0 matches any value.
int FindIDPair(const CIDPairArray& pairs, std::int64_t first, std::int64_t second);
void MergeIDPairs(CIDPairArray& target, const CIDPairArray& source, bool byFirst, bool bySecond);

struct s_KeyTriple {
    int a = 0;
    int b = 0;
    int c = 0;
};
int FindKeyTriple(const CArrayEx<s_KeyTriple, const s_KeyTriple&>& triples, int a, int b, int c);
