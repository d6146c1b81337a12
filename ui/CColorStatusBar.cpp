// The coloured status bar.
#include "ui/CColorStatusBar.h"

#include <QLabel>
#include <QTimerEvent>

// Shows each pane as a label and keeps its text, colour and format beside it in m_panes. Labels
// are made when a pane is first written, sized or cleared by the timer, while the getters read the
// stored values and make nothing. The timer clears its pane through SetPaneText too, so label and
// stored values stay in step.
CColorStatusBar::CColorStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

// Does not check the index, so callers keep it within 0 to MaxPanes - 1. On a new bar pane(3)
// makes panes 0, 1, 2 and 3; a later pane(1) makes none.
CColorStatusBar::Pane& CColorStatusBar::pane(int index)
{
    // Panes are made on first use, in order, so the bar keeps their numbers.
    for (int i = 0; i <= index; ++i) {
        Pane& p = m_panes[size_t(i)];
        if (p.label)
            continue;
        p.label = new QLabel(this);
        p.label->setAutoFillBackground(true);
        p.label->setMargin(2);
        p.label->setMinimumWidth(i == 0 ? 100 : 60);
        if (i == 0)
            addWidget(p.label, 1);
        else
            addPermanentWidget(p.label);
    }
    return m_panes[size_t(index)];
}

void CColorStatusBar::SetPaneText(int index, const QString& text, zq::win::COLORREF colour, unsigned format)
{
    if (index < 0 || index >= MaxPanes)
        return;
    Pane& p = pane(index);
    p.text = text;
    p.colour = colour;
    p.format = format;
    p.label->setText(text);
    // Centre wins when both bits are set (0x3); left is the fallback because DT_LEFT is 0 and
    // cannot be tested as a bit.
    Qt::Alignment align = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    align |= Qt::AlignVCenter;
    p.label->setAlignment(align);
    QPalette pal = p.label->palette();
    // An empty pane shows the bar's own background.
    pal.setColor(QPalette::Window, text.isEmpty() ? palette().color(QPalette::Window) : zq::win::toQColor(colour));
    p.label->setPalette(pal);
}

QString CColorStatusBar::GetPaneText(int index) const
{
    return (index >= 0 && index < MaxPanes) ? m_panes[size_t(index)].text : QString();
}

zq::win::COLORREF CColorStatusBar::GetPaneColour(int index) const
{
    // A bad index gives 0, while a pane not yet written gives its default, 0xFFFFFF.
    return (index >= 0 && index < MaxPanes) ? m_panes[size_t(index)].colour : 0;
}

void CColorStatusBar::SetPaneWidth(int index, int width)
{
    // Pane 0 is left out, as a fixed width would keep it from stretching.
    if (index > 0 && index < MaxPanes)
        pane(index).label->setFixedWidth(width);
}

void CColorStatusBar::StartClearTimer(int ms)
{
    // Dropping the running timer gives a new message its full time: a second call with 5000 after
    // 3000 ms clears at 8000, not at 5000.
    if (m_clearTimer)
        killTimer(m_clearTimer);
    m_clearTimer = startTimer(ms);
}

void CColorStatusBar::timerEvent(QTimerEvent* event)
{
    // Timers other than this one belong to the base class.
    if (event->timerId() != m_clearTimer) {
        QStatusBar::timerEvent(event);
        return;
    }
    // Once: the pane stays empty until something shows in it again.
    killTimer(m_clearTimer);
    m_clearTimer = 0;
    // Colour and format are handed back unchanged, so GetPaneColour answers the same after the
    // clearing.
    const Pane& p = pane(3);
    SetPaneText(3, QString(), p.colour, p.format);
}
