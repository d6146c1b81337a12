// The start cache: which tables the facade keeps in memory and how. Registers
// 24 of the facade's system-table objects and creates the nine module-table
// objects, for the caching set (startcache >= 0) or the uncached set (< 0).
#pragma once

#include <cstdint>
#include <vector>

class CDynDatabase;

namespace zq::edition {

struct s_StartCacheEntry {
    std::int64_t tableID;
    int cacheType;
    int hashSize;
    int rowsetSize;
};

// The registrations in order for a value of "startcache".
std::vector<s_StartCacheEntry> StartCacheEntries(int startCache);

// Registers them with the facade's cache refresh; module-table objects go to
// the table list (which then owns them). A table ID already registered is
// logged by the refresh and its new object freed.
void InitStartCache(CDynDatabase& facade, int startCache);

} // namespace zq::edition
