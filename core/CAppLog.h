// CAppLog: the running log. One root log for the process (RootLog()) with the
// host's sink; module logs hand their entries to it. Safe for several threads;
// the sink is called on the user-interface thread only: entries made on other
// threads are kept and handed to the sink by a flush queued to that thread.
#pragma once

#include "core/CTimestamp.h"
#include "core/FormatString.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The levels the system logs at. The numbers are what the log keeps and what
// its readers (the console, the log file, tests) see.
enum class LogLevel : std::int16_t {
    Plain = 0,   // the console shows the text alone, without time or line end
    Error = 2,   // a failed operation, with the class and method as its source
    Warning = 3, // something refused or skipped; the operation went on
    Info = 5,    // progress and the statement log
};

struct s_LogEntry {
    LogLevel level = LogLevel::Plain;
    CTimestamp time;
    QString text;
    QString source;
};

// Non-zero: the sink has taken the entry and the log does not keep it.
using LogSinkProc = int (*)(const s_LogEntry* entry);

class CAppLog
{
public:
    static constexpr int DefaultCapacity = 100000;

    CAppLog();
    ~CAppLog();
    CAppLog(const CAppLog&) = delete;
    CAppLog& operator=(const CAppLog&) = delete;

    void SetOutput(CAppLog* parent, LogSinkProc sink, int capacity);
    void Add(const s_LogEntry& entry);

    template <class... Args>
    void Log(LogLevel level, QStringView format, const Args&... args)
    {
        AddFormatted(QString(), level, FormatString(format, args...));
    }
    template <class... Args>
    void LogSource(const QString& source, LogLevel level, QStringView format, const Args&... args)
    {
        AddFormatted(source, level, FormatString(format, args...));
    }

    void Flush();

    // Kept entries, oldest first (for the console and tests).
    std::vector<s_LogEntry> GetEntries() const;
    int GetCount() const;
    int GetCapacity() const;

private:
    void AddFormatted(const QString& source, LogLevel level, QString text);
    CAppLog* Root();
    void QueueFlush();

    mutable std::recursive_mutex m_mutex;
    std::vector<s_LogEntry> m_entries;
    std::atomic<LogSinkProc> m_sink {nullptr};
    std::atomic<CAppLog*> m_parent {nullptr};
    int m_capacity = DefaultCapacity;
    std::atomic<bool> m_flushQueued {false};
    // Lets a queued flush see that the log is gone.
    std::shared_ptr<CAppLog*> m_alive;
};

namespace zq {
// The process's root log; the host sets its sink at start-up.
CAppLog& RootLog();
}
