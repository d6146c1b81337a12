// Work run at the end of a transaction (see TransactionWork.h).
#include "core/db/TransactionWork.h"

#include "core/CAppLog.h"
#include "core/CException.h"

#include <exception>

namespace zq::db {

void TransactionWork::Add(const void* owner, std::int64_t key, Work work)
{
    if (!m_keys.insert({owner, key}).second)
        return;
    m_items.push_back({owner, key, std::move(work)});
}

void TransactionWork::Run(CExtDatabase& db, bool committed)
{
    // Work may open and end transactions of its own: it sees an empty list.
    std::vector<Item> items;
    items.swap(m_items);
    m_keys.clear();
    for (Item& item : items) {
        try {
            item.work(db, committed);
        } catch (const CException& e) {
            zq::RootLog().LogSource(QStringLiteral("TransactionWork::Run"), LogLevel::Error, u"%s", e.GetMessage());
        } catch (const std::exception& e) {
            zq::RootLog().LogSource(QStringLiteral("TransactionWork::Run"), LogLevel::Error, u"%s", QString::fromLocal8Bit(e.what()));
        }
    }
}

} // namespace zq::db
