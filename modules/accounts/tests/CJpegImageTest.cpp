// The account picture without a database: the stored form, the codec on
// hand-made bitmaps, refused pictures (corrupt, too short, CMYK), the paste
// conversions of 16, 24 and 32 bits per pixel, the paste limits and the fit.
#include "modules/accounts/CJpegImage.h"

#include "core/CGlobalMem.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace {

using namespace zq::accounts;

// A top-down 24-bit DIB with a colour ramp.
QByteArray Ramp(int width, int height)
{
    // The negative height marks the rows as top-down: the first row in memory is the top of the
    // picture.
    QByteArray dib = MakeDib(width, -height, 24);
    // The pixels follow the 40 bytes of the BITMAPINFOHEADER at once, as a 24-bit DIB has no
    // colour table.
    auto* p = reinterpret_cast<std::uint8_t*>(dib.data()) + 40;
    const int row = DibRowBytes(width, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A pixel is stored blue, green, red. Blue grows from 0 at the left to 255 at the
            // right, green from 0 at the top to 255 at the bottom, red stays 128, so each corner
            // has a colour of its own and a flipped or mirrored picture shows.
            std::uint8_t* px = p + row * y + 3 * x;
            // The max keeps a picture of one column, or of one row below, from dividing by zero.
            px[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
            px[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
            px[2] = 128;
        }
    return dib;
}

// Wraps raw bytes as a stored picture: a global block with its length beside it. Pass a fresh
// blob, as the handle in it is overwritten.
void ToBlob(const std::vector<std::uint8_t>& bytes, CLongBinary& blob)
{
    blob.m_hData = zq::GlobalAlloc(bytes.size());
    std::memcpy(zq::GlobalLock(blob.m_hData), bytes.data(), bytes.size());
    zq::GlobalUnlock(blob.m_hData);
    blob.m_dwDataLength = bytes.size();
}

std::vector<std::uint8_t> FromBlob(const CLongBinary& blob)
{
    if (!blob.m_hData)
        return {};
    const auto* p = static_cast<const std::uint8_t*>(zq::GlobalLock(blob.m_hData));
    std::vector<std::uint8_t> bytes(p, p + blob.m_dwDataLength);
    zq::GlobalUnlock(blob.m_hData);
    return bytes;
}

// A four-channel (CMYK) JPEG made with the library itself.
std::vector<std::uint8_t> CmykJpeg(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the memory itself and enlarges it as
    // needed; jpeg_destroy_compress does not release it, so it is freed below.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4, 100);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    // Only finishing writes the end of the file and sets the final values of out and size, so both
    // are read after it.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Goes through a whole store and load: the saved form is the JPEG with its first byte 0xFF
// replaced by the quality 60, and loading has to take the quality from there and put 0xFF back.
TEST(AccountPicture, TheStoredFormKeepsBytesSizeAndQuality)
{
    CJpegImage picture;
    ASSERT_EQ(CJpegImage::Encode(Ramp(600, 500), 60, picture), 0);
    EXPECT_EQ(picture.Width(), 600);
    EXPECT_EQ(picture.Height(), 500);
    EXPECT_EQ(picture.BitsPerPixel(), 24);
    EXPECT_EQ(picture.Quality(), 60);
    ASSERT_GT(picture.Size(), 2);
    EXPECT_EQ(picture.Bytes()[0], 0xFF);
    EXPECT_EQ(picture.Bytes()[1], 0xD8);

    CLongBinary blob;
    ASSERT_EQ(picture.SaveToBlob(blob), 0);
    const std::vector<std::uint8_t> stored = FromBlob(blob);
    ASSERT_EQ(stored.size(), picture.Bytes().size());
    EXPECT_EQ(stored[0], 60);  // the quality in place of the first byte
    EXPECT_TRUE(std::equal(stored.begin() + 1, stored.end(), picture.Bytes().begin() + 1));

    CJpegImage reloaded;
    ASSERT_EQ(reloaded.LoadFromBlob(blob), 0);
    EXPECT_EQ(reloaded.Bytes(), picture.Bytes());  // starts FF D8 again
    EXPECT_EQ(reloaded.Width(), 600);
    EXPECT_EQ(reloaded.Height(), 500);
    EXPECT_EQ(reloaded.Quality(), 60);
    EXPECT_EQ(reloaded.Size(), picture.Size());

    // An empty picture stores an empty blob (NULL in the column).
    CJpegImage empty;
    // The blob still holds the first picture here, so saving the empty one has to clear both
    // handle and length.
    ASSERT_EQ(empty.SaveToBlob(blob), 0);
    EXPECT_EQ(blob.m_hData, nullptr);
    EXPECT_EQ(blob.m_dwDataLength, 0u);
}

// Follows two corners of the ramp through encoding and decoding; a wrong row order would swap
// green 0 and 255, a mirrored picture would swap the blues.
TEST(AccountPicture, DecodingGivesABottomUpDibOfThePicture)
{
    CJpegImage picture;
    ASSERT_EQ(CJpegImage::Encode(Ramp(64, 32), 95, picture), 0);
    const QByteArray dib = picture.Decode();
    ASSERT_FALSE(dib.isEmpty());
    EXPECT_EQ(DibWidth(dib), 64);
    EXPECT_EQ(DibHeight(dib), 32);  // positive: the last row first
    EXPECT_EQ(DibBitCount(dib), 24);
    const auto* p = reinterpret_cast<const std::uint8_t*>(dib.constData()) + 40;
    const int row = DibRowBytes(64, 24);
    // The top row of the ramp (green 0) is the last row in memory; the right
    // column is blue 255. JPEG is lossy: allow a margin.
    const std::uint8_t* topRight = p + row * 31 + 3 * 63;
    EXPECT_NEAR(topRight[0], 255, 24);
    EXPECT_NEAR(topRight[1], 0, 24);
    EXPECT_NEAR(topRight[2], 128, 24);
    const std::uint8_t* bottomLeft = p + 0;
    EXPECT_NEAR(bottomLeft[0], 0, 24);
    EXPECT_NEAR(bottomLeft[1], 255, 24);
    // A bottom-up DIB encodes the same picture upright.
    CJpegImage again;
    ASSERT_EQ(CJpegImage::Encode(dib, 95, again), 0);
    const QByteArray dib2 = again.Decode();
    ASSERT_EQ(dib2.size(), dib.size());
    // The picture has been through the lossy codec twice by now, hence the wider margin of 32.
    EXPECT_NEAR(static_cast<std::uint8_t>(dib2[40 + row * 31 + 3 * 63]), 255, 32);
}

TEST(AccountPicture, BlobsThatAreNoPictureAreRefusedWithoutHarm)
{
    CJpegImage good;
    ASSERT_EQ(CJpegImage::Encode(Ramp(20, 10), 50, good), 0);
    // Keeps the start marker FF D8 and overwrites all that follows, so the data begins like a JPEG
    // but has no readable header.
    std::vector<std::uint8_t> corrupt = good.Bytes();
    for (std::size_t i = 2; i < corrupt.size(); ++i)
        corrupt[i] = static_cast<std::uint8_t>(i * 37);
    std::vector<std::uint8_t> truncated(good.Bytes().begin(), good.Bytes().begin() + 20);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int load;
        bool decodes;
    } cases[] = {
        {"one byte", {60}, -1, false},
        {"too short for a header", {60, 0xD8, 0xFF}, -1, false},
        {"corrupt", corrupt, -1, false},
        {"cut after the header start", truncated, -1, false},
        {"CMYK", CmykJpeg(16, 16), -1, false},
        {"not JPEG at all", std::vector<std::uint8_t>(100, 0x42), -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLongBinary blob;
        ToBlob(c.bytes, blob);
        CJpegImage picture;
        EXPECT_EQ(picture.LoadFromBlob(blob), c.load);
        if (c.load != 0) {
            EXPECT_TRUE(picture.IsEmpty());
        }
        EXPECT_EQ(!picture.Decode().isEmpty(), c.decodes);
    }
    // A blob of length 0 loads as an empty picture.
    CLongBinary empty;
    // Starts from a filled copy, so the load has to clear the old picture and its width.
    CJpegImage picture = good;
    EXPECT_EQ(picture.LoadFromBlob(empty), 0);
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_EQ(picture.Width(), 0);
}

TEST(AccountPicture, PastedBitmapsOfSixteenTwentyFourAndThirtyTwoBits)
{
    // Two pixels per row, two rows; rows padded as a bitmap pads them.
    const std::uint8_t bits16[] = {0x1F, 0x00, 0xE0, 0x03, 0, 0,   // blue 31, green 31 (x555)
                                   0x00, 0x7C, 0xFF, 0x7F, 0, 0};  // red 31, white
    const std::uint8_t bits24[] = {1, 2, 3, 4, 5, 6, 0, 0,  //
                                   7, 8, 9, 10, 11, 12, 0, 0};
    // The fourth byte of each pixel, 99, must not turn up in the result.
    const std::uint8_t bits32[] = {1, 2, 3, 99, 4, 5, 6, 99,  //
                                   7, 8, 9, 99, 10, 11, 12, 99};
    const struct {
        const std::uint8_t* bits;
        int bpp, stride;
        std::uint8_t expected[2][6];
    } cases[] = {
        {bits16, 16, 6, {{248, 0, 0, 0, 248, 0}, {0, 0, 248, 248, 248, 248}}},
        {bits24, 24, 8, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
        {bits32, 32, 8, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpp);
        // The stride is passed in, so the source may be padded differently from the DIB: the
        // 16-bit rows take 6 bytes, 4 of pixels and 2 of padding. Their 5-bit channels come out
        // times 8: 0x001F is blue 31 and becomes 248, and white, 0x7FFF, becomes 248 in all three.
        const QByteArray dib = CJpegImage::BitmapToDib(c.bits, 2, 2, c.bpp, c.stride);
        ASSERT_EQ(DibBitCount(dib), 24);
        EXPECT_EQ(DibWidth(dib), 2);
        EXPECT_EQ(DibHeight(dib), -2);  // top-down
        EXPECT_EQ(dib.size(), 40 + 2 * 8);  // rows of 6 bytes padded to 8
        for (int y = 0; y < 2; ++y)
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(static_cast<std::uint8_t>(dib[40 + 8 * y + i]), c.expected[y][i]) << y << ":" << i;
    }
    EXPECT_TRUE(CJpegImage::BitmapToDib(bits24, 2, 2, 8, 8).isEmpty());
}

TEST(AccountPicture, PasteKeepsToTheLimitsAndLeavesThePictureOnRefusal)
{
    CJpegImage before;
    ASSERT_EQ(CJpegImage::Encode(Ramp(8, 8), 70, before), 0);
    const struct {
        int width, height, bpp;
        bool accepted;
        const char* message;
    } cases[] = {
        {600, 500, 32, true, ""},
        {601, 500, 32, false,
         "Picture error - supported format max: 600x500, 24 bits\r\nActual picture format: 601x500, 24 bits"},
        {600, 501, 24, false,
         "Picture error - supported format max: 600x500, 24 bits\r\nActual picture format: 600x501, 24 bits"},
        {10, 10, 8, false, "CF_BITMAP, bmBitsPixel = 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Rows are rounded up to whole 32-bit words: 600 pixels of 24 bits give 1800 bytes; 10
        // pixels of 8 bits are 80 bits, so 3 words or 12 bytes.
        const int stride = ((c.width * c.bpp + 31) / 32) * 4;
        // One flat value compresses to very little, so only the dimensions and the depth decide
        // these cases.
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * c.height, 0x80);
        // The copy has quality 70, so the 60 after an accepted paste shows that the picture was
        // encoded anew.
        CJpegImage picture = before;
        QString message;
        EXPECT_EQ(picture.PasteBitmap(bits.data(), c.width, c.height, c.bpp, stride, message), c.accepted);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        if (c.accepted) {
            EXPECT_EQ(picture.Width(), c.width);
            EXPECT_EQ(picture.Quality(), 60);
        } else {
            EXPECT_EQ(picture.Bytes(), before.Bytes());
        }
    }
    // The compressed size limit: 32,768 bytes fit, one more does not; noise
    // at 600 x 500 compresses far beyond it and is refused.
    EXPECT_TRUE(CJpegImage::FitsStoredSize(32768));
    EXPECT_FALSE(CJpegImage::FitsStoredSize(32769));
    // The fixed seed gives the same noise in every run.
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(600 * 4 * 500);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    CJpegImage picture = before;
    QString message;
    EXPECT_FALSE(picture.PasteBitmap(noise.data(), 600, 500, 32, 2400, message));
    EXPECT_EQ(message, QStringLiteral("Compressed image is too big (>32 kB)"));
    EXPECT_EQ(picture.Bytes(), before.Bytes());

    // From an image as the clipboard gives it.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(picture.PasteImage(image, message));
    const QByteArray dib = picture.Decode();
    EXPECT_NEAR(static_cast<std::uint8_t>(dib[40 + 2]), 255, 8);  // red
    EXPECT_NEAR(static_cast<std::uint8_t>(dib[40 + 0]), 0, 8);
    EXPECT_FALSE(picture.PasteImage(QImage(10, 10, QImage::Format_Indexed8), message));
    EXPECT_EQ(message, QStringLiteral("CF_BITMAP, bmBitsPixel = 8"));
}

// The picture is scaled by the smaller of the two ratios and the space left over is halved. For
// 100 x 50 in the place at (10, 20) of 100 x 200 the ratios are 1 and 4, so it keeps its size and
// starts at y = 20 + (200 - 50) / 2 = 95. For 60 x 30 in 300 x 300 they are 5 and 10, which gives
// 300 x 150 at y = 75.
TEST(AccountPicture, ThePictureIsFittedAndCentred)
{
    const struct {
        const char* name;
        QRect rect;
        int width, height;
        QRect expected;
    } cases[] = {
        {"tall into wide", QRect(0, 0, 200, 100), 50, 100, QRect(75, 0, 50, 100)},
        {"wide into tall", QRect(10, 20, 100, 200), 100, 50, QRect(10, 95, 100, 50)},
        {"square into square", QRect(3, 3, 94, 94), 500, 500, QRect(3, 3, 94, 94)},
        {"small one grows", QRect(0, 0, 300, 300), 60, 30, QRect(0, 75, 300, 150)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CJpegImage::FitRect(c.rect, c.width, c.height), c.expected) << c.name;

    // Drawn: a tall red picture fills the height of a wide place, centred.
    QImage tall(50, 100, QImage::Format_RGB32);
    tall.fill(Qt::red);
    CJpegImage picture;
    QString message;
    ASSERT_TRUE(picture.PasteImage(tall, message));
    QImage canvas(200, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // Has its own block so that it ends before the second painter starts: an image takes one
        // active painter at a time.
        QPainter painter(&canvas);
        EXPECT_TRUE(picture.Draw(painter, canvas.rect()));
    }
    // The picture covers x from 75 to 124, so 100 is inside it while 10 and 190 stay white. The
    // colours are checked against bounds, as JPEG does not keep them exactly.
    EXPECT_GT(qRed(canvas.pixel(100, 50)), 200);
    EXPECT_LT(qGreen(canvas.pixel(100, 50)), 60);
    EXPECT_EQ(canvas.pixel(10, 50), QColor(Qt::white).rgb());
    EXPECT_EQ(canvas.pixel(190, 50), QColor(Qt::white).rgb());
    // Nothing to draw: nothing drawn.
    QPainter painter(&canvas);
    EXPECT_FALSE(CJpegImage().Draw(painter, canvas.rect()));
}

} // namespace
