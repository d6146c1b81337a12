// CDateEdit: an edit for a date in one of the date format types, with
// shortcut keys: "T" today; in the date-only type "W"/"w" a week on/back and
// "+"/"-" a day on/back.
#pragma once

#include "core/CTimestamp.h"

#include <QLineEdit>

class CDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CDateEdit(QWidget* parent = nullptr);

    // Keeps the mode and shows the date in it (empty for the empty date),
    // the first character selected.
    void SetDate(const CTimestamp& date, int mode);
    // 0 and the date (the empty date for an empty text), -1 when the text does
    // not parse (after the message "Not a valid date/time format.").
    int GetDate(CTimestamp& date) const;
    int Mode() const { return m_mode; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // True when the typed character was a shortcut (or is to be ignored).
    bool handleShortcut(QChar c);
    void showDate(const CTimestamp& date);
    bool parseQuietly(CTimestamp& date) const;

    int m_mode = TS_DATE;
};
