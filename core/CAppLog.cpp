// CAppLog: keeping, halving, handing on and flushing entries.
#include "core/CAppLog.h"

#include "core/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

// Collects log entries from several threads and passes them to one sink. Each Add climbs to the
// root log, which offers the entry to the sink on the user-interface thread or else keeps it and
// queues a flush there. Entries that a log holds itself, such as those added before it was given a
// parent, move on when its Flush is called. The recursive mutex guards the entries and the
// capacity, and the alive token ties queued flushes to the life of the log.
CAppLog::CAppLog() : m_alive(std::make_shared<CAppLog*>(this)) {}

CAppLog::~CAppLog()
{
    *m_alive = nullptr;
}

void CAppLog::SetOutput(CAppLog* parent, LogSinkProc sink, int capacity)
{
    // An odd capacity is raised by one so that halving is exact: 7 becomes 8, and a full log then
    // keeps 4.
    std::lock_guard lock(m_mutex);
    m_parent = parent;
    m_sink = sink;
    m_capacity = capacity % 2 != 0 ? capacity + 1 : capacity;
}

CAppLog* CAppLog::Root()
{
    // The chain must end in a log without a parent, or this loop never stops.
    CAppLog* log = this;
    while (CAppLog* parent = log->m_parent.load())
        log = parent;
    return log;
}

void CAppLog::Add(const s_LogEntry& entry)
{
    CAppLog* root = Root();
    std::lock_guard lock(root->m_mutex);
    if (const LogSinkProc sink = root->m_sink.load()) {
        if (zq::IsMainThread()) {
            if (sink(&entry) != 0)
                return;
        } else {
            // Queued before the entry is stored, yet the flush cannot miss it: Flush needs the
            // root mutex, which is held here until Add returns.
            root->QueueFlush();
        }
    }
    root->m_entries.push_back(entry);
    // With the default 100000, the entry that fills the log cuts it to the newest 50000. A
    // capacity of zero or less keeps nothing.
    if (static_cast<long long>(root->m_entries.size()) >= root->m_capacity) {
        // Keep the newer half, in order.
        const auto keep = static_cast<std::size_t>(std::max(0, root->m_capacity / 2));
        root->m_entries.erase(root->m_entries.begin(), root->m_entries.end() - static_cast<std::ptrdiff_t>(keep));
    }
}

void CAppLog::AddFormatted(const QString& source, LogLevel level, QString text)
{
    s_LogEntry entry;
    entry.level = level;
    entry.text = std::move(text);
    entry.source = source;
    entry.time = TimestampNow(); // after formatting
    Add(entry);
}

void CAppLog::QueueFlush()
{
    auto* app = QCoreApplication::instance();
    // One queued flush serves all entries added until it runs. Without an application the flag
    // stays clear, so a later call can still queue one.
    if (!app || m_flushQueued.exchange(true))
        return;
    std::weak_ptr<CAppLog*> alive = m_alive;
    QMetaObject::invokeMethod(app, [alive] {
        // The flag is cleared before flushing, so an entry arriving afterwards can queue the next
        // flush.
        if (auto token = alive.lock(); token && *token) {
            (*token)->m_flushQueued = false;
            (*token)->Flush();
        }
    }, Qt::QueuedConnection);
}

void CAppLog::Flush()
{
    std::lock_guard lock(m_mutex);
    CAppLog* parent = m_parent.load();
    const LogSinkProc sink = m_sink.load();
    if (!parent && sink && !zq::IsMainThread()) {
        QueueFlush(); // the sink runs on the user-interface thread only
        return;
    }
    std::vector<s_LogEntry> entries;
    // Swapped out first, because a sink that logs would otherwise change the vector being walked;
    // the recursive mutex lets it in on the same thread.
    entries.swap(m_entries);
    for (const auto& entry : entries) {
        if (parent)
            parent->Add(entry);
        else if (sink)
            sink(&entry);
    }
}

std::vector<s_LogEntry> CAppLog::GetEntries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

int CAppLog::GetCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

int CAppLog::GetCapacity() const
{
    std::lock_guard lock(m_mutex);
    return m_capacity;
}

CAppLog& zq::RootLog()
{
    static CAppLog root;
    return root;
}
