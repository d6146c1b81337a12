// A value list into a keyed combo box.
#include "ui/FillComboFromEnum.h"

#include "core/TextUtil.h"
#include "ui/CExtCombo.h"

// Adds the rows that pass one test, up to the first negative value; a null list just empties the
// combo. In bit mode, value 5 picks rows 0 and 2.
int FillComboFromEnum(const s_EnumItem* list, CExtCombo* combo, int value, int bitMode)
{
    combo->ResetContent();
    int added = 0;
    for (const s_EnumItem* row = list; row && row->value >= 0; ++row) {
        const bool wanted = bitMode ? TestBit(value, row->value) != 0 : (value < 0 || row->value == value);
        if (!wanted)
            continue;
        combo->AddItem(QString::fromUtf16(row->text), row->value);
        ++added;
    }
    return added;
}
