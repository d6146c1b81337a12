// Key bookkeeping of the keyed item controls.
#include "ui/ItemKeys.h"

namespace zq::ui {

// Hands out 1-based indexes into a growing array: the first key gets 1. A known index is
// overwritten in place, so the others keep their meaning until clear().
int ItemKeys::set(int itemData, std::int64_t key)
{
    if (itemData > 0 && itemData <= size()) {
        m_keys[size_t(itemData - 1)] = key;
        return itemData;
    }
    m_keys.push_back(key);
    return size();
}

std::optional<std::int64_t> ItemKeys::get(int itemData) const
{
    if (itemData <= 0 || itemData > size())
        return std::nullopt;
    return m_keys[size_t(itemData - 1)];
}

} // namespace zq::ui
