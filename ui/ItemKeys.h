// The 64-bit keys of a keyed item control. An item's item data is the 1-based
// index of its key here (0: no key); deleting an item leaves its key behind,
// emptying the control empties the keys.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zq::ui {

class ItemKeys {
public:
    // Stores `key` for an item with `itemData`; returns the item data to keep
    // (a new index when the item had none, else the same one).
    int set(int itemData, std::int64_t key);
    // The key behind an item data; none for 0, negative or beyond the keys.
    std::optional<std::int64_t> get(int itemData) const;
    void clear() { m_keys.clear(); }
    int size() const { return int(m_keys.size()); }

private:
    std::vector<std::int64_t> m_keys;
};

} // namespace zq::ui
