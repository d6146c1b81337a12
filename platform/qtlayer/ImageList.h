// Image lists: equal-sized images cut from a horizontal BMP icon strip, with
// a key colour made transparent, and overlay images drawn over an image.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <map>
#include <vector>

class QImage;

namespace zq::win {

class ImageList {
public:
    // Cuts `strip` into images of `width` pixels (the full height); pixels of
    // `maskColour` become transparent. Returns the number of images added.
    int addStrip(const QImage& strip, int width, COLORREF maskColour);
    // Loads a strip file; -1 when the file cannot be read.
    int loadStrip(const QString& path, int width, COLORREF maskColour);
    int add(const QPixmap& image);

    int count() const { return int(m_images.size()); }
    QSize imageSize() const;
    QPixmap pixmap(int index) const;  // null pixmap out of range

    // Overlay numbers 1..15 name an image of the list drawn over others.
    bool setOverlay(int imageIndex, int overlay);
    QPixmap pixmap(int index, int overlay) const;
    QIcon icon(int index, int overlay = 0) const;

    ImageList duplicate() const { return *this; }

private:
    std::vector<QPixmap> m_images;
    std::map<int, int> m_overlays;  // overlay number -> image index
};

} // namespace zq::win
