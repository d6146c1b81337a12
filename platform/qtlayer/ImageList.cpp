// Image lists cut from icon strips.
#include "platform/qtlayer/ImageList.h"

#include <QImage>
#include <QPainter>

namespace zq::win {

int ImageList::addStrip(const QImage& strip, int width, COLORREF maskColour)
{
    if (strip.isNull() || width <= 0)
        return 0;
    // With 32 bits per pixel, a scan line can be read as QRgb values, and the alpha channel can
    // hold the transparency.
    QImage image = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = toQColor(maskColour).rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Alpha is masked out of the comparison, so only red, green and blue decide; a match
        // becomes 0, fully transparent.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                line[x] = 0;
    }
    // Whole images only: a strip 70 pixels wide cut at 16 gives 4, and the last 6 columns are
    // dropped.
    const int n = image.width() / width;
    for (int i = 0; i < n; ++i)
        m_images.push_back(QPixmap::fromImage(image.copy(i * width, 0, width, image.height())));
    return n;
}

int ImageList::loadStrip(const QString& path, int width, COLORREF maskColour)
{
    QImage strip(path);
    if (strip.isNull())
        return -1;
    return addStrip(strip, width, maskColour);
}

int ImageList::add(const QPixmap& image)
{
    m_images.push_back(image);
    return count() - 1;
}

QSize ImageList::imageSize() const
{
    return m_images.empty() ? QSize() : m_images.front().size();
}

QPixmap ImageList::pixmap(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_images[size_t(index)];
}

bool ImageList::setOverlay(int imageIndex, int overlay)
{
    // Number 0 is never stored, so icon()'s default overlay of 0 finds no entry and gives the
    // plain image.
    if (overlay < 1 || overlay > 15 || imageIndex < 0 || imageIndex >= count())
        return false;
    m_overlays[overlay] = imageIndex;
    return true;
}

QPixmap ImageList::pixmap(int index, int overlay) const
{
    // This is a copy that detaches when painted on, so the list's own image stays without the
    // overlay.
    QPixmap base = pixmap(index);
    const auto it = m_overlays.find(overlay);
    if (base.isNull() || it == m_overlays.end())
        return base;
    QPainter painter(&base);
    painter.drawPixmap(0, 0, pixmap(it->second));
    return base;
}

QIcon ImageList::icon(int index, int overlay) const
{
    const QPixmap p = pixmap(index, overlay);
    return p.isNull() ? QIcon() : QIcon(p);
}

} // namespace zq::win
