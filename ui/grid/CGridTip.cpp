// The grid's tooltip window.
#include "ui/grid/CGridTip.h"

#include "platform/qtlayer/Fonts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

namespace {
// The style gives no autopop delay; the desktop's usual one.
constexpr int DefaultAutoPop = 10000;
} // namespace

CGridTip::CGridTip(QWidget* owner)
    : QLabel(owner, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
{
    // The colours and the frame follow the desktop's own tooltips, and plain text mode keeps a
    // cell text such as "<b>" from being read as markup.
    setFont(zq::win::GetControlFont());
    setWordWrap(true);
    setMaximumWidth(MaxWidth);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(2);
    setTextFormat(Qt::PlainText);
    m_show.setSingleShot(true);
    m_hide.setSingleShot(true);
    connect(&m_show, &QTimer::timeout, this, &CGridTip::ShowNow);
    connect(&m_hide, &QTimer::timeout, this, &CGridTip::hide);
    SetTime(0);
}

void CGridTip::SetTime(int timeMs)
{
    // A time of 5000 gives a delay of 500 ms and a tip that stays for 5000 ms; zero or a negative
    // time falls back to the style's delay.
    if (timeMs > 0) {
        m_initial = timeMs / 10;
        m_autoPop = timeMs;
    } else {
        m_initial = style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, this);
        m_autoPop = DefaultAutoPop;
    }
}

void CGridTip::Request(const QString& text, const QPoint& globalPos)
{
    m_pending = text;
    m_at = globalPos;
    // Starting a running timer restarts it, so each further request puts the tip off by the full
    // delay.
    m_show.start(m_initial);
}

void CGridTip::Dismiss()
{
    m_show.stop();
    m_hide.stop();
    hide();
}

void CGridTip::ShowNow()
{
    setText(m_pending);
    // Wrapped at the maximum width; shorter texts keep their own width.
    const int natural = fontMetrics().horizontalAdvance(m_pending) + 2 * (margin() + frameWidth()) + 4;
    resize(std::min(MaxWidth, natural), 10);
    // The height depends on how the text wraps, so the width has to be set first; the 10 above is
    // a placeholder.
    resize(width(), heightForWidth(width()));
    QPoint at = m_at + QPoint(2, 16);
    // No screen is found for a point outside them, and the tip then keeps its unshifted place.
    if (const QScreen* screen = QGuiApplication::screenAt(m_at)) {
        const QRect area = screen->availableGeometry();
        at.setX(std::min(at.x(), area.right() - width()));
        at.setY(std::min(at.y(), area.bottom() - height()));
    }
    move(at);
    show();
    m_hide.start(m_autoPop);
}
