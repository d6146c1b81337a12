// The table list: lookup by table ID, registration, reset and usage lines.
#include "catalogue/CDAODynamicTableList.h"

#include "core/CResourceException.h"

#include "core/CAppLog.h"
#include "core/CZQException.h"
#include "core/FormatString.h"

// Keeps registered tables in the order they were added: m_entries holds a raw pointer for each,
// and m_owned holds the unique_ptr of those the list must destroy. GetBase, GetTableName and the
// duplicate check in Add all go through Find, a linear scan by table ID, so they agree on what is
// registered.
CDAODynamicTableList::~CDAODynamicTableList()
{
    // Owned tables are the list's: release them even when nobody reset it.
    Reset(true);
}

int CDAODynamicTableList::Find(std::int64_t tableID) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].table->GetTableID() == tableID)
            return static_cast<int>(i);
    return -1;
}

CDataAccessObjectBase* CDAODynamicTableList::GetBase(std::int64_t tableID) const
{
    const int i = Find(tableID);
    if (i >= 0)
        return m_entries[static_cast<std::size_t>(i)].table;
    const QString text = FormatString(u"Database table with ID %I64i does not exist", tableID);
    zq::RootLog().LogSource(QStringLiteral("CDAODynamicTableList::GetBase"), LogLevel::Error, u"%s", text);
    throw CResourceException(text);
}

QString CDAODynamicTableList::GetTableName(std::int64_t tableID) const
{
    // An unregistered ID gives an empty name here, where GetBase would log and throw.
    const int i = Find(tableID);
    return i < 0 ? QString() : m_entries[static_cast<std::size_t>(i)].table->GetTableName();
}

CDataAccessObjectBase* CDAODynamicTableList::Add(CDataAccessObjectBase* table, bool owned)
{
    if (!table)
        throw CMemoryException();
    if (Find(table->GetTableID()) >= 0)
        throw CZQException(FormatString(u"CDAODynamicTableList::Add: Table '%s' is already added", table->GetTableName()));
    m_entries.push_back({table, owned});
    if (owned)
        m_owned.emplace_back(table);
    return table;
}

CDataAccessObjectBase* CDAODynamicTableList::Add(std::unique_ptr<CDataAccessObjectBase> table)
{
    // Passing false keeps the raw-pointer Add from creating a second unique_ptr for the same
    // object. If it throws for a null or duplicate table, the argument still owns the object and
    // frees it.
    Add(table.get(), false);
    m_entries.back().owned = true;
    m_owned.push_back(std::move(table));
    return m_owned.back().get();
}

void CDAODynamicTableList::Reset(bool remove)
{
    // Without remove, registrations stay and each table is given its current cache type again,
    // with 1 as second argument.
    if (!remove) {
        for (const auto& e : m_entries)
            e.table->SetCacheType(e.table->GetCacheType(), 1);
        return;
    }
    // The host destroys module tables before it unloads the modules, so an
    // owned table's destructor (and the rows it cached) can run here safely.
    m_entries.clear();
    // The entries are cleared first, so no raw pointer in m_entries outlives its table.
    m_owned.clear();
}

void CDAODynamicTableList::LogUsage(CExtDatabase& db) const
{
    for (const auto& e : m_entries) {
        s_DAOUsage u;
        e.table->GetUsage(db, u);
        // The byte figure is rows times row size: 200 cached rows of 64 bytes log 12800.
        zq::RootLog().Log(LogLevel::Info, u"GetElement: %i\t\t%i\t\t(%s, cache type %i), element: %i\tloaded %i\\%i\t(%i bytes)",
                          u.getElementCount, u.directAccessCount, e.table->GetTableName(), u.cacheType, u.rowSize,
                          u.cachedRows, u.dbRows, u.cachedRows * u.rowSize);
    }
}
