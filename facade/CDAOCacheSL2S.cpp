// The string-local cache: lookups, stores and removals under its own lock.
#include "facade/CDAOCacheSL2S.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabString.h"

#include "core/CAppLog.h"
#include "core/db/CExtDatabase.h"

// Keeps two maps in step under one lock: from a string to its rows by language, and from a row
// back to its string. The second is needed because a deletion notice carries just a row ID. Lookup
// fills the maps from the database and OnChange from the refresh, both through Store and
// RemoveLocked. Register has to succeed first; until then Lookup answers -1.
CDAOCacheSL2S::CDAOCacheSL2S(CDAODynamicTableList* tableList) : tables(tableList) {}

CDAOCacheSL2S::~CDAOCacheSL2S()
{
    Clear();
}

bool CDAOCacheSL2S::Register()
{
    const int t1 = tables->GetBase(daoSTRING_LOCAL)->GetCacheType();
    const int t2 = tables->GetBase(daoSTRING_LOCAL2)->GetCacheType();
    if (t1 != CacheAll && t1 != CacheOnDemand) {
        zq::RootLog().LogSource(QStringLiteral("CDAOCacheSL2S::Register"), LogLevel::Info, u"Unsupported cache type for daoSTRING_LOCAL");
        return false;
    }
    if (t2 != CacheAll && t2 != CacheOnDemand) {
        zq::RootLog().LogSource(QStringLiteral("CDAOCacheSL2S::Register"), LogLevel::Info, u"Unsupported cache type for daoSTRING_LOCAL2");
        return false;
    }
    // Set after both tables have passed, so a refusal for either one leaves Lookup answering -1.
    registered = true;
    return true;
}

void CDAOCacheSL2S::Unregister()
{
    Clear();
    registered = false;
}

void CDAOCacheSL2S::OnChange(std::int64_t tableID, std::int64_t rowID, int kind, const void* row)
{
    if (tableID != daoSTRING_LOCAL && tableID != daoSTRING_LOCAL2)
        return;
    // Tested before the row, because a deletion comes with a null row.
    if (kind & CDAOCache::Deleted) {
        Remove(tableID, rowID);
    } else if (row) {
        const auto* r = static_cast<const s_StringLocal*>(row);
        Store(tableID, r->STRING, rowID, r->LANGUAGE);
    }
}

std::int64_t CDAOCacheSL2S::Lookup(CExtDatabase& db, const QString& tableName, std::int64_t tableID,
                                   std::int64_t stringID, std::int64_t language)
{
    if (!registered.load())
        return -1;
    if (stringID == 0)
        return 0;
    {
        std::lock_guard lock(m_lock);
        const auto it = stringRows.find({tableID, stringID});
        if (it != stringRows.end())
            for (const s_Pair64& p : it->second)
                if (p.language == language)
                    return p.rowID;
    }
    // The lock is not held during the query. Two threads may thus ask for the same string; Store
    // then finds the row already listed and adds no second entry.
    ++m_queries;
    const std::int64_t found = db.SQL(QStringLiteral("SELECT ID FROM \"%1\" WHERE STRING = ? AND \"LANGUAGE\" = ?").arg(tableName),
                                      false, {zq::db::QueryParam::Int64(stringID), zq::db::QueryParam::Int64(language)});
    // What an open transaction sees may still be rolled back: kept only
    // once it is committed (the refresh brings it then).
    if (db.NoTransPending())
        Store(tableID, stringID, found, language);
    return found;
}

void CDAOCacheSL2S::Store(std::int64_t tableID, std::int64_t stringID, std::int64_t rowID, std::int64_t language)
{
    std::lock_guard lock(m_lock);
    if (rowID != 0) {
        // A row that moved to another string is first turned into a miss under the old one. Row 7
        // going from string 3 to 5 leaves {0, language} under 3 and enters {7, language} under 5.
        const auto it = rowStrings.find({tableID, rowID});
        if (it != rowStrings.end() && it->second != stringID)
            RemoveLocked(tableID, rowID);
        rowStrings[{tableID, rowID}] = stringID;
    }
    auto& list = stringRows[{tableID, stringID}];
    // One entry per row; a row takes the place of its language's miss.
    for (s_Pair64& p : list)
        if (rowID != 0 && p.rowID == rowID) {
            p.language = language;
            return;
        }
    // A miss stored over a known row changes nothing, so a late miss cannot wipe out a row.
    for (s_Pair64& p : list)
        if (p.language == language && (p.rowID == 0 || rowID == 0)) {
            if (p.rowID == 0)
                p.rowID = rowID;
            return;
        }
    list.push_back({rowID, language});
}

void CDAOCacheSL2S::Remove(std::int64_t tableID, std::int64_t rowID)
{
    std::lock_guard lock(m_lock);
    RemoveLocked(tableID, rowID);
}

// The caller must hold m_lock. Store calls this and not Remove, because std::mutex cannot be
// locked twice by one thread.
void CDAOCacheSL2S::RemoveLocked(std::int64_t tableID, std::int64_t rowID)
{
    const auto it = rowStrings.find({tableID, rowID});
    if (it == rowStrings.end())
        return;
    const auto list = stringRows.find({tableID, it->second});
    if (list != stringRows.end())
        for (s_Pair64& p : list->second)
            if (p.rowID == rowID) {
                p.rowID = 0; // the language now has no version: a miss
                break;
            }
    rowStrings.erase(it);
}

void CDAOCacheSL2S::Clear()
{
    std::lock_guard lock(m_lock);
    stringRows.clear();
    rowStrings.clear();
}
