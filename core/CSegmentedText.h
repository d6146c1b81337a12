// CSegmentedText: a display text made of runs (text, tag, flag); neighbouring
// runs with the same tag and flag merge. The flat text is rebuilt on demand.
#pragma once

#include <QString>

#include <vector>

struct s_TextRun {
    const void* tag = nullptr; // not owned
    int flag = 0;
    QString text;
};

class CSegmentedText
{
public:
    CSegmentedText() = default;
    explicit CSegmentedText(const QString& text, const void* tag = nullptr, int flag = 0);
    CSegmentedText(const CSegmentedText& other);
    CSegmentedText& operator=(const CSegmentedText& other);

    void Set(const QString& text);
    void AddRun(const s_TextRun& run);
    void Append(const CSegmentedText& other);
    void AppendText(const QString& text);
    void Clear();

    const QString& GetText() const;
    QString GetString() const { return GetText(); }
    int GetLength() const;
    int GetSize() const { return static_cast<int>(m_runs.size()); }
    s_TextRun GetRun(int index) const { return m_runs.at(static_cast<std::size_t>(index)); }

    // Case-insensitive, locale-aware collation of the flat text against text.
    int Compare(const QString& text) const;
    void TrimRight(const QString& characters);

private:
    std::vector<s_TextRun> m_runs;
    mutable bool m_dirty = false;
    mutable QString m_flat;
};

CSegmentedText operator+(const CSegmentedText& a, const QString& b);
CSegmentedText operator+(const QString& a, const CSegmentedText& b);
CSegmentedText operator+(const CSegmentedText& a, const CSegmentedText& b);
