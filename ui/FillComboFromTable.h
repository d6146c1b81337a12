// FillComboFromTable: fills a keyed combo with the display texts of records
// of a cached table, in the order of the keys. A template, so that this
// library needs no link to the table layer: any table type whose
// GetDisplayValue(db, id, display arguments...) gives a CSegmentedText fits.
// The display arguments (language, flags) come last here, after the prefix
// and suffix, since their number follows the table type.
#pragma once

#include "core/CSegmentedText.h"
#include "ui/CExtCombo.h"

#include <QString>

#include <cstdint>
#include <vector>

template <class Db, class Table, class... DisplayArgs>
int FillComboFromTable(CExtCombo& combo, Db& db, Table& table, const std::vector<std::int64_t>& keys,
                       const QString& prefix, const QString& suffix, const DisplayArgs&... display)
{
    int added = 0;
    for (const std::int64_t key : keys) {
        const CSegmentedText text = table.GetDisplayValue(db, key, display...);
        combo.AddItem(prefix + text.GetText() + suffix, key);
        ++added;
    }
    return added;
}
