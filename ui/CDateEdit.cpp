// The date edit and its shortcut keys.
#include "ui/CDateEdit.h"

#include "core/AppMessageBox.h"

#include <QKeyEvent>

CDateEdit::CDateEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void CDateEdit::SetDate(const CTimestamp& date, int mode)
{
    m_mode = mode;
    showDate(date);
}

void CDateEdit::showDate(const CTimestamp& date)
{
    QString text;
    Timestamp2String(date, text, m_mode);
    setText(text);
    setSelection(0, text.isEmpty() ? 0 : 1);
}

int CDateEdit::GetDate(CTimestamp& date) const
{
    if (text().trimmed().isEmpty()) {
        date = CTimestamp();
        return 0;
    }
    CTimestamp parsed;
    if (String2Timestamp(text(), parsed, m_mode, true) != 0) {
        TellNotADate();
        return -1;
    }
    date = parsed;
    return 0;
}

void CDateEdit::TellNotADate() const
{
    const QString refusal = TypedDateRefusal(text(), m_mode);
    AppMessageBox(m_fieldName.isEmpty() ? refusal : m_fieldName + QStringLiteral(": ") + refusal, MB_OK);
}

bool CDateEdit::CheckDate(bool required)
{
    CTimestamp date;
    const int read = GetDate(date);
    if (read == 0 && !(required && date.IsNull()))
        return true;
    if (read == 0)
        TellNotADate();
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

bool CDateEdit::parseQuietly(CTimestamp& date) const
{
    // A key press is no occasion for a message about the text typed so far.
    QString work = text();
    QDateTime value;
    if (String2OleDateTime(work, value, m_mode, true) != 0)
        return false;
    OleDateTime2Timestamp(date, &value);
    return true;
}

bool CDateEdit::wholeDateQuietly(CTimestamp& date) const
{
    // A year alone, or a month and a year, reads as a date too, but is one
    // still being typed ("1985" of "1985-03-12"): a step would turn it into
    // another date.
    int numbers = 0;
    bool inNumber = false;
    for (const QChar c : text()) {
        numbers += c.isDigit() && !inNumber ? 1 : 0;
        inNumber = c.isDigit();
    }
    return numbers == 3 && parseQuietly(date);
}

bool CDateEdit::handleShortcut(QChar c)
{
    if (c == u'T') {
        showDate(TimestampNow());
        return true;
    }
    const bool step = c == u'W' || c == u'w' || c == u'+' || c == u'-';
    if (step) {
        // The steps work on a whole date that is there: an empty text, or a
        // date being typed, has no date to move, so "W"/"w" do nothing and
        // "+"/"-" are typed (as separators, or a text the save refuses).
        CTimestamp date;
        const bool parsed = m_mode == TS_DATE && wholeDateQuietly(date);
        if (!parsed)
            return c == u'W' || c == u'w';
        const int days = c == u'W' ? 7 : c == u'w' ? -7 : c == u'+' ? 1 : -1;
        showDate(date.AddDays(days));
        return true;
    }
    // Other letters and the blank are not part of a date.
    return c.isLetter() || c == u' ';
}

void CDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool plainChar = typed.size() == 1 && typed[0].isPrint()
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plainChar && handleShortcut(typed[0])) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
