// The envelope's files without a database: cleaning values, the merge data's
// bytes, reading the data file's two lines, and the bookmark text trimming.
#include "modules/export/word/fill/MergeDataFile.h"
#include "modules/export/word/fill/TemplateRows.h"

#include <gtest/gtest.h>

namespace {

using zq::word::CleanMergeValue;

// Fields are parted by ";" and records by line ends, so a value may hold neither: ";" turns into
// "_" and a line break into a lone "\r".
TEST(EnvelopeData, ValuesAreCleanedForOneLinePerRecord)
{
    // A CR LF or LF CR pair counts as one break, so "a\r\nb" gives a single "\r". Two equal
    // characters do not pair, so "a\n\n" gives two.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"a;b;", "a_b_"},
        {"a\r\nb", "a\rb"},
        {"a\n\rb", "a\rb"},
        {"a\nb\n", "a\rb\r"},
        {"a\rb", "a\rb"},
        {"a\r\n\r\nb", "a\r\rb"},
        {"a\n\n", "a\r\r"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanMergeValue(c.in), c.out) << c.in.toStdString();
}

TEST(EnvelopeData, MergeDataIsUtf16WithMarkAndCrLf)
{
    zq::word::MergeDataWriter writer(QStringLiteral("A;B"));
    writer.AddRecord({QStringLiteral("x;y"), QStringLiteral("é\n")});
    writer.AddRecord({});
    // The length is given because zero bytes would end a plain C string: 2 for the mark, 10 for
    // the header's five units, 16 for the first record's eight, 4 for the empty record's line end.
    // The mark has a literal of its own, as the "A" after it would be read as one more hex digit
    // of "\xFE".
    const QByteArray expected("\xFF\xFE"
                              "A\0;\0B\0\r\0\n\0"
                              "x\0_\0y\0;\0\xE9\0\r\0\r\0\n\0"
                              "\r\0\n\0",
                              2 + 10 + 16 + 4);
    EXPECT_EQ(writer.Bytes(), expected);
}

TEST(EnvelopeData, TheFirstTwoLinesInTheirEncoding)
{
    // The UTF-16 rows pass their length because they hold zero bytes, for example 2 for the mark
    // and 8 for "A", CR, LF, "X".
    const struct {
        const char* name;
        QByteArray bytes;
        QString header;
        QString expressions;
    } cases[] = {
        {"CR LF", "A;B\r\nX;Y\r\nmore\r\n", "A;B", "X;Y"},
        {"LF, no end", "A;B\nX;Y", "A;B", "X;Y"},
        {"one line", "A;B\r\n", "A;B", ""},
        {"none", "", "", ""},
        {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA9;B\nX", "\u00e9;B", "X"},
        {"UTF-16 LE", QByteArray("\xFF\xFE" "A\0\r\0\n\0X\0", 10), "A", "X"},
        {"UTF-16 BE", QByteArray("\xFE\xFF" "\0A\0\n\0X", 8), "A", "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const zq::word::EnvelopeDataLines lines = zq::word::EnvelopeDataFromBytes(c.bytes);
        EXPECT_EQ(lines.header, c.header);
        EXPECT_EQ(lines.expressions, c.expressions);
    }
}

TEST(BookmarkText, TrimmedToItsExpression)
{
    // The front loses "<" and blanks, the back loses ">", blanks and line ends. Brackets inside
    // the text or facing the other way stay.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"<NAME>", "NAME"}, {"< \tNAME >\r\n", "NAME"}, {"<<  >>", ""}, {"  ", ""}, {"a<b>c", "a<b>c"}, {">NAME<", ">NAME<"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zq::word::TrimBookmarkText(c.in), c.out) << c.in.toStdString();
}

} // namespace
