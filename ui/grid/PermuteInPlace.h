// PermuteInPlace: puts elements into a new order where they are, following
// the order's cycles, so that a permutation of many rows needs no second
// array of them (a fresh block of that size costs more than the moves on a
// list of 100,000 rows). Header-only.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace zq::grid {

// Element i of [first, first + order.size()) becomes the element that stood
// at order[i]; `order` is a permutation of 0 .. size - 1.
template <class RandomIt>
void PermuteInPlace(RandomIt first, const std::vector<int>& order)
{
    const std::size_t n = order.size();
    std::vector<bool> placed(n, false);
    for (std::size_t start = 0; start < n; ++start) {
        if (placed[start])
            continue;
        auto held = std::move(first[std::ptrdiff_t(start)]);
        std::size_t at = start;
        for (;;) {
            placed[at] = true;
            const std::size_t from = std::size_t(order[at]);
            if (from == start) {
                first[std::ptrdiff_t(at)] = std::move(held);
                break;
            }
            first[std::ptrdiff_t(at)] = std::move(first[std::ptrdiff_t(from)]);
            at = from;
        }
    }
}

} // namespace zq::grid
