// A log entry as one line, its source first as the console shows it to a
// developer ("CDBThread::Tick: text"), for tests that look for what was logged.
#pragma once

#include "core/CAppLog.h"

#include <QString>

namespace zq::test {

inline QString LogLine(const s_LogEntry& entry)
{
    return entry.source.isEmpty() ? entry.text : entry.source + QStringLiteral(": ") + entry.text;
}

} // namespace zq::test
