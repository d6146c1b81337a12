// CExtDateTimeCtrl: a date field with a drop-down calendar that tells its
// owner when the user changed the date, and only then: it keeps a copy of the
// last value it was set to or reported, so values the program sets are never
// reported. The date is typed as in every date field (CDateEdit, day first)
// or picked in the calendar, which opens at the field's date, or at today
// when the field holds none; Up and Down step the part under the cursor.
// It may hold no date (an empty field); a text that is not a date is
// reported as a change and refused when the form reads it (CheckDate).
#pragma once

#include "ui/CDateEdit.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QTime>

class QAction;
class QCalendarWidget;

class CExtDateTimeCtrl : public CDateEdit {
    Q_OBJECT
public:
    explicit CExtDateTimeCtrl(QWidget* parent = nullptr);
    ~CExtDateTimeCtrl() override;

    // Shows the value (no date for an invalid one) without reporting it; its
    // time of day is kept for GetTime.
    void SetTime(const QDateTime& value);
    void SetTime(const CTimestamp& value);
    // The shown date at the kept time of day; invalid (or the null
    // timestamp) when the field holds no date or a text that is not one.
    QDateTime GetTime() const;
    CTimestamp GetTimestamp() const;

    // Opens the calendar below the field (also Alt+Down and the button).
    void ShowCalendar();
    // The calendar while it is open; null otherwise.
    QCalendarWidget* OpenCalendar() const;

signals:
    // The user changed the value (or its presence) since it was last set or reported.
    void changed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the field holds, compared with the kept copy.
    struct Held {
        enum Kind { None, Date, NotADate } kind = None;
        QDate date;
        bool operator==(const Held& other) const { return kind == other.kind && date == other.date; }
    };
    Held Current() const;
    void CheckChanged();
    // Moves the day, month or year under the cursor by `steps`.
    void StepPart(int steps);
    void TakeCalendarDate(QDate date);

    Held m_kept;
    QTime m_timeOfDay;
    bool m_setting = false;
    QAction* m_calendarButton = nullptr;
    QPointer<QWidget> m_popup;
};
