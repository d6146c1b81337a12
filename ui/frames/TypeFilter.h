// s_TypeFilter: one kind of record a picker offers (16 bytes): the table ID
// and one of its object types.
#pragma once

#include <cstdint>

struct s_TypeFilter {
    std::int64_t table = 0;
    std::int32_t otype = 0;
    std::int32_t unused = 0;
};
static_assert(sizeof(s_TypeFilter) == 16);
