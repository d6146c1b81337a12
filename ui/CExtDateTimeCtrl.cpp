// The date field with its calendar that reports the user's changes.
#include "ui/CExtDateTimeCtrl.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

// The field reports a change by comparing two states: every text change runs CheckChanged, which
// sets what Current reads from the text against m_kept and emits changed only when they differ.
// SetTime raises m_setting to silence that check and then renews m_kept itself. Calendar picks and
// arrow-key steps go through showDate without the flag, so they count as the user's changes. The
// text carries only the date; the time of day waits in m_timeOfDay and is joined to it again in
// GetTime.
CExtDateTimeCtrl::CExtDateTimeCtrl(QWidget* parent)
    : CDateEdit(parent)
{
    m_setting = true;
    SetDate(CTimestamp(), TS_DATE);
    m_setting = false;
    m_calendarButton = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_calendarButton->setToolTip(QStringLiteral("Calendar (Alt+Down)"));
    connect(m_calendarButton, &QAction::triggered, this, &CExtDateTimeCtrl::ShowCalendar);
    connect(this, &QLineEdit::textChanged, this, [this] { CheckChanged(); });
}

CExtDateTimeCtrl::~CExtDateTimeCtrl()
{
    // The popup is also a child of this field; deleting it here takes it off the list of children,
    // so the base destructor does not meet it again.
    delete m_popup;
}

void CExtDateTimeCtrl::SetTime(const QDateTime& value)
{
    CTimestamp ts;
    OleDateTime2Timestamp(ts, &value);
    SetTime(ts);
}

void CExtDateTimeCtrl::SetTime(const CTimestamp& value)
{
    m_setting = true;
    SetDate(value.IsNull() ? CTimestamp() : CTimestamp(value.year, value.month, value.day), TS_DATE);
    m_setting = false;
    m_timeOfDay = value.IsNull() ? QTime(0, 0) : QTime(value.hour, value.minute, value.second);
    // The check was silent while the text was set, so the copy is renewed by hand. Otherwise the
    // user's next edit would be compared with the value before this call.
    m_kept = Current();
}

// Blank text gives None, and text that does not parse gives NotADate with an invalid date. Two
// different unreadable texts therefore compare equal, and going from one to the other is not
// reported again.
CExtDateTimeCtrl::Held CExtDateTimeCtrl::Current() const
{
    Held held;
    if (text().trimmed().isEmpty())
        return held;
    CTimestamp date;
    if (!parseQuietly(date)) {
        held.kind = Held::NotADate;
        return held;
    }
    held.kind = Held::Date;
    held.date = QDate(date.year, date.month, date.day);
    return held;
}

QDateTime CExtDateTimeCtrl::GetTime() const
{
    const Held held = Current();
    return held.kind == Held::Date ? QDateTime(held.date, m_timeOfDay) : QDateTime();
}

CTimestamp CExtDateTimeCtrl::GetTimestamp() const
{
    CTimestamp out;
    const QDateTime shown = GetTime();
    OleDateTime2Timestamp(out, &shown);
    return out;
}

void CExtDateTimeCtrl::CheckChanged()
{
    if (m_setting)
        return;
    const Held now = Current();
    if (now == m_kept)
        return;
    // Stored before the signal, so a handler that reads or sets the field works against the new
    // value.
    m_kept = now;
    emit changed();
}

QCalendarWidget* CExtDateTimeCtrl::OpenCalendar() const
{
    return m_popup && m_popup->isVisible() ? m_popup->findChild<QCalendarWidget*>() : nullptr;
}

void CExtDateTimeCtrl::ShowCalendar()
{
    // Built on first use and then reused, with its calendar found again as a child.
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        m_popup->setAttribute(Qt::WA_WindowPropagation);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* calendar = new QCalendarWidget(m_popup);
        calendar->setGridVisible(true);
        layout->addWidget(calendar);
        // Both signals lead to the same slot. If one choice raises both, the second shows the same
        // date and CheckChanged finds nothing new.
        connect(calendar, &QCalendarWidget::clicked, this, &CExtDateTimeCtrl::TakeCalendarDate);
        connect(calendar, &QCalendarWidget::activated, this, &CExtDateTimeCtrl::TakeCalendarDate);
    }
    auto* calendar = m_popup->findChild<QCalendarWidget*>();
    const Held held = Current();
    const QDate start = held.kind == Held::Date ? held.date : QDate::currentDate();
    calendar->setSelectedDate(start);
    calendar->setCurrentPage(start.year(), start.month());
    m_popup->adjustSize();
    // A popup is a window of its own, so the field's lower left corner is turned into screen
    // coordinates.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

void CExtDateTimeCtrl::TakeCalendarDate(QDate date)
{
    if (m_popup)
        m_popup->hide();
    setFocus(Qt::PopupFocusReason);
    if (date.isValid())
        showDate(CTimestamp(date.year(), date.month(), date.day()));
}

void CExtDateTimeCtrl::StepPart(int steps)
{
    const Held held = Current();
    if (held.kind != Held::Date)
        return;
    // The parts are day, month and year, in that order, between the dots.
    const int position = cursorPosition();
    // The dots left of the cursor tell the part: in 05.03.2024 with the cursor at 4, the text
    // before it is "05.0", one dot, so the month moves. Two or more dots mean the year.
    const int part = int(text().left(position).count(QLatin1Char('.')));
    const QDate moved = part == 0 ? held.date.addDays(steps)
                        : part == 1 ? held.date.addMonths(steps)
                                    : held.date.addYears(steps);
    // A step that would leave the years 1 to 9999 is dropped and the text stays as it was.
    if (!moved.isValid() || moved.year() < 1 || moved.year() > 9999)
        return;
    showDate(CTimestamp(moved.year(), moved.month(), moved.day()));
    // Put back after the new text, so pressing Up again steps the same part.
    setCursorPosition(position);
}

namespace {

// Alt must be the only modifier; with Shift or Ctrl added the key does not count.
bool IsCalendarKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Down && key.modifiers() == Qt::AltModifier;
}

} // namespace

bool CExtDateTimeCtrl::event(QEvent* event)
{
    // The focused field's Alt+Down opens its calendar, before the window's
    // own use of the key (the next area of a record window).
    if (event->type() == QEvent::ShortcutOverride && IsCalendarKey(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt send the key on as an ordinary press, which
        // keyPressEvent then turns into ShowCalendar.
        event->accept();
        return true;
    }
    return CDateEdit::event(event);
}

void CExtDateTimeCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (IsCalendarKey(*event)) {
        ShowCalendar();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !alt) {
        StepPart(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    CDateEdit::keyPressEvent(event);
}
