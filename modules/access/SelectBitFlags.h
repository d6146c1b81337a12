// SelectBitFlags: one tickable row per entry of an enumeration table, ticked
// where the mask has that bit; OK rebuilds the mask from the ticked rows.
#pragma once

struct s_EnumItem;

namespace zq::guard {

// TRUE and the new mask on OK; FALSE and the mask unchanged on Cancel (or
// without the host's row selection).
bool SelectBitFlags(const s_EnumItem* table, int* mask, unsigned minCount, unsigned maxCount, bool sorted);

} // namespace zq::guard
