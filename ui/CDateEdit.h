// CDateEdit: an edit for a date in one of the date format types, with
// shortcut keys: "T" today; in the date-only type "W"/"w" a week on/back and
// "+"/"-" a day on/back, on a whole date (day, month and year) only, so that
// a date being typed with dashes is never moved. A text that is not a date
// is never taken as one: reading it says so, naming the field and the form
// expected ("DD.MM.YYYY"), or that the date typed does not exist (31.02.2026).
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
    // not parse (after the message "Not a valid date/time format. Type it as
    // DD.MM.YYYY." in the edit's mode, or "The date 31.02.2026 does not
    // exist." for a date in that form its month lacks, preceded by the
    // field's name when it has one).
    int GetDate(CTimestamp& date) const;
    int Mode() const { return m_mode; }

    // The name the messages give the field (its label).
    void SetFieldName(const QString& name) { m_fieldName = name; }
    QString FieldName() const { return m_fieldName; }
    // TRUE when the text is a date (or empty, unless a date is required);
    // otherwise the message naming the field, the field takes the focus with
    // its text selected, FALSE. Forms call it before they take the field's
    // value into a save or a search.
    bool CheckDate(bool required = false);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Shows the date in the mode, the first character selected.
    void showDate(const CTimestamp& date);
    // The text as a date, without any message; FALSE when it is none.
    bool parseQuietly(CTimestamp& date) const;
    // The same for a text that holds a day, a month and a year.
    bool wholeDateQuietly(CTimestamp& date) const;

private:
    // True when the typed character was a shortcut (or is to be ignored).
    bool handleShortcut(QChar c);
    void TellNotADate() const;

    int m_mode = TS_DATE;
    QString m_fieldName;
};
