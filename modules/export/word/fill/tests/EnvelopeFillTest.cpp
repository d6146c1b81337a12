// The envelope fill over real accounts: the merge data written byte for byte,
// the template merged through the document layer into one section per
// record, the reports of bad data files, and no file left behind.
#include "modules/export/word/fill/tests/WordFillTestSupport.h"

#include "modules/export/word/fill/EnvelopeMerge.h"

#include <QDir>
#include <QFile>

using namespace zq::wordtest;

namespace {

// The expected form of the merge data: the byte order mark FF FE, then each line in UTF-16 with CR
// LF behind it, the last line included. The line "a" gives FF FE 61 00 0D 00 0A 00.
QByteArray Utf16Lines(const QStringList& lines)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString& line : lines) {
        const QString withEnd = line + QStringLiteral("\r\n");
        // The code units are copied as they lie in memory, two bytes each, so the result matches
        // the mark only on a little-endian machine.
        bytes.append(reinterpret_cast<const char*>(withEnd.utf16()), withEnd.size() * 2);
    }
    return bytes;
}

// The second field asks for "city" while the data files name the column CITY, so the merge has to
// match names without regard to case.
QString LetterBody()
{
    return Para(TextRun(QStringLiteral("To: ")) + Field(QStringLiteral(" MERGEFIELD NAME "), QStringLiteral("«NAME»"))) +
           Para(Field(QStringLiteral(" MERGEFIELD city "), QStringLiteral("«CITY»")));
}

