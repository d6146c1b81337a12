// RID entry: the "Find RID" dialog. A RID is the decimal text of a record's
// registration and has at most 19 digits.
#pragma once

#include <QString>

class CRIDEnter {
public:
    static constexpr int MaxDigits = 19;

    // Shows `text` (empty for a null text); 1 on OK (the object's text becomes
    // the entered RID), 0 on Cancel.
    int Enter(const QString& text = QString(), int allowEmpty = 0);
    QString Get() const { return text; }

private:
    QString text;
};
