// Work run at the end of a transaction (see TransactionWork.h).
#include "core/db/TransactionWork.h"

#include "core/CurrentException.h"

namespace zq::db {

void TransactionWork::Add(std::weak_ptr<const void> owner, std::int64_t key, Work work)
{
    if (owner.expired() || !m_keys.insert({owner, key}).second)
        return;
    m_items.push_back({std::move(owner), std::move(work)});
}

void TransactionWork::Run(CExtDatabase& db, bool committed)
{
    // Work may open and end transactions of its own: it sees an empty list.
    std::vector<Item> items;
    items.swap(m_items);
    m_keys.clear();
    for (Item& item : items) {
        // Held while the work runs: its owner cannot go in the meantime.
        const auto kept = item.owner.lock();
        if (!kept)
            continue;
        try {
            item.work(db, committed);
        } catch (...) {
            zq::LogCurrentException(QStringLiteral("TransactionWork::Run"), LogLevel::Error);
        }
    }
}

} // namespace zq::db
