// The coloured button draws itself: fill, raised or sunken edge, centred
// text, and a focus rectangle 3 pixels inside the edge.
#include "ui/CColorButton.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

CColorButton::CColorButton(QWidget* parent)
    : QPushButton(parent)
{
}

void CColorButton::SetColors(const QString& text, zq::win::COLORREF textColour, zq::win::COLORREF fillColour)
{
    m_text = textColour;
    m_fill = fillColour;
    setText(text);
    update();
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, zq::win::toQColor(m_fill));
    qDrawShadePanel(&painter, r, palette(), isDown(), 2);
    painter.setPen(zq::win::toQColor(m_text));
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text().remove(u'&'));
    if (hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = r.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &painter, this);
    }
}