// Adds a data file of the test's own to the connected fixture. A test sets dataFile before it
// calls Fill, which takes the expressions from there.
class EnvelopeFill : public WordFillConnected
{
protected:
    void WriteDataFile(const QByteArray& bytes)
    {
        dataFile = dataDir.filePath(QStringLiteral("data.txt"));
        WriteFile(dataFile, bytes);
    }
    // Hidden entries count too, so a leftover temporary file cannot go unnoticed because of its
    // name.
    bool PrivateDirIsEmpty() const { return QDir(privateDir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    // Kept apart from privateDir; a data file in there would make the check for leftovers fail.
    QTemporaryDir dataDir;
};

TEST_F(EnvelopeFill, MergeDataIsWrittenByteForByte)
{
    const std::vector<QString> order = AnswerOrder({Ann, Bob, Cy});
    // The expected line for one account. A semicolon within a value would start a new field, so it
    // becomes "_", and the line feed in "Sales\nNorth" becomes a lone CR, so that the value does
    // not end its line.
    const auto line = [](const QString& name) {
        if (name == QStringLiteral("Ann; Smith"))
            return QStringLiteral("Ann_ Smith;Sales\rNorth");
        return name == QStringLiteral("Bob") ? QStringLiteral("Bob;Ville") : QStringLiteral("Cy;Burg");
    };
    QString error;
    const auto bytes = zq::word::BuildMergeData({QStringLiteral("NAME;CITY"), QStringLiteral("FULL_NAME;COMPANY_ADDNAME")},
                                                Input({Ann, Bob, Cy}), error);
    ASSERT_TRUE(bytes) << error.toStdString();
    // Lines follow the order of the answer, which need not be that of the selection; hence the
    // order is asked for first.
    EXPECT_EQ(*bytes, Utf16Lines({QStringLiteral("NAME;CITY"), line(order[0]), line(order[1]), line(order[2])}));

    // An empty expression line: no methods, one empty line per record. The
    // header is copied unchanged.
    const auto empty = zq::word::BuildMergeData({QStringLiteral(" a;b ;"), QString()}, Input({Ann, Bob, Cy}), error);
    ASSERT_TRUE(empty) << error.toStdString();
    EXPECT_EQ(*empty, Utf16Lines({QStringLiteral(" a;b ;"), QString(), QString(), QString()}));
}

TEST_F(EnvelopeFill, TheTemplateIsMergedOneSectionPerAccount)
{
    // The same two lines in three encodings. The first file has a third line, which must not
    // matter, and the second ends without a line break.
    const struct {
        const char* name;
        QByteArray data;
    } files[] = {
        {"UTF-8", QByteArray("NAME;CITY\r\nFULL_NAME;COMPANY_ADDNAME\r\nignored\r\n")},
        {"UTF-8 with mark, LF", QByteArray("\xEF\xBB\xBFNAME;CITY\nFULL_NAME;COMPANY_ADDNAME")},
        {"UTF-16", Utf16Lines({QStringLiteral("NAME;CITY"), QStringLiteral("FULL_NAME;COMPANY_ADDNAME")})},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        WriteDataFile(f.data);
        ASSERT_TRUE(Fill(zq::word::MakeEnvelopeFill(), LetterBody(), {Cy, Bob}));
        EXPECT_TRUE(messages.empty()) << Texts(messages).join(u'|').toStdString();
        const zq::docx::DocxDocument result = Reopened(document);
        const QStringList paragraphs = BodyParagraphs(result);
        // Looks for each paragraph without regard to place, as the two records may be answered in
        // either order.
        EXPECT_TRUE(paragraphs.contains(QStringLiteral("To: Cy"))) << paragraphs.join(u'|').toStdString();
        EXPECT_TRUE(paragraphs.contains(QStringLiteral("Burg")));
        EXPECT_TRUE(paragraphs.contains(QStringLiteral("To: Bob")));
        EXPECT_TRUE(paragraphs.contains(QStringLiteral("Ville")));
        // One section per record: two accounts, two section properties.
        EXPECT_EQ(ElementsNamed(MainPartOf(result.toBytes()), QStringLiteral("w:sectPr")).size(), 2u);
        EXPECT_TRUE(PrivateDirIsEmpty());
    }
    ExportScreenshot(document, QStringLiteral("envelope"));
}

// The semicolon separates expressions and is no part of them: "1;FULL_NAME" fails in the number,
// and ";;" leaves an expression with nothing in it. A file without any line is an error as well,
// unlike one that holds just the header.
TEST_F(EnvelopeFill, BadDataFilesAreReported)
{
    const struct {
        const char* name;
        QByteArray data;
        QString message;
    } cases[] = {
        {"number before ;", QByteArray("NAME;CITY\r\n1;FULL_NAME\r\n"), QStringLiteral(" - Error: Error in number literal.")},
        {"empty field", QByteArray("NAME;CITY\r\nFULL_NAME;;PHONE\r\n"), QStringLiteral(" - Error: Expected identifier or literal.")},
        {"directive", QByteArray("NAME\r\nTABLE1(1)\r\n"), QStringLiteral("<TABLE1(1)> - Error: A directive is not allowed in a list row.")},
        {"no line", QByteArray(), QString()},
        {"unknown method", QByteArray("NAME\r\nNO_SUCH\r\n"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDataFile(c.data);
        EXPECT_FALSE(Fill(zq::word::MakeEnvelopeFill(), LetterBody(), {Cy}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.endsWith(c.message)) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral(" - Error: "))) << messages[0].text.toStdString();
        // The private directory has to be empty after a failure as well as after a merge.
        EXPECT_TRUE(PrivateDirIsEmpty());
    }

    // A data file that cannot be read.
    dataFile = dataDir.filePath(QStringLiteral("missing.txt"));
    EXPECT_FALSE(Fill(zq::word::MakeEnvelopeFill(), LetterBody(), {Cy}));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(EnvelopeFill, OneLineDataFileGivesEmptyFields)
{
    // The header alone: the merge fields exist but no expression gives them
    // a value.
    WriteDataFile(QByteArray("NAME;CITY\r\n"));
    ASSERT_TRUE(Fill(zq::word::MakeEnvelopeFill(), LetterBody(), {Cy, Bob}));
    const QStringList paragraphs = BodyParagraphs(Reopened(document));
    // Both letters are still made, one per record, with nothing after "To: ".
    EXPECT_EQ(paragraphs.count(QStringLiteral("To: ")), 2);
    EXPECT_TRUE(PrivateDirIsEmpty());
}

} // namespace

namespace {

TEST_F(EnvelopeFill, ValuesWithCharactersXmlCannotHoldMergeWithoutThem)
{
    WriteDataFile(QByteArray("NAME;CITY\r\nFULL_NAME;COMPANY_ADDNAME\r\n"));
    ASSERT_TRUE(Fill(zq::word::MakeEnvelopeFill(), LetterBody(), {Dee}));
    // With a single record there is no order to allow for, so the whole list is compared. The
    // characters around the dropped ones close up: "Deex" and "ab".
    EXPECT_EQ(BodyParagraphs(Reopened(document)), (QStringList{QStringLiteral("To: Deex"), QStringLiteral("ab")}));
}

} // namespace
