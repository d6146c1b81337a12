// The time choice.
#include "ui/CTimeEdit.h"

CTimeEdit::CTimeEdit(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}
