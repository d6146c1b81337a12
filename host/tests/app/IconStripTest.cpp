// The icon strips of the program directory as the program loads them: a
// picture at every position the program and its modules name (up to 79), in
// both sizes, none blank and no two alike; and a sheet of every position with
// its number for a person to look at (build-dir/screenshots/icons.png).
#include "AppTestSupport.h"

#include "platform/qtlayer/ImageList.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Positions count from 0, so a strip must hold at least 80 pictures to reach this one.
constexpr int HighestNamedPosition = 79;

struct Strip {
    int size;
    const char* file;
};

// One common pixel format lets alpha and colour be compared directly between pictures.
QImage Picture(const zq::win::ImageList& list, int index)
{
    return list.pixmap(index).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A partly transparent pixel counts as much as a solid one. The blank check needs more than a
// sixth of the tile: at least 43 of 256 pixels in the small size, 171 of 1024 in the large.
int Opaque(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

// Walks the size of `a`, so `b` must be at least as large. Pixels are compared exactly, alpha
// included.
int Differing(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(IconStrips, HoldADistinctPictureAtEveryPositionInBothSizes)
{
    // Pixmaps need a running GUI application, so this comes before any strip is loaded.
    zq::test::ensureApplication();
    const Strip strips[] = {{16, "all_icons_small.bmp"}, {32, "all_icons_large.bmp"}};
    // -1 marks that no strip has been read yet; the first one sets the count that the second must
    // equal.
    int count = -1;
    for (const Strip& s : strips) {
        SCOPED_TRACE(s.file);
        zq::win::ImageList list;
        ASSERT_GT(list.loadStrip(zq::apptest::ProgramDir() + QString::fromLatin1(s.file), s.size,
                                 zq::win::rgb(255, 0, 150)),
                  0);
        EXPECT_GT(list.count(), HighestNamedPosition);
        if (count >= 0) {
            EXPECT_EQ(list.count(), count) << "both strips hold the same positions";
        }
        count = list.count();
        std::vector<QImage> pictures;
        for (int i = 0; i < list.count(); ++i) {
            pictures.push_back(Picture(list, i));
            EXPECT_EQ(pictures.back().size(), QSize(s.size, s.size)) << i;
            // Marks drawn over other pictures are a badge; the rest fill their tile.
            EXPECT_GT(Opaque(pictures.back()), s.size * s.size / 6) << "blank picture at " << i;
        }
        // Two pictures must differ in more than a twentieth of their pixels: at least 13 of 256 in
        // the small size, 52 of 1024 in the large.
        const int pixels = s.size * s.size;
        // Starting `j` after `i` compares each pair once and never a picture with itself.
        for (int i = 0; i < list.count(); ++i)
            for (int j = i + 1; j < list.count(); ++j)
                EXPECT_GT(Differing(pictures[i], pictures[j]), pixels / 20) << "pictures " << i << " and " << j << " alike";
    }
}

TEST(IconStrips, SheetOfEveryPositionWithItsNumber)
{
    zq::test::ensureApplication();
    zq::win::ImageList small;
    zq::win::ImageList large;
    ASSERT_GT(small.loadStrip(zq::apptest::ProgramDir() + QStringLiteral("all_icons_small.bmp"), 16,
                              zq::win::rgb(255, 0, 150)),
              0);
    ASSERT_GT(large.loadStrip(zq::apptest::ProgramDir() + QStringLiteral("all_icons_large.bmp"), 32,
                              zq::win::rgb(255, 0, 150)),
              0);
    constexpr int Columns = 10;
    constexpr int CellWidth = 96;
    constexpr int CellHeight = 44;
    // Rounded up so that a part-filled last row still gets its space: 80 pictures need 8 rows, 81
    // need 9.
    const int rows = (large.count() + Columns - 1) / Columns;
    QImage sheet(Columns * CellWidth, rows * CellHeight, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the sheet before the
        // sheet is saved.
        QPainter painter(&sheet);
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        // The large strip sets the range for both sizes; the test above checks that the two counts
        // agree.
        for (int i = 0; i < large.count(); ++i) {
            // Cells fill row by row: position 23 lands in column 3 of row 2, at x 288 and y 88.
            const int x = (i % Columns) * CellWidth;
            const int y = (i / Columns) * CellHeight;
            painter.setPen(QColor(220, 220, 220));
            // An outline is drawn one pixel wider and higher than the size given, hence the -1 to
            // stay inside the cell.
            painter.drawRect(x, y, CellWidth - 1, CellHeight - 1);
            painter.setPen(Qt::black);
            // Across the 96 pixels of a cell the number ends at 28, the large picture covers 32 to
            // 64 and the small one 70 to 86. The offsets 6 and 14 centre both in the height of 44.
            painter.drawText(QRect(x + 2, y, 26, CellHeight), Qt::AlignVCenter | Qt::AlignRight, QString::number(i));
            painter.drawPixmap(x + 32, y + 6, large.pixmap(i));
            painter.drawPixmap(x + 70, y + 14, small.pixmap(i));
        }
    }
    const QString dir = zq::apptest::BinaryDir() + QStringLiteral("/screenshots");
    // Saving does not create missing directories, so the path is made first.
    QDir().mkpath(dir);
    EXPECT_TRUE(sheet.save(dir + QStringLiteral("/icons.png")));
}

} // namespace
