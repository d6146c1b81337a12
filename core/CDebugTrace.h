// CDebugTrace: an in-memory trace of up to 100 entries, switched and dumped
// into the log by the console command debug.
#pragma once

#include "core/CTimestamp.h"

#include <QString>

#include <array>
#include <mutex>

class CAppLog;

struct s_TraceEntry {
    CTimestamp when;
    QString where;
    int line = 0;
    QString text;
    QString extra;
};

class CDebugTrace
{
public:
    static constexpr int Slots = 100;

    // log: where entries are written (the root log when null).
    explicit CDebugTrace(CAppLog* log = nullptr);

    void SetMode(int mode);
    int GetMode() const;
    int GetIndex() const;
    s_TraceEntry GetEntry(int slot) const;

    void Add(const CTimestamp& when, const QString& where, int line, const QString& text, const QString& extra);
    void AddSource(const CTimestamp& when, const char* sourceFile, int line, const char* function, const QString& text);
    void Pop();
    void Dump();
    void DumpEntries();
    void LogEntry(const s_TraceEntry& entry);

private:
    CAppLog& Log() const;

    mutable std::recursive_mutex m_mutex;
    std::array<s_TraceEntry, Slots> m_entries;
    int m_index = 0;
    int m_mode = 0;
    CAppLog* m_log;
};
