// CJpegImage: an account picture held as JPEG bytes with its size, dimensions
// and quality; the stored form of ACCOUNT.PICTURE (the JPEG file whose first
// byte, 0xFF, is replaced by the quality); encoding from and decoding into a
// 24-bit device-independent bitmap (DIB: a 40-byte header, then rows of
// blue-green-red pixels padded to 4 bytes; a positive height puts the last
// row first); the bitmap a paste brings, turned into such a DIB and checked
// against the limits (600 x 500 pixels, 32,768 compressed bytes); and the
// picture drawn fitted into a rectangle. The codec is libjpeg-turbo with an
// error manager of our own: a picture it cannot read is refused, the process
// never ends on it.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class CLongBinary;
class QImage;
class QPainter;

class CJpegImage
{
public:
    static constexpr int MaxWidth = 600;
    static constexpr int MaxHeight = 500;
    static constexpr int MaxBytes = 32768;
    static constexpr int PasteQuality = 60;

    void Clear();
    bool IsEmpty() const { return m_bytes.empty(); }

    // 0 for a picture or an empty blob (the picture stays empty, the codec
    // is not called); -1 when the bytes are no JPEG picture, or one of four
    // channels (CMYK), that we can show (cleared).
    int LoadFromBlob(const CLongBinary& blob);
    // The stored form into the blob (its old block freed); an empty picture
    // gives an empty blob. 0, or -1 when no memory could be had.
    int SaveToBlob(CLongBinary& blob) const;

    // Encodes a 24-bit DIB (either row order) at `quality` into `target`
    // (baseline JPEG). 0, or -1 (target unchanged).
    static int Encode(const QByteArray& dib, int quality, CJpegImage& target);
    // The picture as a bottom-up 24-bit DIB; empty when it cannot be decoded
    // (no picture, corrupt bytes, four channels such as CMYK).
    QByteArray Decode() const;

    // Draws the picture fitted into `rect`; false (nothing drawn) when it
    // cannot be decoded.
    bool Draw(QPainter& painter, const QRect& rect) const;
    // The place of a picture of `width` x `height` fitted into `rect`, centred.
    static QRect FitRect(const QRect& rect, int width, int height);

    // A bitmap as a paste brings it: `bits` rows of `bytesPerLine` bytes,
    // 16 (x555), 24 or 32 bits per pixel in blue-green-red order. A top-down
    // 24-bit DIB (negative height), or empty for another depth.
    static QByteArray BitmapToDib(const std::uint8_t* bits, int width, int height, int bitsPerPixel,
                                  int bytesPerLine);
    // Replaces this picture by the bitmap encoded at quality 60 when it keeps
    // to the limits; otherwise the picture stays as it was, `message` gets
    // the text to show and the result is false.
    bool PasteBitmap(const std::uint8_t* bits, int width, int height, int bitsPerPixel, int bytesPerLine,
                     QString& message);
    // The same for an image of the clipboard (a paste command).
    bool PasteImage(const QImage& image, QString& message);
    static bool FitsStoredSize(int bytes) { return bytes <= MaxBytes; }

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bitsPerPixel; }
    int Size() const { return static_cast<int>(m_bytes.size()); }
    int Quality() const { return m_quality; }

private:
    std::vector<std::uint8_t> m_bytes;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    int m_quality = 0;
};

// The DIB header's fields.
namespace zq::accounts {
QByteArray MakeDib(int width, int height, int bitCount);  // header + zeroed rows
int DibWidth(const QByteArray& dib);
int DibHeight(const QByteArray& dib);  // as stored (negative: top-down)
int DibBitCount(const QByteArray& dib);
int DibRowBytes(int width, int bitCount);
} // namespace zq::accounts
