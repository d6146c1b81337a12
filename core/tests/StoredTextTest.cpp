// Tests of the stored text encoding, the ANSI code page and the buffers.
#include "core/AnsiCodePage.h"
#include "core/CAppLog.h"
#include "core/StoredText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives two digits per byte with a blank between bytes, so n bytes make 3n - 1 characters.
// EncodeIntoBuffersOfEverySize relies on that to work back from a text to its number of bytes.
std::string Hex(const char* bytes, int length)
{
    std::string out;
    char buf[4];
    for (int i = 0; i < length; ++i) {
        // Without the cast a byte such as E1 could be negative and print as FFFFFFE1, which
        // doesn't fit the buffer of two digits and a terminator.
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(bytes[i]));
        out += (i ? " " : "") + std::string(buf);
    }
    return out;
}

// A code unit is stored as two bytes, high byte first, with neither byte zero. A zero high byte is
// replaced by E1, so 0x0061 gives E1 61. A zero low byte puts E0 first and the high byte second,
// so 0x0100 gives E0 01. A unit that itself begins with one of these marks can be misread: 0xE041
// is stored as E0 41 and comes back as 0x4100.
TEST(StoredText, BytePairs)
{
    const struct { char16_t c; const char* bytes; char16_t back; } cases[] = {
        {u'a', "E1 61", u'a'},
        {0x0100, "E0 01", 0x0100},
        {0x4E2D, "4E 2D", 0x4E2D},
        {0x00FF, "E1 FF", 0x00FF},
        {0xFF00, "E0 FF", 0xFF00},
        {0xE041, "E0 41", 0x4100},
        {0xE141, "E1 41", 0x0041},
        {0xD83D, "D8 3D", 0xD83D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        CNarrowBuffer buffer;
        const char16_t text[] = {c.c, 0};
        buffer.EncodeText(text, 1);
        EXPECT_EQ(Hex(buffer.data, buffer.length), c.bytes);
        const std::uint16_t pair = EncodeDBChar(c.c);
        // The pair is compared as it lies in memory, so its first stored byte must be at the lower
        // address.
        EXPECT_EQ(Hex(reinterpret_cast<const char*>(&pair), 2), c.bytes);
        QString decoded;
        DecodeDBText(buffer.data, decoded);
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded[0].unicode(), c.back);
        // A unit counts as lossy exactly when decoding gives back another one.
        EXPECT_EQ(IsDBTextLossy(c.c), c.back != c.c);
    }
}

TEST(StoredText, EveryCodeUnitOutsideTheLimitRoundTrips)
{
    QString all;
    // Starts at 1 and takes in lone surrogates too, as units are encoded one by one and not as
    // whole characters.
    for (int c = 1; c <= 0xFFFF; ++c)
        if (!IsDBTextLossy(static_cast<char16_t>(c)))
            all += QChar(static_cast<char16_t>(c));
    CNarrowBuffer buffer;
    buffer.EncodeText(all);
    EXPECT_EQ(buffer.length, 2 * all.size());
    // DecodeDBText gets no length and finds the end by the zero byte, so a zero inside a pair
    // would cut the text there.
    EXPECT_EQ(std::strlen(buffer.data), static_cast<std::size_t>(buffer.length)) << "no zero byte inside";
    QString back;
    EXPECT_EQ(DecodeDBText(buffer.data, back), all);
    EXPECT_FALSE(HasDBTextLoss(all));
    EXPECT_TRUE(HasDBTextLoss(QString(QChar(0xE041))));
}

// Column buffers and offsets into larger blocks put the bytes on odd
// addresses: the pairs read and written there are the same, and no 16-bit
// access is made there (CoreStoredTextAlignmentTest runs this with the
// sanitizer's alignment check).
TEST(StoredText, OddAddressesGiveTheSamePairs)
{
    // The third text holds the units that need a mark byte, whose pairs take another path than
    // plain ones.
    const QString texts[] = {
        QStringLiteral("abc"),
        QString::fromUtf8("Привет, 世界 – ÿ"),
        QString(QChar(0x0100)) + QChar(0xFF00) + QChar(0x00FF),
        QString(40, QChar(0x4E2D)), // long enough for the vectorised loops
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        CNarrowBuffer aligned;
        aligned.EncodeText(text);
        const int n = aligned.length;
        for (int offset : {1, 3}) {
            SCOPED_TRACE(offset);
            // The filler isn't zero, so the check for the terminator at the end passes only if the
            // encoder wrote it.
            std::vector<char> block(static_cast<std::size_t>(n + offset + 1), '\x7F');
            char* odd = block.data() + offset;
            ASSERT_EQ(EncodeDBText(reinterpret_cast<const char16_t*>(text.utf16()), odd, n + 1), odd);
            EXPECT_EQ(Hex(odd, n), Hex(aligned.data, n));
            EXPECT_EQ(odd[n], '\0');
            // The two decoders find the end differently: this one by the given length, the one
            // below by the zero byte.
            EXPECT_EQ(DecodeDBBytes(odd, n), text);
            QString back;
            EXPECT_EQ(DecodeDBText(odd, back), text);
        }
    }
}

