// The start cache of the system tables: which of them the facade keeps in
// memory, with which cache type, bucket count and rowset size. The program's
// start-cache module and the test hosts register the same list.
#pragma once

#include <vector>

class CDataAccessObjectBase;
class CDynDatabase;

namespace zq::facade {

// One table of the start cache.
struct StartCacheEntry {
    CDataAccessObjectBase* table;
    int cacheType;
    int hashSize;
    int rowsetSize;
};

// Every system table the facade caches at start (EXPORT_PAIR with type 5
// and 300 buckets; the translation and transfer-column tables never).
std::vector<StartCacheEntry> SystemStartCache(CDynDatabase& facade);
// Registers that list with the facade's updater (before the connection opens).
void RegisterSystemStartCache(CDynDatabase& facade);

} // namespace zq::facade
