// FillComboFromEnum: puts the rows of a value list (core/EnumTables.h) into a
// keyed combo box, each row's value as its key.
#pragma once

#include "core/EnumTables.h"

class CExtCombo;

// Empties the combo first. Without bitMode: every row in table order when
// `value` is negative, else only the row(s) whose value equals it. With
// bitMode, `value` is a bit mask and each row whose value is the number of a
// set bit is added. Returns the number of rows added.
int FillComboFromEnum(const s_EnumItem* list, CExtCombo* combo, int value, int bitMode);
