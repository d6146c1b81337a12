// CDAODynamicTableList: the table objects registered for one connection, found
// by table ID. System tables are held, not owned; module tables handed over
// with owned = true are destroyed by the list.
#pragma once

#include "catalogue/CDataAccessObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CExtDatabase;

struct s_DAOTableEntry {
    CDataAccessObjectBase* table = nullptr;
    bool owned = false;
};

class CDAODynamicTableList
{
public:
    CDAODynamicTableList() = default;
    ~CDAODynamicTableList();
    CDAODynamicTableList(const CDAODynamicTableList&) = delete;
    CDAODynamicTableList& operator=(const CDAODynamicTableList&) = delete;

    int Find(std::int64_t tableID) const;
    bool Exists(std::int64_t tableID) const { return Find(tableID) >= 0; }
    // Logs and throws CResourceException for a table that is not registered.
    CDataAccessObjectBase* GetBase(std::int64_t tableID) const;
    // The table object as its own class (nullptr when it is of another class);
    // fails as GetBase for an unregistered ID.
    template <class T>
    T* Get(std::int64_t tableID) const
    {
        return dynamic_cast<T*>(GetBase(tableID));
    }
    QString GetTableName(std::int64_t tableID) const;
    // Throws CMemoryException for a null table and CZQException for a table ID
    // already present; the list is then unchanged.
    CDataAccessObjectBase* Add(CDataAccessObjectBase* table, bool owned);
    // Takes ownership of a module's table object.
    CDataAccessObjectBase* Add(std::unique_ptr<CDataAccessObjectBase> table);
    void Reset(bool remove);
    void LogUsage(CExtDatabase& db) const;

    int GetSize() const { return static_cast<int>(m_entries.size()); }
    const s_DAOTableEntry& GetAt(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }

private:
    std::vector<s_DAOTableEntry> m_entries;
    std::vector<std::unique_ptr<CDataAccessObjectBase>> m_owned;
};
