// 1,000 stored pictures of 600 x 500 at quality 60: loaded from their stored
// form, decoded and fitted into a 120 x 100 rectangle through CJpegImage,
// against the same bytes decoded by libjpeg-turbo directly and scaled by Qt.
// Prints both times and their ratio.
#include "modules/accounts/CJpegImage.h"

#include "core/CGlobalMem.h"
#include "tests/support/BenchSmoke.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

using namespace zq::accounts;

namespace {

// Makes a 24-bit test picture whose pixels depend on the seed, so that each seed encodes to
// different data. The negative height stores the top row first, and the pixels start after the
// 40-byte header.
QByteArray Picture(int seed)
{
    QByteArray dib = MakeDib(600, -500, 24);
    auto* p = reinterpret_cast<std::uint8_t*>(dib.data()) + 40;
    const int row = DibRowBytes(600, 24);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 600; ++x) {
            std::uint8_t* px = p + row * y + 3 * x;
            // The cast keeps the low eight bits, so the gradients wrap: x = 300 with seed 0 gives
            // 44.
            px[0] = static_cast<std::uint8_t>(x + seed);
            px[1] = static_cast<std::uint8_t>(y * 2 + seed);
            px[2] = static_cast<std::uint8_t>((x ^ y) + seed);
        }
    return dib;
}

// The reference decoder: libjpeg-turbo writes straight into the image's rows, with no conversion
// afterwards.
QImage PlainDecode(const std::vector<std::uint8_t>& bytes)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    // The standard error handler ends the process on a fatal error, so the bytes must be a
    // complete JPEG stream.
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // This byte order matches Format_BGR888 below; changing one without the other would swap red
    // and blue.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    QImage image(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_BGR888);
    while (info.output_scanline < info.output_height) {
        // The row is asked of the image each time because Qt may pad its rows; jpeg_read_scanlines
        // moves output_scanline on, which ends the loop.
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is made, so this must come first; it lets
    // the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int Count = zq::test::BenchSize(1000, 10);
    std::vector<std::vector<std::uint8_t>> stored;
    // Ten pictures are encoded before the clock starts, and both passes cycle through them: run 23
    // uses picture 3.
    for (int i = 0; i < 10; ++i) {
        CJpegImage picture;
        if (CJpegImage::Encode(Picture(i), 60, picture) != 0)
            return 1;
        CLongBinary blob;
        picture.SaveToBlob(blob);
        const auto* p = static_cast<const std::uint8_t*>(zq::GlobalLock(blob.m_hData));
        // The bytes are copied while the memory is locked, as the pointer holds only until the
        // unlock.
        stored.emplace_back(p, p + blob.m_dwDataLength);
        zq::GlobalUnlock(blob.m_hData);
    }
    QImage target(120, 100, QImage::Format_RGB32);
    const QRect rect(0, 0, 120, 100);
    using Clock = std::chrono::steady_clock;

    const auto t0 = Clock::now();
    // Each run fills a new blob, so the allocation and the copy are part of the measured time.
    for (int i = 0; i < Count; ++i) {
        const std::vector<std::uint8_t>& bytes = stored[static_cast<std::size_t>(i) % stored.size()];
        CLongBinary blob;
        blob.m_hData = zq::GlobalAlloc(bytes.size());
        std::memcpy(zq::GlobalLock(blob.m_hData), bytes.data(), bytes.size());
        zq::GlobalUnlock(blob.m_hData);
        blob.m_dwDataLength = bytes.size();
        CJpegImage picture;
        picture.LoadFromBlob(blob);
        QPainter painter(&target);
        picture.Draw(painter, rect);
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < Count; ++i) {
        // A copy is made here too, which keeps the two passes comparable and leaves the stored
        // bytes unchanged.
        std::vector<std::uint8_t> bytes = stored[static_cast<std::size_t>(i) % stored.size()];
        // A JPEG stream must begin with 0xFF for libjpeg to accept it, whatever the stored form
        // holds there.
        bytes[0] = 0xFF;
        const QImage image = PlainDecode(bytes);
        QPainter painter(&target);
        // Using the same FitRect gives both passes the same target size to scale to.
        painter.drawImage(CJpegImage::FitRect(rect, image.width(), image.height()), image);
    }
    const auto t2 = Clock::now();
    // t1 ends the first pass and starts the second. A ratio above 1 means CJpegImage took longer
    // than the plain decoder.
    const double ours = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double plain = std::chrono::duration<double, std::milli>(t2 - t1).count();
    std::printf("pictures: %d of 600x500, quality 60, %zu bytes stored (first)\n", Count, stored[0].size());
    std::printf("CJpegImage load+decode+fit: %.1f ms\nplain libjpeg-turbo decode+scale: %.1f ms\nratio: %.2f\n", ours,
                plain, ours / plain);
    return 0;
}
