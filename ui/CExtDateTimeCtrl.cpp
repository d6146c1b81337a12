// The date picker that reports the user's changes.
#include "ui/CExtDateTimeCtrl.h"

#include <QCalendarWidget>
#include <QEvent>

namespace {

const QDateTime& NoDate()
{
    static const QDateTime none(QDate(1900, 1, 1), QTime(0, 0));
    return none;
}

} // namespace

CExtDateTimeCtrl::CExtDateTimeCtrl(QWidget* parent)
    : QDateTimeEdit(parent)
{
    // Nothing is reported while the control is being made.
    m_setting = true;
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setMinimumDateTime(NoDate());
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    // The calendar is a window of its own: its closing is watched here.
    if (QCalendarWidget* calendar = calendarWidget())
        calendar->window()->installEventFilter(this);
    SetTime(QDateTime());  // ends the quiet start
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { CheckChanged(); });
}

void CExtDateTimeCtrl::SetTime(const QDateTime& value)
{
    m_setting = true;
    setDateTime(value.isValid() ? value : NoDate());
    m_setting = false;
    m_kept = GetTime();
}

void CExtDateTimeCtrl::SetTime(const CTimestamp& value)
{
    QDateTime converted;
    Timestamp2OleDateTime(converted, value);
    SetTime(converted);
}

QDateTime CExtDateTimeCtrl::GetTime() const
{
    const QDateTime shown = dateTime();
    return shown == NoDate() ? QDateTime() : shown;
}

CTimestamp CExtDateTimeCtrl::GetTimestamp() const
{
    CTimestamp out;
    const QDateTime shown = GetTime();
    OleDateTime2Timestamp(out, &shown);
    return out;
}

bool CExtDateTimeCtrl::CalendarOpen() const
{
    const QCalendarWidget* calendar = calendarPopup() ? calendarWidget() : nullptr;
    return calendar && calendar->window()->isVisible();
}

void CExtDateTimeCtrl::CheckChanged()
{
    if (m_setting || CalendarOpen())
        return;
    const QDateTime shown = GetTime();
    if (shown.isValid() == m_kept.isValid() && (!shown.isValid() || shown == m_kept))
        return;
    m_kept = shown;
    emit changed();
}

bool CExtDateTimeCtrl::event(QEvent* event)
{
    const bool handled = QDateTimeEdit::event(event);
    CheckChanged();
    return handled;
}

bool CExtDateTimeCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType())
        CheckChanged();
    return QDateTimeEdit::eventFilter(watched, event);
}
