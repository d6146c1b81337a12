// CDAOCacheSL2S: the string-local cache. Answers which STRING_LOCAL (40) or
// STRING_LOCAL2 (70) row holds a string's version in a language, remembers
// every answer (misses included) and follows the refresh's notices of those
// two tables. Entries are keyed by the pair (table, ID), one per language; a
// row stored later replaces a remembered miss of its language.
#pragma once

#include "facade/CDAOCache.h"

#include "catalogue/IStringLocalLookup.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class CDAODynamicTableList;

struct s_Pair64 {
    std::int64_t rowID = 0;    // 0: the string has no version in the language
    std::int64_t language = 0;
};

class CDAOCacheSL2S : public CDAOCache, public IStringLocalLookup
{
public:
    explicit CDAOCacheSL2S(CDAODynamicTableList* tables);
    ~CDAOCacheSL2S() override;

    bool Register() override;
    void Unregister() override;
    void OnChange(std::int64_t tableID, std::int64_t rowID, int kind, const void* row) override;

    // The version row, 0 when there is none, -1 when the cache is not registered.
    std::int64_t Lookup(CExtDatabase& db, const QString& tableName, std::int64_t tableID, std::int64_t stringID,
                        std::int64_t language) override;
    void Store(std::int64_t tableID, std::int64_t stringID, std::int64_t rowID, std::int64_t language);
    void Remove(std::int64_t tableID, std::int64_t rowID);
    void Clear();

    // Queries run by Lookup so far (for checks).
    int QueryCount() const { return m_queries.load(); }

private:
    using Key = std::pair<std::int64_t, std::int64_t>; // (table ID, ID)
    void RemoveLocked(std::int64_t tableID, std::int64_t rowID);

    std::map<Key, std::int64_t> rowStrings;                // version row -> string
    std::map<Key, std::vector<s_Pair64>> stringRows;       // string -> one entry per language
    CDAODynamicTableList* tables;
    mutable std::mutex m_lock;
    std::atomic<int> m_queries {0};
};
