// CDebugTrace.
#include "core/CDebugTrace.h"

#include "core/AnsiCodePage.h"
#include "core/CAppLog.h"

// Records trace entries in a fixed array or writes them straight to the log, depending on the
// mode: 0 drops them, 1 stores them, 2 logs them at once. Add makes that choice, and Dump later
// prints what mode 1 has stored. The index names the slot to be filled next, and one recursive
// mutex guards it together with the mode and the entries.
CDebugTrace::CDebugTrace(CAppLog* log) : m_log(log) {}

CAppLog& CDebugTrace::Log() const { return m_log ? *m_log : zq::RootLog(); }

// Values outside 0 to 2 are ignored. A change of mode clears neither the stored entries nor the
// index.
void CDebugTrace::SetMode(int mode)
{
    std::lock_guard lock(m_mutex);
    if (mode >= 0 && mode <= 2)
        m_mode = mode;
}

int CDebugTrace::GetMode() const
{
    std::lock_guard lock(m_mutex);
    return m_mode;
}

int CDebugTrace::GetIndex() const
{
    std::lock_guard lock(m_mutex);
    return m_index;
}

s_TraceEntry CDebugTrace::GetEntry(int slot) const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy; a slot outside 0 to 99 throws std::out_of_range.
    return m_entries.at(static_cast<std::size_t>(slot));
}

void CDebugTrace::Add(const CTimestamp& when, const QString& where, int line, const QString& text, const QString& extra)
{
    std::lock_guard lock(m_mutex);
    if (m_mode == 1) {
        // The index may rest at 100 after the last slot is filled; the next entry then wraps to
        // slot 0 and overwrites what was there.
        if (m_index >= Slots)
            m_index = 0;
        m_entries[static_cast<std::size_t>(m_index)] = {when, where, line, text, extra};
        ++m_index;
    } else if (m_mode == 2) {
        LogEntry({when, where, line, text, extra});
    }
}

void CDebugTrace::AddSource(const CTimestamp& when, const char* sourceFile, int line, const char* function, const QString& text)
{
    // Spares the text conversions while tracing is off. Add tests the mode again under its own
    // lock.
    if (GetMode() == 0)
        return;
    // The function name takes the text field and the text the extra field, so the log line ends in
    // "function (text)".
    Add(when, sourceFile ? AnsiToWide(sourceFile) : QString(), line, function ? AnsiToWide(function) : QString(), text);
}

// Steps back over the latest entry; its slot keeps the old data until the next Add overwrites it.
void CDebugTrace::Pop()
{
    std::lock_guard lock(m_mutex);
    if (m_index > 0)
        --m_index;
}

void CDebugTrace::Dump()
{
    std::lock_guard lock(m_mutex);
    Log().Log(LogLevel::Info, u"DEBUG: ----------------------------------");
    Log().Log(LogLevel::Info, u"DEBUG: mode %i", m_mode);
    DumpEntries();
}

void CDebugTrace::DumpEntries()
{
    // Dump calls this with the mutex already held, which is why the mutex has to be recursive.
    std::lock_guard lock(m_mutex);
    if (m_mode != 1)
        return;
    // Newest first: with an index of 3, slots 2, 1 and 0 are printed.
    for (int i = m_index - 1; i >= 0; --i)
        LogEntry(m_entries[static_cast<std::size_t>(i)]);
}

void CDebugTrace::LogEntry(const s_TraceEntry& entry)
{
    QString line = FormatString(u"DEBUG %s: %s, %i", entry.when.Format(TS_DATETIME), entry.where, entry.line);
    if (!entry.text.isEmpty())
        line += QStringLiteral(", ") + entry.text;
    if (!entry.extra.isEmpty())
        line += QStringLiteral(" (") + entry.extra + QStringLiteral(")");
    // Passed as an argument, not as the format, so a percent sign in the traced text is printed as
    // it stands.
    Log().Log(LogLevel::Info, u"%s", line);
}
