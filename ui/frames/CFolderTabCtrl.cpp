// CFolderTabCtrl and CFolderTabItem: layout, painting and hit testing.
#include "ui/frames/CFolderTabCtrl.h"

#include "platform/qtlayer/WinTypes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

using zq::win::SysColor;
using zq::win::sysColor;
using zq::win::toQColor;

namespace {
// Lays out, paints and hit-tests a strip of overlapping trapezoid tabs. Adding a tab recomputes
// the rectangle and polygon of each tab, and painting, hit testing and counting read that stored
// geometry instead of measuring again. A click is first put to the handler, whose answer decides
// whether the selection moves; setting the selection from code skips the handler.
constexpr int Overlap = 8;
} // namespace

int CFolderTabItem::ComputeRgn(const QFontMetrics& metrics, int x, int height)
{
    // The 20 pixels are the two 10 pixel insets Draw leaves beside the text, which also hold the
    // slanted sides. A text 40 pixels wide makes a tab of 60.
    const int width = metrics.horizontalAdvance(m_text) + 20;
    m_rect = QRect(x, 0, width, height);
    const auto p = GetOutline();
    m_region = QPolygon({p[0], p[1], p[2], p[3]});
    return width;
}

std::array<QPoint, 4> CFolderTabItem::GetOutline() const
{
    // Right and bottom are left plus width and top plus height, one past what QRect::right() and
    // bottom() give. At x 0, 60 wide and 18 high, the corners are (0,0), (8,18), (51,18) and
    // (59,0).
    const int left = m_rect.left();
    const int right = m_rect.left() + m_rect.width();
    const int top = m_rect.top();
    const int bottom = m_rect.top() + m_rect.height();
    return {QPoint(left, top), QPoint(left + 8, bottom), QPoint(right - 9, bottom), QPoint(right - 1, top)};
}

int CFolderTabItem::Draw(QPainter& painter, const QFont& font, bool selected) const
{
    const QColor back = toQColor(sysColor(selected ? SysColor::Window : SysColor::ButtonFace));
    const QColor text = toQColor(sysColor(selected ? SysColor::WindowText : SysColor::ButtonText));
    const QColor shadow = QApplication::palette().color(QPalette::Dark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawPolygon(m_region, Qt::WindingFill);
    auto p = GetOutline();
    // The outline's bottom lies at y = height, one row below the strip. Moved up by one, the
    // bottom edge falls on the last visible row: 17 in a strip 18 high.
    for (int i = 1; i < 4; ++i)
        p[i].ry() -= 1;
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(p[0], p[1]);
    painter.setPen(QPen(shadow, 1));
    painter.drawLine(p[1], p[2]);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(p[2], p[3]);
    // An unselected tab gets a second, dark line just inside its right edge as a shadow.
    if (!selected) {
        painter.setPen(QPen(shadow, 1));
        painter.drawLine(p[2] + QPoint(-1, 0), p[3] + QPoint(-1, 0));
    }
    painter.setPen(text);
    painter.setFont(font);
    painter.drawText(m_rect.adjusted(10, 1, -10, -1), Qt::AlignCenter | Qt::TextSingleLine, m_text);
    painter.restore();
    return m_rect.left() + m_rect.width();
}

CFolderTabCtrl::CFolderTabCtrl(QWidget* parent, int tabStyle)
    : QWidget(parent)
    , m_tabStyle(tabStyle)
{
    const int h = StripHeight();
    m_normalFont = QFont(QStringLiteral("Arial"));
    m_normalFont.setPixelSize(std::max(8, h - 5));
    m_selectedFont = m_normalFont;
    m_selectedFont.setPixelSize(std::max(7, h - 7));
    setFixedHeight(h);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(sysColor(SysColor::ButtonFace)));
    setPalette(pal);
}

