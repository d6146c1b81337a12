// CZQProcessManager: registration and lookup of processes.
#include "host/CZQProcessManager.h"

#include "host/HostErrors.h"

#include "core/CAppLog.h"

using namespace zq::host;

// Holds pointers to processes in the order they were added and finds them by a linear scan over
// their IDs. An ID already present is logged and ignored, so the first object registered keeps it.
// Find answers -1 for an unknown ID while Get logs and raises, so a caller unsure of an ID asks
// Find or Exists first.
void CZQProcessManager::Add(CZQProcess* process)
{
    const int i = Find(process->id);
    if (i >= 0) {
        zq::RootLog().LogSource(QStringLiteral("CZQProcessManager::Add"), LogLevel::Info, u"Process ID %i (%s) already exists as '%s'",
                                process->id, process->name, m_processes[static_cast<std::size_t>(i)]->name);
        return;
    }
    m_processes.push_back(process);
}

int CZQProcessManager::Find(int id) const
{
    for (std::size_t i = 0; i < m_processes.size(); ++i) {
        if (m_processes[i]->id == id)
            return static_cast<int>(i);
    }
    return -1;
}

CZQProcess* CZQProcessManager::Get(int id) const
{
    const int i = Find(id);
    if (i < 0) {
        // Logged before raising, so a failed lookup leaves a trace even where a caller catches the
        // exception.
        zq::RootLog().LogSource(QStringLiteral("CZQProcessManager::Get"), LogLevel::Error, u"Process '%i' does not exist", id);
        ThrowResource(FormatString(u"Process '%i' does not exist", id));
    }
    return m_processes[static_cast<std::size_t>(i)];
}

CArrayEx<int, int> CZQProcessManager::GetIDs() const
{
    CArrayEx<int, int> ids;
    for (const auto* p : m_processes)
        ids.Add(p->id);
    return ids;
}
