// FillComboFromIndexList: fills a keyed combo with the elements of an index
// list (LINDEX_ELEM rows of one LINDEX list number), each element's NAME as
// the text and its VALUE as the key, in the order of VALUE. A template, so
// that this library needs no link to the table layer: any LINDEX table type
// whose FillSelectRows(db, number, rows) gives the elements as s_SelectRow
// rows (ID = VALUE, text = NAME) fits.
#pragma once

#include "core/SelectRow.h"
#include "core/TextUtil.h"
#include "ui/CExtCombo.h"

#include <QList>

#include <cstdint>

// Empties the combo first. Without `mask`: every element when `value` is
// negative, else the element(s) whose VALUE equals it. With `mask`, `value`
// is a bit set and each element whose VALUE (mod 32) names a set bit is
// added. A list number that has no elements leaves the combo empty. Returns
// the number of items added.
template <class Db, class Lindex>
int FillComboFromIndexList(Lindex& lindex, Db& db, int list, CExtCombo& combo, int value, bool mask)
{
    QList<s_SelectRow> elements;
    lindex.FillSelectRows(db, list, elements);
    combo.ResetContent();
    int added = 0;
    for (const s_SelectRow& e : elements) {
        const int elementValue = static_cast<int>(e.ID);
        const bool wanted = mask ? TestBit(value, elementValue) != 0 : (value < 0 || elementValue == value);
        if (!wanted)
            continue;
        combo.AddItem(e.text, e.ID);
        ++added;
    }
    return added;
}
