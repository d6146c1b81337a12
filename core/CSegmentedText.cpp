// CSegmentedText.
#include "core/CSegmentedText.h"

// Builds a text from tagged runs and joins them into a flat string only when one is asked for.
// Additions go through AddRun, which drops empty texts and merges equal neighbours, so no stored
// run is empty. Changes set m_dirty, and GetText then rebuilds m_flat once and keeps it for later
// calls.
CSegmentedText::CSegmentedText(const QString& text, const void* tag, int flag)
{
    AddRun({tag, flag, text});
}

CSegmentedText::CSegmentedText(const CSegmentedText& other)
{
    *this = other;
}

CSegmentedText& CSegmentedText::operator=(const CSegmentedText& other)
{
    if (this != &other) {
        // Only the runs are copied; the flag makes GetText rebuild the flat text here.
        m_runs = other.m_runs;
        m_dirty = true;
    }
    return *this;
}

void CSegmentedText::Set(const QString& text)
{
    m_runs.clear();
    m_dirty = true;
    AddRun({nullptr, 0, text});
}

void CSegmentedText::AddRun(const s_TextRun& run)
{
    if (run.text.isEmpty())
        return;
    if (!m_runs.empty() && m_runs.back().tag == run.tag && m_runs.back().flag == run.flag)
        m_runs.back().text += run.text;
    else
        m_runs.push_back(run);
    m_dirty = true;
}

void CSegmentedText::Append(const CSegmentedText& other)
{
    const std::vector<s_TextRun> runs = other.m_runs; // other may be *this
    for (const auto& run : runs)
        AddRun(run);
}

void CSegmentedText::AppendText(const QString& text)
{
    AddRun({nullptr, 0, text});
}

void CSegmentedText::Clear()
{
    m_runs.clear();
    m_flat.clear();
    // No runs and an empty flat text already agree, so no rebuild is due.
    m_dirty = false;
}

const QString& CSegmentedText::GetText() const
{
    if (m_dirty) {
        QString flat;
        flat.reserve(GetLength());
        for (const auto& run : m_runs)
            flat += run.text;
        m_flat = flat;
        m_dirty = false;
    }
    // The reference is to the member itself: a later change followed by another GetText alters
    // what the caller sees.
    return m_flat;
}

int CSegmentedText::GetLength() const
{
    qsizetype length = 0;
    for (const auto& run : m_runs)
        length += run.text.size();
    return static_cast<int>(length);
}

int CSegmentedText::Compare(const QString& text) const
{
    return QString::localeAwareCompare(GetText().toCaseFolded(), text.toCaseFolded());
}

void CSegmentedText::TrimRight(const QString& characters)
{
    // The characters are a set, not a suffix, and the trim crosses runs: with ", " the runs "ab",
    // "," and " ," leave just "ab".
    while (!m_runs.empty()) {
        QString& text = m_runs.back().text;
        while (!text.isEmpty() && characters.contains(text.back()))
            text.chop(1);
        if (!text.isEmpty())
            break;
        m_runs.pop_back();
    }
    m_dirty = true;
}

CSegmentedText operator+(const CSegmentedText& a, const QString& b)
{
    CSegmentedText result(a);
    result.AppendText(b);
    return result;
}

CSegmentedText operator+(const QString& a, const CSegmentedText& b)
{
    CSegmentedText result(a);
    result.Append(b);
    return result;
}

CSegmentedText operator+(const CSegmentedText& a, const CSegmentedText& b)
{
    CSegmentedText result(a);
    result.Append(b);
    return result;
}
