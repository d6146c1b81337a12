// CExtDateTimeCtrl: a date picker (with a drop-down calendar) that tells its
// owner when the user changed the date, and only then: it keeps a copy of the
// last value it was set to or reported, so values the program sets are never
// reported. It may hold no date: it then shows an empty field (its lowest
// value, 1 January 1900 00:00, stands for "no date" and is not offered).
#pragma once

#include "core/CTimestamp.h"

#include <QDateTime>
#include <QDateTimeEdit>

class CExtDateTimeCtrl : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit CExtDateTimeCtrl(QWidget* parent = nullptr);

    // Shows the value (no date for an invalid one) without reporting it.
    void SetTime(const QDateTime& value);
    void SetTime(const CTimestamp& value);
    // The shown value; invalid (or the null timestamp) when there is no date.
    QDateTime GetTime() const;
    CTimestamp GetTimestamp() const;

signals:
    // The user changed the value (or its presence) since it was last set or reported.
    void changed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reports the shown value when it differs from the kept copy, unless the
    // calendar is open: a date picked there is reported once it closes.
    void CheckChanged();
    bool CalendarOpen() const;

    QDateTime m_kept;
    bool m_setting = false;
};
