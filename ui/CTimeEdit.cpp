// The time choice.
#include "ui/CTimeEdit.h"

#include "core/CTimestamp.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTime>

namespace {

// Keeps a time of day as editable text and converts it to and from minutes after midnight. Keys
// reach HandleKey through the event filter on the line edit or through the box's own
// keyPressEvent; the stepping keys read the text with GetTime and write it back with SetTime.
// m_step ties the list to the keys: SetTime refills the list when the step differs, and HandleKey
// steps by it.
constexpr int MinutesPerDay = 1440;

QString TimeText(int minuteOfDay)
{
    return QStringLiteral("%1:%2").arg(minuteOfDay / 60, 2, 10, QLatin1Char('0')).arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

CTimeEdit::CTimeEdit(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // Without this, Enter would add the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    // Keys delivered straight to the line edit would not pass through keyPressEvent; the filter
    // gives them the same handling.
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CTimeEdit::editChange);
}

void CTimeEdit::FillList(int minuteOfDay, int step)
{
    clear();
    int selected = -1;
    // A step of 0 or less would never reach the end of the day, so it skips the loop.
    for (int t = 0; step > 0 && t < MinutesPerDay; t += step) {
        addItem(TimeText(t), t);
        if (t == minuteOfDay)
            selected = count() - 1;
    }
    if (selected < 0) {
        addItem(TimeText(minuteOfDay), minuteOfDay);
        selected = count() - 1;
    }
    setCurrentIndex(selected);
    m_step = step;
}

void CTimeEdit::SetTime(int minuteOfDay, int step)
{
    if (step != m_step)
        FillList(minuteOfDay, step);
    setEditText(TimeText(minuteOfDay));
    // Setting the text in code does not raise textEdited, so the signal is sent here.
    emit editChange();
}

int CTimeEdit::GetTime() const
{
    QString text = currentText().trimmed();
    // "+" alone would read as "now": in a time box it is no time.
    if (text.isEmpty() || text == QLatin1String("+"))
        return -1;
    QDateTime read;
    if (String2OleDateTime(text, read, TS_HM, true) != 0)
        return -1;
    return read.time().hour() * 60 + read.time().minute();
}

bool CTimeEdit::HandleKey(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar c = typed[0];
    // Steps of an empty box (never filled) are single minutes.
    const int step = m_step > 0 ? m_step : 1;
    if (c == u'T') {
        const QTime now = QTime::currentTime();
        SetTime(now.hour() * 60 + now.minute(), m_step);
        return true;
    }
    if (c == u'+') {
        const int t = GetTime();
        if (t < 0)
            return false;  // typed
        // Goes to the next multiple of the step: with step 10, 9:37 (577) gives 10 * 58 = 580,
        // 9:40.
        const int next = step * (t / step + 1);
        SetTime(next >= MinutesPerDay ? 0 : next, m_step);
        return true;
    }
    if (c == u'-') {
        // Division toward 0: an unreadable text (-1) gives the last step of the day.
        const int previous = step * (GetTime() / step - 1);
        // Before midnight wraps to the last step: from 0:00 with step 10, -10 becomes 1430, 23:50.
        SetTime(previous < 0 ? MinutesPerDay - step : previous, m_step);
        return true;
    }
    // Other letters and the blank are not part of a time.
    return c.isLetter() || c == u' ';
}

void CTimeEdit::keyPressEvent(QKeyEvent* event)
{
    if (HandleKey(event)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool CTimeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}
