// CZQProcessManager: the processes modules offer, by ID; the modules keep the
// objects, the registry only points to them.
#pragma once

#include "protocol/DynProtocol.h"

#include <vector>

class CZQProcessManager
{
public:
    void Add(CZQProcess* process);
    int Find(int id) const;
    bool Exists(int id) const { return Find(id) >= 0; }
    // Raises CResourceException for an unknown ID.
    CZQProcess* Get(int id) const;
    CArrayEx<int, int> GetIDs() const;
    void RemoveAll() { m_processes.clear(); }
    int GetSize() const { return static_cast<int>(m_processes.size()); }

private:
    std::vector<CZQProcess*> m_processes;
};