// Long texts are encoded and decoded eight code units at a time, written
// around the caches: every code unit gives the same pair there as alone, at
// every start of the output (the head before its 16-byte boundary, the tail
// after the last eight), and a lossy unit anywhere in it is told.
TEST(StoredText, LongTextsGiveTheSamePairsAsEachCodeUnit)
{
    // 196,619 units: past three full runs through the code units, and not a multiple of eight, so
    // three units remain after whole groups of eight.
    const qsizetype n = 3 * 65536 + 11;
    QString text(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        text[i] = QChar(static_cast<char16_t>(i % 65535 + 1));  // every unit but 0
    // The reference is built from the single-unit encoder, low byte of each pair first, as that is
    // the byte stored first.
    std::string expected;
    for (const QChar c : text) {
        const std::uint16_t pair = EncodeDBChar(c.unicode());
        expected += static_cast<char>(pair & 0xFF);
        expected += static_cast<char>(pair >> 8);
    }
    // The even offsets vary how far the output starts from a 16-byte boundary, while 1 leaves
    // every pair on an odd address.
    for (const int offset : {0, 2, 6, 14, 1}) {
        SCOPED_TRACE(offset);
        std::vector<char> block(static_cast<std::size_t>(2 * n + offset + 1 + 16));
        char* out = block.data() + offset;
        // The text holds many lossy units, yet one call may add just one log entry, so the count
        // is taken anew for each offset.
        const int before = zq::RootLog().GetCount();
        ASSERT_EQ(EncodeDBText(reinterpret_cast<const char16_t*>(text.utf16()), out, static_cast<int>(2 * n + 1)), out);
        EXPECT_EQ(zq::RootLog().GetCount(), before + 1) << "the lossy units are told once";
        ASSERT_EQ(std::string(out, static_cast<std::size_t>(2 * n)), expected);
        // Decoded back: every unit that is not lossy as it was.
        const QString back = DecodeDBBytes(out, 2 * n);
        ASSERT_EQ(back.size(), n);
        for (qsizetype i = 0; i < n; ++i) {
            if (!IsDBTextLossy(text[i].unicode())) {
                ASSERT_EQ(back[i], text[i]) << i;
            }
        }
    }
    // One lossy unit, in the eight-at-a-time part or in the tail, is told.
    for (const qsizetype at : {qsizetype(1000), n - 3}) {
        QString plain(n, QChar(u'a'));
        plain[at] = QChar(0xE041);
        CNarrowBuffer buffer;
        const int before = zq::RootLog().GetCount();
        buffer.EncodeText(plain);
        EXPECT_EQ(zq::RootLog().GetCount(), before + 1) << at;
        // With the lossy unit replaced, encoding again must add nothing, which ties the entry
        // above to that single unit.
        plain[at] = QChar(u'b');
        buffer.EncodeText(plain);
        EXPECT_EQ(zq::RootLog().GetCount(), before + 1) << at;
    }
}

// Each unit needs two bytes and the terminator one, so "abc" needs 7. A pair is never split: size
// 6 holds two pairs and the terminator and leaves one byte unused, and size 2 holds the terminator
// only. Size 0 leaves no room even for that, so the result is null and nothing is written.
TEST(StoredText, EncodeIntoBuffersOfEverySize)
{
    const struct { int size; const char* bytes; } cases[] = {
        {7, "E1 61 E1 62 E1 63 00"},
        {8, "E1 61 E1 62 E1 63 00"},
        {6, "E1 61 E1 62 00"},
        {5, "E1 61 E1 62 00"},
        {2, "00"},
        {1, "00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[16];
        std::memset(buffer, 0x7F, sizeof buffer);
        ASSERT_EQ(EncodeDBText(u"abc", buffer, c.size), buffer);
        const std::string hex = c.bytes;
        // Counts the bytes back from the text: "E1 61 E1 62 00" has 14 characters, and (14 + 1) /
        // 3 gives 5.
        const int written = static_cast<int>((hex.size() + 1) / 3);
        EXPECT_EQ(Hex(buffer, written), hex);
        EXPECT_EQ(buffer[c.size], 0x7F) << "nothing written beyond the size";
    }
    char untouched = 0x7F;
    EXPECT_EQ(EncodeDBText(u"abc", &untouched, 0), nullptr);
    EXPECT_EQ(untouched, 0x7F);
}

// A single byte left over at the end makes no pair and is dropped, and the old content of the
// target is replaced. Encoding an empty text still yields a buffer that ends with a zero, so its
// pointer can be read.
TEST(StoredText, DecodeEdgeCases)
{
    QString text = QStringLiteral("old");
    EXPECT_EQ(DecodeDBText("\xE1\x61\xE1\x62\xE1", text), QStringLiteral("ab"));
    EXPECT_TRUE(DecodeDBText("", text).isEmpty());
    CNarrowBuffer empty;
    empty.EncodeText(QString());
    EXPECT_EQ(empty.length, 0);
    ASSERT_NE(empty.data, nullptr);
    EXPECT_EQ(empty.data[0], '\0');
}

// Types 12, 1 and -1 carry the encoding when their size is even, so 2050 does and 2049 doesn't.
// For the other types in the table an even size doesn't help.
TEST(StoredText, ColumnsThatCarryTheEncoding)
{
    const struct { short type; unsigned size; bool encoded; } cases[] = {
        {12, 2050, true}, {1, 250, true}, {-1, 20050, true}, {12, 2049, false},
        {12, 255, false}, {-8, 2050, false}, {-9, 250, false}, {4, 250, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.size));
        CODBCFieldInfo info;
        info.m_nSQLType = c.type;
        info.m_nPrecision = c.size;
        EXPECT_EQ(IsDBTextColumn(info), c.encoded);
    }
}

// Bytes without a character of their own, such as 0x81, map to the code unit of the same number,
// which is what lets all 256 come back unchanged.
TEST(AnsiCodePage, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString wide = AnsiToWide(all);
    ASSERT_EQ(wide.size(), 256);
    EXPECT_EQ(WideToAnsi(wide), all);
    const struct { unsigned char byte; char16_t c; } cases[] = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xE9, 0x00E9}, {0x41, 0x0041},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiByteToChar(c.byte), c.c);
        EXPECT_EQ(AnsiCharToByte(c.c), c.byte);
    }
    // The single-character form reports a character without a byte as -1, and the text form writes
    // "?" in its place.
    EXPECT_EQ(AnsiCharToByte(0x4E2D), -1);
    EXPECT_EQ(WideToAnsi(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
}

// Constructing a narrow buffer from wide text converts to one byte per character here, while
// EncodeText stores two, so "abc" has length 3 or 6. A length of -1 means up to the terminator.
TEST(NarrowAndWideBuffers, ConversionsAndCopies)
{
    CNarrowBuffer abc(QStringLiteral("abc"));
    EXPECT_EQ(abc.length, 3);
    EXPECT_STREQ(abc.data, "abc");
    CNarrowBuffer encoded;
    encoded.EncodeText(u"abc");
    EXPECT_EQ(encoded.length, 6);
    CNarrowBuffer euro(u"\u20AC", -1);
    EXPECT_EQ(euro.length, 1);
    EXPECT_EQ(static_cast<unsigned char>(euro.data[0]), 0x80);

    // The copy owns separate memory. Seven bytes are compared to include the terminator behind the
    // six of the text.
    CNarrowBuffer copy(encoded);
    EXPECT_NE(copy.data, encoded.data);
    EXPECT_EQ(copy.length, 6);
    EXPECT_EQ(std::memcmp(copy.data, encoded.data, 7), 0);
    copy = abc;
    EXPECT_STREQ(copy.data, "abc");

    CWideBuffer wide("caf\xE9", -1);
    EXPECT_EQ(wide.length, 4);
    EXPECT_EQ(wide.ToString(), QString::fromUtf8("café"));
    // Only three of the four bytes are taken, so "z" is left out, and the shorter text needs a new
    // terminator at its end.
    wide.FromNarrow("xy\x80z", 3);
    EXPECT_EQ(wide.ToString(), QString::fromUtf8("xy€"));
    EXPECT_EQ(wide.data[wide.length], u'\0');
    // A count beyond the end stops at the terminator.
    EXPECT_EQ(WideToCString(u"abc", 99), QStringLiteral("abc"));
}

// A text that survives the encoding adds no entry, a lossy one adds one, and a cut one adds one.
// Five bytes hold two pairs and the terminator, so three characters are cut to two.
TEST(StoredText, LossAndCuttingAreLogged)
{
    const int before = zq::RootLog().GetCount();
    CNarrowBuffer buffer;
    buffer.EncodeText(QStringLiteral("plain \u4E2D"));
    EXPECT_EQ(zq::RootLog().GetCount(), before);
    buffer.EncodeText(QString(QChar(0xE041)));
    EXPECT_EQ(zq::RootLog().GetCount(), before + 1);
    char small[5];
    EncodeDBText(u"abc", small, sizeof small);
    const auto entries = zq::RootLog().GetEntries();
    ASSERT_EQ(static_cast<int>(entries.size()), before + 2);
    EXPECT_EQ(entries.back().source, QStringLiteral("EncodeDBText"));
    EXPECT_EQ(entries.back().text, QStringLiteral("Text of 3 characters cut to 2"));
}

} // namespace
