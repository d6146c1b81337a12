// The settings buffers of the export jobs: their byte layout, bounded
// reading and the cut on writing.
#include "modules/export/word/WordSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zq::word;

namespace {

using Bytes = std::vector<unsigned char>;

// The offset counts bytes while the text counts UTF-16 units of two bytes, hence the doubling.
// memcpy writes a unit into the byte buffer without asking for alignment. Without the terminator a
// text can fill its field to the last unit.
void Put(Bytes& b, int offset, const QString& text, bool terminate = true)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        std::memcpy(b.data() + offset + i * 2, &c, 2);
    }
    if (terminate) {
        const char16_t zero = 0;
        std::memcpy(b.data() + offset + text.size() * 2, &zero, 2);
    }
}

// Stops at a zero unit or after the given number of units, so a field that lacks its terminator is
// not read into the next one.
QString Get(const Bytes& b, int offset, int chars)
{
    QString s;
    for (int i = 0; i < chars; ++i) {
        char16_t c = 0;
        std::memcpy(&c, b.data() + offset + i * 2, 2);
        if (!c)
            break;
        s.append(QChar(c));
    }
    return s;
}

} // namespace

TEST(WordSettings, LayoutsPlaceTheFieldsAtTheirOffsets)
{
    struct Case {
        bool envelope;
        int size;
        int translatorOffset;
    };
    // Paths take 260 units or 520 bytes, the translator 20 units or 40 bytes. That gives 520 + 40
    // = 560 for the short layout and 520 + 520 + 40 = 1080 with a data file, where the translator
    // moves from 520 to 1040.
    for (const Case c : {Case {false, 560, 520}, Case {true, 1080, 1040}}) {
        SCOPED_TRACE(c.envelope);
        EXPECT_EQ(SettingsSize(c.envelope), c.size);
        // The buffer is not zeroed, so the texts read back correctly just when WriteSettings puts
        // a terminator after them.
        Bytes b(static_cast<std::size_t>(c.size), 0xEE);
        ASSERT_TRUE(WriteSettings(b.data(), c.size, c.envelope, {"C:/t/a.docx", "data.txt", "ACCOUNT"}));
        EXPECT_EQ(Get(b, 0, 260), "C:/t/a.docx");
        EXPECT_EQ(Get(b, c.translatorOffset, 20), "ACCOUNT");
        if (c.envelope) {
            EXPECT_EQ(Get(b, 520, 260), "data.txt");
        } else {
            EXPECT_EQ(Get(b, 520, 20), "ACCOUNT");  // no data file field
        }
        WordSettings read;
        ASSERT_TRUE(ReadSettings(b.data(), c.size, c.envelope, read));
        EXPECT_EQ(read.templatePath, "C:/t/a.docx");
        EXPECT_EQ(read.dataFilePath, c.envelope ? "data.txt" : "");
        EXPECT_EQ(read.translator, "ACCOUNT");
    }
}

TEST(WordSettings, WritingCutsEachFieldAndTerminatesIt)
{
    Bytes b(1080, 0xEE);
    const QString longPath(400, QLatin1Char('p'));
    const QString longName(40, QLatin1Char('n'));
    ASSERT_TRUE(WriteSettings(b.data(), 1080, true, {longPath, longPath, longName}));
    WordSettings read;
    ASSERT_TRUE(ReadSettings(b.data(), 1080, true, read));
    // One unit of the field is kept for the terminator: 400 characters are cut to 259, with the
    // zero at bytes 518 and 519. The translator keeps 19 of its 20 units, with the zero at 1040 +
    // 38 = 1078.
    EXPECT_EQ(read.templatePath, QString(259, QLatin1Char('p')));
    EXPECT_EQ(read.dataFilePath, QString(259, QLatin1Char('p')));
    EXPECT_EQ(read.translator, QString(19, QLatin1Char('n')));
    // The terminators are in place, within each field.
    EXPECT_EQ(b[518] | b[519], 0);
    EXPECT_EQ(b[1038] | b[1039], 0);
    EXPECT_EQ(b[1078] | b[1079], 0);
}

TEST(WordSettings, AFieldWithoutTerminatorEndsAtTheFieldsEnd)
{
    // Damaged bytes: no zero anywhere.
    Bytes b(560, 0);
    // The path fills its 520 bytes and the translator follows at once, so a reader that looked for
    // a zero would run on into the "b"s. The second field ends exactly with the buffer.
    Put(b, 0, QString(260, QLatin1Char('a')), false);
    Put(b, 520, QString(20, QLatin1Char('b')), false);
    WordSettings read;
    ASSERT_TRUE(ReadSettings(b.data(), 560, false, read));
    EXPECT_EQ(read.templatePath, QString(260, QLatin1Char('a')));
    EXPECT_EQ(read.translator, QString(20, QLatin1Char('b')));
}

TEST(WordSettings, MissingOrShortBuffersAreRefusedUntouched)
{
    struct Case {
        bool envelope;
        int size;
        bool withData;
    };
    // The sizes are one byte short of each layout, the short layout's size for an envelope, zero
    // and a negative number; one case has a good size but no buffer.
    for (const Case c : {Case {false, 559, true}, Case {true, 1079, true}, Case {true, 560, true},
                         Case {false, 560, false}, Case {false, 0, true}, Case {false, -4, true}}) {
        SCOPED_TRACE(testing::Message() << c.envelope << " " << c.size);
        // The real buffer is larger than either layout, so a write that should not happen lands
        // inside it and shows up in the comparison with the copy.
        Bytes b(1100, 0x41);
        const Bytes before = b;
        WordSettings read {"kept", "kept", "kept"};
        unsigned char* data = c.withData ? b.data() : nullptr;
        EXPECT_FALSE(ReadSettings(data, c.size, c.envelope, read));
        EXPECT_EQ(read.templatePath, "kept");
        EXPECT_FALSE(WriteSettings(data, c.size, c.envelope, {"x", "y", "z"}));
        EXPECT_EQ(b, before);
    }
}
