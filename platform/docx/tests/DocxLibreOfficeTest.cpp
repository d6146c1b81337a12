// With LibreOffice installed: filled and merged documents convert to PDF that
// says what was filled in (read back with pdftotext, poppler-utils), and .odt
// and .doc templates are converted to .docx on opening. Skipped without
// soffice or pdftotext, except where ZQ_REQUIRE_LIBREOFFICE says they must be
// there (CI).
#include "platform/docx/DocxDocument.h"
#include "platform/docx/MergeData.h"
#include "platform/docx/TemplateConverter.h"
#include "platform/docx/tests/DocxTestSupport.h"
#include "tests/support/RequireLibreOffice.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zq::docx::test {
namespace {

class DocxLibreOffice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZQ_REQUIRE_LIBREOFFICE();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            if (std::getenv("ZQ_REQUIRE_LIBREOFFICE"))
                FAIL() << "pdftotext is required: scripts/setup.sh installs poppler-utils";
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        }
        ASSERT_TRUE(folder.isValid());
    }

    // The document saved and converted to PDF; the text the PDF shows line
    // by line as laid out on the page (table cells side by side), blanks
    // between words made one, empty lines left out.
    QStringList pdfLines(const DocxDocument& document, const QString& name)
    {
        const QString path = folder.filePath(name);
        document.save(path);
        const QByteArray pdf = converter.convert(path, QStringLiteral("pdf"));
        EXPECT_TRUE(pdf.startsWith("%PDF")) << name.toStdString();
        const QString pdfPath = folder.filePath(name + QStringLiteral(".pdf"));
        WriteFile(pdfPath, pdf);
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(60000)) << "pdftotext did not end";
        EXPECT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
        QStringList lines;
        for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(u'\n')) {
            const QString trimmed = line.simplified().remove(QChar(0x0C));  // page breaks
            if (!trimmed.isEmpty())
                lines << trimmed;
        }
        return lines;
    }

    TemplateConverter converter;
    QTemporaryDir folder;
};

QString Body()
{
    return Para(Start(1, QStringLiteral("Title")) + TextRun(QStringLiteral("<TITLE>"), QStringLiteral("<w:b/><w:highlight w:val=\"yellow\"/>")) + End(1))
         + Table(2, Row(Cell(Para(TextRun(QStringLiteral("Name")))) + Cell(Para(TextRun(QStringLiteral("City")))))
                        + Row(Cell(Para(Start(2, QStringLiteral("List")) + TextRun(QStringLiteral("<NAME>")) + End(2))) + Cell(Para(TextRun(QStringLiteral("<CITY>"))))))
         + Para(Field(QStringLiteral(" MERGEFIELD NAME "), QStringLiteral("«NAME»")));
}

TEST_F(DocxLibreOffice, FilledDocumentConvertsToPdf)
{
    DocxDocument document = DocxDocument::fromBytes(DocxWithBody(Body()), QStringLiteral("t.docx"));
    document.replaceBookmarkText(document.bookmarks().at(0), QStringLiteral("Clients") + QChar(0x01));
    const BookmarkRef list = document.bookmarks().at(1);
    const TableRef table = document.findTable(list).value();
    const CellRef cell = document.findCell(list, table).value();
    for (const QString& name : {QStringLiteral("Ann"), QStringLiteral("Bob\r\nJr.")}) {
        const RowRef row = document.insertRowBefore(document.row(table, document.rowIndex(cell)));
        document.setCellText(row, 1, name);
        document.setCellText(row, 2, QStringLiteral("Oslo") + QChar(0x0B));
    }
    document.deleteRow(document.row(table, document.rowIndex(cell)));
    // The title and the rows as filled (a line break inside a name, a
    // vertical tab after the place); the template row is gone, the merge
    // field not filled.
    const QStringList lines = pdfLines(document, QStringLiteral("filled.docx"));
    EXPECT_EQ(lines, (QStringList {QStringLiteral("Clients"), QStringLiteral("Name City"), QStringLiteral("Ann Oslo"),
                                   QStringLiteral("Bob Oslo"), QStringLiteral("Jr."), QStringLiteral("«NAME»")}))
        << lines.join(u'|').toStdString();
}

TEST_F(DocxLibreOffice, MergedDocumentConvertsToPdf)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    const QByteArray data = QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(QStringLiteral("NAME\r\nAnn\r\nBob\r\n")));
    const DocxDocument main = DocxDocument::fromBytes(DocxWithBody(Body()), QStringLiteral("t.docx"));
    // One copy of the template per record, its merge field filled.
    const QStringList lines = pdfLines(main.merged(MergeData::fromBytes(data, QStringLiteral("d"))), QStringLiteral("merged.docx"));
    EXPECT_EQ(lines, (QStringList {QStringLiteral("<TITLE>"), QStringLiteral("Name City"), QStringLiteral("<NAME> <CITY>"),
                                   QStringLiteral("Ann"), QStringLiteral("<TITLE>"), QStringLiteral("Name City"),
                                   QStringLiteral("<NAME> <CITY>"), QStringLiteral("Bob")}))
        << lines.join(u'|').toStdString();
}

TEST_F(DocxLibreOffice, OdtAndDocTemplatesAreConvertedOnOpening)
{
    const QString docx = folder.filePath(QStringLiteral("source.docx"));
    WriteFile(docx, DocxWithBody(Body()));
    for (const QString& format : {QStringLiteral("odt"), QStringLiteral("doc")}) {
        SCOPED_TRACE(format.toStdString());
        const QString path = folder.filePath(QStringLiteral("template.") + format);
        WriteFile(path, converter.convert(docx, format));
        ASSERT_TRUE(TemplateConverter::needsConversion(path));

        const DocxDocument document = DocxDocument::open(path, converter);
        ASSERT_GE(document.bookmarkCount(), 2);
        EXPECT_EQ(document.bookmarkText(document.bookmarks().at(0)), QStringLiteral("<TITLE>"));
        EXPECT_EQ(document.bookmarkText(document.bookmarks().at(1)), QStringLiteral("<NAME>"));
    }
}

} // namespace
} // namespace zq::docx::test
