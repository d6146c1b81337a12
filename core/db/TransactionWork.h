// Work that waits for the end of a connection's open transaction: caches
// that took in rows the transaction wrote or removed are put right when it
// is rolled back, and work that must not see the transaction half-done
// runs once it has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
    // kept adds nothing (the first stays). The owner is known by its token
    // (a pointer it shares), not by its address: work of an owner that is
    // gone never runs, and a new owner at the same address is another owner.
    void Add(std::weak_ptr<const void> owner, std::int64_t key, Work work);
    // Runs everything kept whose owner still lives, in the order it was
    // added, and forgets it all. Errors of one piece of work are logged;
    // the others still run.
    void Run(CExtDatabase& db, bool committed);
    bool Empty() const { return m_items.empty(); }

private:
    using Key = std::pair<std::weak_ptr<const void>, std::int64_t>;
    struct KeyOrder {
        bool operator()(const Key& a, const Key& b) const
        {
            if (a.first.owner_before(b.first))
                return true;
            if (b.first.owner_before(a.first))
                return false;
            return a.second < b.second;
        }
    };
    struct Item {
        std::weak_ptr<const void> owner;
        Work work;
    };
    std::vector<Item> m_items;
    // A kept token holds its owner's bookkeeping: no new owner gets it.
    std::set<Key, KeyOrder> m_keys;
};

} // namespace zq::db
