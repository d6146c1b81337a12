// SelectBitFlags through the host's row selection.
#include "modules/access/SelectBitFlags.h"

#include "modules/access/GuardModule.h"

#include "core/EnumTables.h"
#include "core/SelectRow.h"

namespace zq::guard {

// Shows a mask as tickable rows and rebuilds it from the answer. The table ends at its first
// negative value, and the mask is written only after the host returns 1.
bool SelectBitFlags(const s_EnumItem* table, int* mask, unsigned minCount, unsigned maxCount, bool sorted)
{
    s_DynServices* s = State().services;
    if (!table || !mask || !s || !s->SelectRows)
        return false;
    QList<s_SelectRow> rows;
    for (const s_EnumItem* item = table; item->value >= 0; ++item) {
        // A mask holds bits 0 to 31 only.
        if (item->value > 31)
            continue;
        rows.append(s_SelectRow(item->value, QString::fromUtf16(item->text), (*mask >> item->value) & 1, 0, 0));
    }
    if (s->SelectRows(&rows, minCount, maxCount, sorted ? 1 : 0) != 1)
        return false;
    // Starts from zero, so only ticked rows set bits: IDs 0 and 2 give 5. Unsigned, so that bit 31
    // can be shifted in.
    unsigned bits = 0;
    for (const s_SelectRow& row : rows)
        if (row.ticked)
            bits |= 1u << row.ID;
    *mask = static_cast<int>(bits);
    return true;
}

} // namespace zq::guard
