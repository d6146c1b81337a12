// Mail merge: the merge data as the envelope export writes it, and the merged
// document with one section per record.
#include "platform/docx/DocxDocument.h"
#include "platform/docx/DocxError.h"
#include "platform/docx/MergeData.h"
#include "platform/docx/tests/DocxTestSupport.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zq::docx::test {
namespace {

// UTF-16 little-endian with its byte-order mark, as the envelope export writes.
QByteArray Utf16(const QString& text)
{
    // QStringEncoder writes no byte-order mark unless a flag asks for one, so the bytes FF FE are
    // put in front by hand.
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

TEST(DocxMergeData, ReadsFieldsAndRecords)
{
    // The closing CR LF opens no further record, so the lines after the header count as four: Ann,
    // Bob, the empty one and Dan.
    const MergeData data = MergeData::fromBytes(Utf16(QStringLiteral("NAME;City\r\nAnn;Oslo\r\nBob;Rome\rItaly\r\n\r\nDan\r\n")),
                                                QStringLiteral("data"));
    EXPECT_EQ(data.fields(), (QStringList{QStringLiteral("NAME"), QStringLiteral("City")}));
    ASSERT_EQ(data.recordCount(), 4);
    // A field is found whatever its case and the spaces around the name: "city" finds City at 1, "
    // Name " finds NAME at 0. An unknown name gives an empty optional, not an exception.
    EXPECT_EQ(data.fieldIndex(QStringLiteral("city")), 1);
    EXPECT_EQ(data.fieldIndex(QStringLiteral(" Name ")), 0);
    EXPECT_FALSE(data.fieldIndex(QStringLiteral("Zip")).has_value());

    // Record 4 lies one past the last, as records count from 0; reading it gives an empty value
    // and does not throw.
    const struct {
        int record;
        int field;
        QString value;
    } cases[] = {
        {0, 0, QStringLiteral("Ann")}, {0, 1, QStringLiteral("Oslo")},
        {1, 1, QStringLiteral("Rome\rItaly")},  // a lone CR is a break inside the value
        {2, 0, QString()},                      // an empty line is a record of empty values
        {3, 0, QStringLiteral("Dan")},  {3, 1, QString()},  // a short line
        {4, 0, QString()},
    };
    // QString compares a null and an empty string as equal, so these checks accept either for a
    // missing value.
    for (const auto& c : cases)
        EXPECT_EQ(data.value(c.record, c.field), c.value) << c.record << "," << c.field;

    // Plain bytes without a byte-order mark are read too, and a last line without a line end still
    // counts as a record.
    EXPECT_EQ(MergeData::fromBytes("A;B\r\n1;2", QStringLiteral("utf8")).value(0, 1), QStringLiteral("2"));
    // An empty header line is refused even though a record follows it.
    EXPECT_THROW(MergeData::fromBytes(Utf16(QStringLiteral("\r\nAnn\r\n")), QStringLiteral("data")), DocxError);
    EXPECT_THROW(MergeData::fromFile(QStringLiteral("/nonexistent/merge.txt")), DocxError);
}

// These settings mark a document as a mail merge main document; the merge test looks for their
// absence in the result.
const QString MainDocumentSettings = QStringLiteral(
    R"(<w:mailMerge><w:mainDocumentType w:val="envelopes"/><w:dataType w:val="textFile"/><w:query w:val="SELECT * FROM data.txt"/></w:mailMerge>)");

QString LetterBody()
{
    // The \b and \f switches give text to put before and after the value, and only when there is
    // one: Oslo becomes "in Oslo!", while an empty city leaves nothing, not "in !".
    const QString cityField =
        QStringLiteral(R"(<w:fldSimple w:instr=" MERGEFIELD  City \b &quot;in &quot; \f &quot;!&quot; "><w:r><w:t>«City»</w:t></w:r></w:fldSimple>)");
    return Para(Start(1, QStringLiteral("Top")) + TextRun(QStringLiteral("Dear ")) + End(1)
                + Field(QStringLiteral(" MERGEFIELD NAME \\* MERGEFORMAT "), QStringLiteral("«NAME»"), QStringLiteral("<w:b/>")))
         + Para(TextRun(QStringLiteral("Greetings ")) + cityField);
}

std::vector<QString> ParagraphTexts(const QDomDocument& document)
{
    // QDomElement::text() joins the text below an element, and a w:br adds nothing to it, so a
    // value with a break reads as "RomeItaly".
    std::vector<QString> texts;
    for (const QDomElement& p : ElementsNamed(document, QStringLiteral("w:p")))
        texts.push_back(p.text());
    return texts;
}

TEST(DocxMerge, OneSectionPerRecordWithTheFieldsFilled)
{
    // The letter names its field City and the data calls it CITY; the merge has to match them
    // without regard to case.
    const DocxDocument main = DocxDocument::fromBytes(DocxWithBody(LetterBody(), MainDocumentSettings), QStringLiteral("letter.docx"));
    const MergeData data = MergeData::fromBytes(Utf16(QStringLiteral("NAME;CITY\r\nAnn;Oslo\r\nBob;Rome\rItaly\r\nCid;\r\n")),
                                                QStringLiteral("data"));
    const DocxDocument merged = main.merged(data);
    const QByteArray bytes = merged.toBytes();
    const QDomDocument saved = MainPartOf(bytes);

    EXPECT_EQ(ParagraphTexts(saved), (std::vector<QString>{QStringLiteral("Dear Ann"), QStringLiteral("Greetings in Oslo!"),
                                                           QStringLiteral("Dear Bob"), QStringLiteral("Greetings in RomeItaly!"),
                                                           QStringLiteral("Dear Cid"), QStringLiteral("Greetings ")}));
    // Each record but the last ends its section; the body's own ends the last.
    EXPECT_EQ(ElementsNamed(saved, QStringLiteral("w:sectPr")).size(), 3u);
    // The one break comes from the lone CR in Bob's city; the copies are parted by section
    // properties and not by page breaks.
    EXPECT_EQ(ElementsNamed(saved, QStringLiteral("w:br")).size(), 1u);
    EXPECT_TRUE(ElementsNamed(saved, QStringLiteral("w:fldChar")).empty());
    EXPECT_TRUE(ElementsNamed(saved, QStringLiteral("w:fldSimple")).empty());
    // The value keeps the field result's formatting.
    const QDomElement name = ElementsNamed(saved, QStringLiteral("w:r")).at(1);
    // Run 0 is "Dear ", so run 1 is the one that took the place of the NAME field.
    EXPECT_EQ(name.text(), QStringLiteral("Ann"));
    EXPECT_FALSE(name.firstChildElement(QStringLiteral("w:rPr")).firstChildElement(QStringLiteral("w:b")).isNull());
    // Bookmark names stay unique: only the first copy keeps its bookmark.
    EXPECT_EQ(merged.bookmarkCount(), 1);
    EXPECT_EQ(DocxDocument::fromBytes(bytes, QStringLiteral("merged.docx")).bookmarkCount(), 1);

    // The merged document is no main document; the main document is unchanged.
    const QByteArray settings = EntriesOf(bytes).at(QStringLiteral("word/settings.xml"));
    // Only the merge settings are taken out of the part: the default tab stop beside them has to
    // survive.
    EXPECT_FALSE(settings.contains("mailMerge"));
    EXPECT_TRUE(settings.contains("defaultTabStop"));
    // A complex field has three w:fldChar marks: begin, separate and end. NAME is the letter's
    // only one, as City is a w:fldSimple.
    EXPECT_EQ(ElementsNamed(MainPartOf(main.toBytes()), QStringLiteral("w:fldChar")).size(), 3u);
}

TEST(DocxMerge, NextMovesToTheFollowingRecordWithinACopy)
{
    // Each copy holds two labels with NEXT between them. The first copy shows Ann, moves on and
    // shows Bob, so the second starts at Cid; its NEXT runs past the data and the last label stays
    // empty. The NEXT paragraphs remain as empty ones, which makes six in all.
    const QString label = Para(Field(QStringLiteral(" MERGEFIELD NAME "), QStringLiteral("«NAME»")));
    const QString next = Para(QStringLiteral(R"(<w:fldSimple w:instr=" NEXT "/>)"));
    const DocxDocument labels = DocxDocument::fromBytes(DocxWithBody(label + next + label), QStringLiteral("labels.docx"));
    const DocxDocument merged = labels.merged(MergeData::fromBytes(Utf16(QStringLiteral("NAME\r\nAnn\r\nBob\r\nCid\r\n")), QStringLiteral("d")));
    EXPECT_EQ(ParagraphTexts(MainPartOf(merged.toBytes())),
              (std::vector<QString>{QStringLiteral("Ann"), QString(), QStringLiteral("Bob"), QStringLiteral("Cid"), QString(), QString()}));
}

TEST(DocxMerge, FailuresAreClear)
{
    const DocxDocument main = DocxDocument::fromBytes(DocxWithBody(LetterBody()), QStringLiteral("letter.docx"));
    // Each message starts with the name the letter was opened under. A header without records gets
    // through the parsing and is refused by the merge; an unknown field is reported in the
    // letter's spelling, City.
    const struct {
        const char* what;
        QString data;
        QString message;
    } cases[] = {
        {"no records", QStringLiteral("NAME;CITY\r\n"), QStringLiteral("letter.docx: the merge data holds no records")},
        {"unknown field", QStringLiteral("NAME;TOWN\r\nAnn;Oslo\r\n"),
         QStringLiteral("letter.docx: the merge field \"City\" is not a field of the merge data")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            main.merged(MergeData::fromBytes(Utf16(c.data), QStringLiteral("d")));
            // Reached only if nothing was thrown; ADD_FAILURE notes it and lets the next case run.
            ADD_FAILURE() << "merged";
        } catch (const DocxError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(DocxMerge, DataFromAFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("merge.txt"));
    // The file holds the same encoded bytes the other tests pass directly, with letters outside
    // ASCII to show that they come through the reading and the merge.
    WriteFile(path, Utf16(QStringLiteral("NAME;CITY\r\nÅse;Tromsø\r\n")));
    const DocxDocument main = DocxDocument::fromBytes(DocxWithBody(LetterBody()), QStringLiteral("letter.docx"));
    const DocxDocument merged = main.merged(MergeData::fromFile(path));
    EXPECT_EQ(ParagraphTexts(MainPartOf(merged.toBytes())),
              (std::vector<QString>{QStringLiteral("Dear Åse"), QStringLiteral("Greetings in Tromsø!")}));
}

} // namespace
} // namespace zq::docx::test
