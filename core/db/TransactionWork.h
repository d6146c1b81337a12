// Work that waits for the end of a connection's open transaction: caches
// that took in rows the transaction wrote or removed are put right when it
// is rolled back, and work that must not see the transaction half-done
// runs once it has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

class CExtDatabase;

namespace zq::db {

class TransactionWork
{
public:
    // committed: the transaction ended with a commit (false: rolled back).
    using Work = std::function<void(CExtDatabase& db, bool committed)>;

    // Keeps `work` under (owner, key); the same pair given again while it is
    // kept adds nothing (the first stays).
    void Add(const void* owner, std::int64_t key, Work work);
    // Runs everything kept, in the order it was added, and forgets it.
    // Errors of one piece of work are logged; the others still run.
    void Run(CExtDatabase& db, bool committed);
    bool Empty() const { return m_items.empty(); }

private:
    struct Item {
        const void* owner;
        std::int64_t key;
        Work work;
    };
    std::vector<Item> m_items;
    std::set<std::pair<const void*, std::int64_t>> m_keys;
};

} // namespace zq::db