int CFolderTabCtrl::StripHeight()
{
    // The frame reserves this same height for the strip, so both must come from here. A scroll bar
    // extent of 17 gives 19; one of 12 gives the minimum, 16.
    return std::max(16, QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
}

QSize CFolderTabCtrl::sizeHint() const
{
    return {m_totalWidth, StripHeight()};
}

int CFolderTabCtrl::AddTab(const QString& text)
{
    m_items.push_back(std::make_unique<CFolderTabItem>(text));
    Layout();
    return GetItemCount() - 1;
}

void CFolderTabCtrl::Layout()
{
    // The selected tab is measured in the normal font too. Its own font is 2 pixels smaller, so a
    // change of selection needs a repaint but no new layout.
    const QFontMetrics metrics(m_normalFont);
    int x = 0;
    m_totalWidth = 0;
    // Each tab starts 8 pixels before the previous one ends. Widths 60 and 50 put the second tab
    // at 52 and make the total 102, not 110.
    for (auto& item : m_items) {
        const int w = item->ComputeRgn(metrics, x, StripHeight());
        m_totalWidth = x + w;
        x += w - Overlap;
    }
    update();
}

CFolderTabItem* CFolderTabCtrl::GetTab(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
}

int CFolderTabCtrl::SetCurSel(int index)
{
    // An index out of range leaves the selection as it was.
    if (index < 0 || index >= GetItemCount())
        return -1;
    if (index != m_current) {
        m_current = index;
        update();
    }
    return index;
}

int CFolderTabCtrl::HitTest(const QPoint& point) const
{
    if (!rect().contains(point))
        return -1;
    // Neighbours share a wedge near the top, where the lower index wins. With tabs at 0 and 52,
    // the first 60 wide, in a strip 18 high, the point (55,2) lies in both and gives 0.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_items[static_cast<std::size_t>(i)]->Region().containsPoint(point, Qt::WindingFill))
            return i;
    }
    return -1;
}

int CFolderTabCtrl::PaintedCount() const
{
    int n = 0;
    for (const auto& item : m_items) {
        ++n;
        // This is the stop test of paintEvent and must stay the same as it.
        if (item->Rect().left() + item->Rect().width() > width())
            break;
    }
    return n;
}

void CFolderTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const CFolderTabItem* selected = nullptr;
    for (int i = 0; i < GetItemCount(); ++i) {
        const CFolderTabItem* item = m_items[static_cast<std::size_t>(i)].get();
        if (i == m_current) {
            // Held back until the loop ends, so that its slanted sides cover both neighbours. A
            // selected tab past the point where the loop stops is not drawn.
            selected = item;
        } else {
            item->Draw(painter, m_normalFont, false);
        }
        if (item->Rect().left() + item->Rect().width() > width())
            break;
    }
    if (selected)
        selected->Draw(painter, m_selectedFont, true);
    painter.setPen(QPen(Qt::black, 1));
    const QRect r = rect();
    // The top line is left open between these two points, which joins the selected tab to the page
    // above. With no selected tab drawn both are (0,0), and the line runs unbroken across the
    // strip.
    const QPoint selLeft = selected ? selected->GetOutline()[0] : QPoint(0, 0);
    const QPoint selRight = selected ? selected->GetOutline()[3] : QPoint(0, 0);
    painter.drawLine(selRight, QPoint(r.right(), 0));
    if (m_tabStyle & 1) {
        painter.drawLine(QPoint(r.right(), 0), r.bottomRight());
        painter.drawLine(r.bottomRight(), r.bottomLeft());
        painter.drawLine(r.bottomLeft(), QPoint(0, 0));
    }
    painter.drawLine(QPoint(0, 0), selLeft);
}

void CFolderTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = HitTest(event->position().toPoint());
    if (index < 0 || index == m_current)
        return;
    // Without a handler the click selects directly. CFolderFrame's handler may replace the page
    // and set the selection itself before it returns 0.
    const int answer = m_onClick ? m_onClick(index) : 0;
    if (answer == 0)
        SetCurSel(index);
}
