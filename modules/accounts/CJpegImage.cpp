// The account picture and its codec (libjpeg-turbo).
#include "modules/accounts/CJpegImage.h"

#include "core/CGlobalMem.h"

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csetjmp>

#include <jpeglib.h>

namespace zq::accounts {

namespace {

// The pixel rows start right after these bytes. The codec methods further down write the same
// offset as a plain 40, so the two must change together.
constexpr int HeaderSize = 40;

// Writes the low byte first whatever the byte order of the machine. The shift works on the
// unsigned value, so a negative height keeps its two's complement bytes: -2 becomes FE FF FF FF.
void Put32(QByteArray& b, int at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}
void Put16(QByteArray& b, int at, std::int16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// The reverse of Put32: starts at the highest byte and shifts down to the lowest. The cast to an
// unsigned byte keeps a char above 0x7F from spreading its sign over the bits already gathered.
std::int32_t Get32(const QByteArray& b, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return static_cast<std::int32_t>(v);
}

} // namespace

// Rounds the bits of a row up to whole 32-bit words. Five pixels of 24 bits are 120 bits: (120 +
// 31) / 32 = 4 words, so 16 bytes, of which 15 hold pixels and one is padding.
int DibRowBytes(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// The sign of the height goes into the header as given, since it tells the row order; only the
// size is computed from its absolute value. For 5 x -2 pixels of 24 bits the block is 40 + 16 * 2
// = 72 bytes. The zero fill also covers the row padding and the header fields not set here.
QByteArray MakeDib(int width, int height, int bitCount)
{
    const int rows = height < 0 ? -height : height;
    const int image = DibRowBytes(width, bitCount) * rows;
    QByteArray dib(HeaderSize + image, '\0');
    Put32(dib, 0, HeaderSize);
    Put32(dib, 4, width);
    Put32(dib, 8, height);
    Put16(dib, 12, 1);
    Put16(dib, 14, static_cast<std::int16_t>(bitCount));
    Put32(dib, 16, 0);
    Put32(dib, 20, image);
    return dib;
}

// A block shorter than the header gives 0 instead of a read beyond its end; Encode refuses such a
// block by its bit count of 0.
int DibWidth(const QByteArray& dib) { return dib.size() >= HeaderSize ? Get32(dib, 4) : 0; }
int DibHeight(const QByteArray& dib) { return dib.size() >= HeaderSize ? Get32(dib, 8) : 0; }
int DibBitCount(const QByteArray& dib)
{
    // Both bytes are made unsigned before they are joined, or a high bit in the lower one would
    // set all the bits above it.
    return dib.size() >= HeaderSize ? static_cast<std::uint8_t>(dib[14]) | (static_cast<std::uint8_t>(dib[15]) << 8) : 0;
}

} // namespace zq::accounts

using namespace zq::accounts;

namespace {

// The library calls error_exit on a fault and expects it not to return: we
// jump back to the call that started the operation instead of ending the
// process. The functions that set the jump point hold only plain data.
struct ErrorManager {
    // Must stay the first member: the library only knows a pointer to this part, and OnJpegError
    // casts it back to the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

extern "C" void OnJpegError(j_common_ptr info)
{
    // Lands in the setjmp of the DecodeJpeg or EncodeRows call whose own ErrorManager this is; the
    // value 1 makes that setjmp take its failure branch.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// The library's default prints its messages to stderr. Warnings about damaged but still readable
// data also end here and not in OnJpegError, so decoding goes on after them.
extern "C" void OnJpegMessage(j_common_ptr) {}

template <class Info>
void UseErrorManager(Info& info, ErrorManager& err)
{
    // jpeg_std_error fills in every handler, so our two must be set after it. The whole call comes
    // before the library object is created, because creating it can already report a fault.
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnJpegError;
    err.base.output_message = OnJpegMessage;
}

struct HeaderInfo {
    int width = 0, height = 0, components = 0;
};

// Reads the header into `header` and, with `pixels`, decodes the picture
// into 24-bit rows (rowBytes each, bottom-up or top-down) of a buffer sized
// for header.height rows. false for bytes that are no JPEG picture, and for
// pixels of a picture that is neither grey nor three-channel.
bool DecodeJpeg(const std::uint8_t* bytes, std::size_t size, HeaderInfo& header, std::uint8_t* pixels, int rowBytes,
            bool bottomUp)
{
    jpeg_decompress_struct info;
    ErrorManager err;
    UseErrorManager(info, err);
    // Every fault in the library calls below comes back here. Destroying the object frees what the
    // library had allocated up to then.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    header.width = static_cast<int>(info.image_width);
    header.height = static_cast<int>(info.image_height);
    header.components = info.num_components;
    // Without a pixel buffer only the header is wanted; the channel count is handed over
    // unchecked, and the callers of ReadHeader judge it.
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    if (info.num_components != 1 && info.num_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Has its place between reading the header, which sets a default, and the start of
    // decompression, which uses the value. The library then delivers DIB byte order, and a grey
    // picture comes out as three equal bytes per pixel.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const int height = header.height;
    // The buffer was sized for header.height rows of three-byte pixels, so any other output shape
    // is refused before the first row is written.
    if (static_cast<int>(info.output_height) != height || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        // The library delivers rows from the top. In a bottom-up buffer of 3 rows, row 0 goes to
        // place 2 and row 2 to place 0. Reading a row moves output_scanline on, which ends the
        // loop.
        JSAMPROW row = pixels + static_cast<std::size_t>(rowBytes) * (bottomUp ? height - 1 - y : y);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The null buffer makes DecodeJpeg stop after the header, so the row size and row order passed
// here play no part.
bool ReadHeader(const std::uint8_t* bytes, std::size_t size, HeaderInfo& out)
{
    return DecodeJpeg(bytes, size, out, nullptr, 0, false);
}

// Both callers take `height` from a ReadHeader over the same bytes and size their buffer with it;
// the comparison confirms that the second reading agrees.
bool DecodeInto(const std::uint8_t* bytes, std::size_t size, std::uint8_t* pixels, int rowBytes, int height,
                bool bottomUp)
{
    HeaderInfo header;
    return DecodeJpeg(bytes, size, header, pixels, rowBytes, bottomUp) && header.height == height;
}

// Encodes 24-bit blue-green-red rows; `rowAt(y)` gives row y from the top.
// The output block is the library's (malloc): the caller frees it.
bool EncodeRows(const std::uint8_t* pixels, int width, int height, int rowBytes, bool bottomUp, int quality,
                unsigned char** out, unsigned long* outSize)
{
    jpeg_compress_struct info;
    ErrorManager err;
    UseErrorManager(info, err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // Both values behind the pointers start as null and 0, so the library allocates the block
    // itself and enlarges it as needed.
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    // The defaults depend on the input colour space, so that must be set before, and the quality
    // after, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation values within 8 bits, as baseline JPEG demands even at low
    // quality.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(rowBytes) * (bottomUp ? height - 1 - y : y));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Writes out what is still buffered and sets the final block and its length, so `out` and
    // `outSize` count only after this call.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

void CJpegImage::Clear()
{
    m_bytes.clear();
    m_width = m_height = m_bitsPerPixel = m_quality = 0;
}

int CJpegImage::LoadFromBlob(const CLongBinary& blob)
{
    // Cleared before anything is checked, so each failure below leaves an empty picture and not
    // the previous one.
    Clear();
    if (!blob.m_hData || blob.m_dwDataLength == 0)
        return 0;
    const auto* data = static_cast<const std::uint8_t*>(zq::GlobalLock(blob.m_hData));
    if (!data)
        return -1;
    // A copy of our own, so that the first byte can be put right without touching the blob and the
    // block can be unlocked at once.
    std::vector<std::uint8_t> bytes(data, data + blob.m_dwDataLength);
    zq::GlobalUnlock(blob.m_hData);
    const int quality = bytes[0];
    // A JPEG file begins with FF D8. A picture stored at quality 60 begins with 3C D8, so the
    // codec would reject it without this step.
    bytes[0] = 0xFF;
    HeaderInfo header;
    // Only grey and three-channel pictures are held: a CMYK one cannot be shown.
    if (!ReadHeader(bytes.data(), bytes.size(), header) || header.width <= 0 || header.height <= 0
        || (header.components != 1 && header.components != 3))
        return -1;
    m_bytes = std::move(bytes);
    m_width = header.width;
    m_height = header.height;
    // Stays 24 for a grey picture too, because decoding expands it to three channels.
    m_bitsPerPixel = 24;
    m_quality = quality;
    return 0;
}

int CJpegImage::SaveToBlob(CLongBinary& blob) const
{
    // The old block goes first, whatever follows: after a failure the blob is empty and does not
    // hold the former picture.
    if (blob.m_hData)
        zq::GlobalFree(blob.m_hData);
    blob.m_hData = nullptr;
    blob.m_dwDataLength = 0;
    if (m_bytes.empty())
        return 0;
    HGLOBAL block = zq::GlobalAlloc(m_bytes.size());
    auto* data = block ? static_cast<std::uint8_t*>(zq::GlobalLock(block)) : nullptr;
    if (!data) {
        if (block)
            zq::GlobalFree(block);
        return -1;
    }
    std::memcpy(data, m_bytes.data(), m_bytes.size());
    // Only the copy in the block gets the quality as its first byte; m_bytes stays a complete JPEG
    // file that the codec can read.
    data[0] = static_cast<std::uint8_t>(m_quality);
    zq::GlobalUnlock(block);
    blob.m_hData = block;
    blob.m_dwDataLength = m_bytes.size();
    return 0;
}

int CJpegImage::Encode(const QByteArray& dib, int quality, CJpegImage& target)
{
    if (DibBitCount(dib) != 24 || quality < 1 || quality > 100)
        return -1;
    const int width = DibWidth(dib), header = DibHeight(dib);
    const int height = header < 0 ? -header : header;
    const int rowBytes = DibRowBytes(width, 24);
    // The block must really hold all the rows its header claims, since EncodeRows reads them by
    // pointer without a further check. The product is computed in the wider type.
    if (width <= 0 || height <= 0 || dib.size() < 40 + static_cast<qsizetype>(rowBytes) * height)
        return -1;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // A positive height means that the last row is stored first, which is what the `bottomUp`
    // argument expects.
    const bool ok = EncodeRows(reinterpret_cast<const std::uint8_t*>(dib.constData()) + 40, width, height, rowBytes,
                               header > 0, quality, &out, &outSize);
    // The target is touched only once the whole picture is encoded, so a failure leaves it as it
    // was.
    if (ok && out && outSize > 0) {
        target.m_bytes.assign(out, out + outSize);
        target.m_width = width;
        target.m_height = height;
        target.m_bitsPerPixel = 24;
        target.m_quality = quality;
    }
    std::free(out);
    return ok && outSize > 0 ? 0 : -1;
}

QByteArray CJpegImage::Decode() const
{
    if (m_bytes.empty())
        return {};
    HeaderInfo header;
    if (!ReadHeader(m_bytes.data(), m_bytes.size(), header) || header.width <= 0 || header.height <= 0)
        return {};
    // Four channels (CMYK) and others are refused rather than laid into rows
    // the header would misdescribe.
    if (header.components != 1 && header.components != 3)
        return {};
    // The positive height declares bottom-up rows and so belongs together with the `true` passed
    // to DecodeInto below.
    QByteArray dib = MakeDib(header.width, header.height, 24);
    if (!DecodeInto(m_bytes.data(), m_bytes.size(), reinterpret_cast<std::uint8_t*>(dib.data()) + 40,
                    DibRowBytes(header.width, 24), header.height, true))
        return {};
    return dib;
}

// The picture fills the width unless it would then be too high. In a 100 x 100 rectangle a 200 x
// 100 picture becomes 100 x 50 with 25 above it; a 100 x 200 one would need a height of 200, so it
// becomes 50 x 100 with 25 on its left. A size of zero or less gives an empty rectangle.
QRect CJpegImage::FitRect(const QRect& rect, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const double W = rect.width(), H = rect.height();
    const double r = static_cast<double>(height) / width;
    double w = W, h = W * r;
    if (W * r > H) {
        h = H;
        w = H / r;
    }
    const int left = rect.left() + static_cast<int>((W - w) * 0.5);
    const int top = rect.top() + static_cast<int>((H - h) * 0.5);
    return QRect(left, top, static_cast<int>(w), static_cast<int>(h));
}

bool CJpegImage::Draw(QPainter& painter, const QRect& rect) const
{
    HeaderInfo header;
    if (m_bytes.empty() || !ReadHeader(m_bytes.data(), m_bytes.size(), header) || header.width <= 0
        || header.height <= 0 || (header.components != 1 && header.components != 3))
        return false;
    // Decoded straight into an image, top row first.
    QImage image(header.width, header.height, QImage::Format_BGR888);
    // The image may pad its rows in its own way, so its own bytesPerLine is passed. A null image
    // means that its memory could not be had.
    if (image.isNull()
        || !DecodeInto(m_bytes.data(), m_bytes.size(), image.bits(), static_cast<int>(image.bytesPerLine()),
                       header.height, false))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);  // as a colour-on-colour stretch
    painter.drawImage(FitRect(rect, header.width, header.height), image);
    return true;
}

QByteArray CJpegImage::BitmapToDib(const std::uint8_t* bits, int width, int height, int bitsPerPixel,
                                   int bytesPerLine)
{
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return {};
    if (!bits || width <= 0 || height <= 0)
        return {};
    // The negative height marks the rows as top-down, the order in which they are copied below.
    QByteArray dib = MakeDib(width, -height, 24);
    auto* out = reinterpret_cast<std::uint8_t*>(dib.data()) + 40;
    const int rowBytes = DibRowBytes(width, 24);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = bits + static_cast<std::size_t>(bytesPerLine) * y;
        std::uint8_t* row = out + static_cast<std::size_t>(rowBytes) * y;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = row + 3 * x;
            if (bitsPerPixel == 16) {
                // Five bits per colour with blue lowest; the top bit is ignored. Multiplying by 8
                // brings 0 to 31 up to 0 to 248, so 0x7C00 gives blue 0, green 0 and red 248.
                const unsigned v = in[2 * x] | (in[2 * x + 1] << 8);
                px[0] = static_cast<std::uint8_t>((v & 0x1F) * 8);
                px[1] = static_cast<std::uint8_t>(((v >> 5) & 0x1F) * 8);
                px[2] = static_cast<std::uint8_t>(((v >> 10) & 0x1F) * 8);
            } else {
                const int step = bitsPerPixel / 8;
                // Copies blue, green and red; the fourth byte of a 32-bit pixel is left out.
                std::memcpy(px, in + step * x, 3);
            }
        }
    }
    return dib;
}

bool CJpegImage::PasteBitmap(const std::uint8_t* bits, int width, int height, int bitsPerPixel, int bytesPerLine,
                             QString& message)
{
    const QByteArray dib = BitmapToDib(bits, width, height, bitsPerPixel, bytesPerLine);
    if (dib.isEmpty()) {
        message = QStringLiteral("CF_BITMAP, bmBitsPixel = %1").arg(bitsPerPixel);
        return false;
    }
    if (width > MaxWidth || height > MaxHeight) {
        message = QStringLiteral("Picture error - supported format max: 600x500, 24 bits\r\nActual picture format: "
                                 "%1x%2, %3 bits")
                      .arg(width)
                      .arg(height)
                      .arg(24);
        return false;
    }
    // Encoded into a separate picture, so that one found too big after compression does not
    // replace the one held. Exactly 32,768 bytes still pass.
    CJpegImage encoded;
    if (Encode(dib, PasteQuality, encoded) != 0) {
        message = QStringLiteral("JPEG compression error.");
        return false;
    }
    if (!FitsStoredSize(encoded.Size())) {
        message = QStringLiteral("Compressed image is too big (>32 kB)");
        return false;
    }
    *this = std::move(encoded);
    message.clear();
    return true;
}

bool CJpegImage::PasteImage(const QImage& image, QString& message)
{
    // False with an empty message means that there is nothing to report; CPictureButton shows a
    // message box only when there is text.
    if (image.isNull()) {
        message.clear();
        return false;
    }
    // These two layouts already match what BitmapToDib reads, so they are passed on without a
    // conversion.
    switch (image.format()) {
    case QImage::Format_RGB555:
        return PasteBitmap(image.constBits(), image.width(), image.height(), 16, image.bytesPerLine(), message);
    case QImage::Format_BGR888:
        return PasteBitmap(image.constBits(), image.width(), image.height(), 24, image.bytesPerLine(), message);
    default:
        break;
    }
    // Passed on unconverted on purpose: PasteBitmap refuses the depth and names it in its message.
    if (image.depth() != 16 && image.depth() != 24 && image.depth() != 32)
        return PasteBitmap(image.constBits(), image.width(), image.height(), image.depth(), image.bytesPerLine(),
                           message);
    // Other layouts of 16 to 32 bits: as blue-green-red-x words.
    const QImage words = image.convertToFormat(QImage::Format_RGB32);
    return PasteBitmap(words.constBits(), words.width(), words.height(), 32, words.bytesPerLine(), message);
}
