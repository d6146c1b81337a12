// .docx fixtures for the layer's tests.
#include "platform/docx/tests/DocxTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

namespace zq::docx::test {

namespace {

// Builds small .docx packages in memory and reads such archives back for checks. The string
// helpers return fragments that nest, run in paragraph, paragraph in cell, cell in row, row in
// table; DocxEntries wraps them into whole parts and pairs these with their package names, and
// ZipOf archives the result. Reading runs the other way, from bytes to a map of parts to a parsed
// main part. Callers' fragments go in as raw markup; only run text is escaped.
const char* const WordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

QByteArray ContentTypes()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/></Types>)";
}

QByteArray PackageRelationships()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
}

QByteArray DocumentRelationships()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/></Relationships>)";
}

// The schema fixes the order of the children of w:settings, so inner suits elements that come
// before w:defaultTabStop, such as w:trackRevisions.
QByteArray Settings(const QString& inner)
{
    // One arg call with both values replaces the markers in a single pass, so a "%1" inside inner
    // is left as it is.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:settings xmlns:w="%1">%2<w:defaultTabStop w:val="708"/></w:settings>)")
        .arg(QLatin1String(WordNamespace), inner)
        .toUtf8();
}

QByteArray Document(const QString& body)
{
    // The body goes in ahead of w:sectPr because the section properties must be the last child of
    // w:body.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="%1" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" mc:Ignorable="w14"><w:body>%2<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1417" w:bottom="1134" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>)")
        .arg(QLatin1String(WordNamespace), body)
        .toUtf8();
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

} // namespace

QByteArray ZipOf(const Entries& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close releases the archive's reference to the source. This extra one keeps the written
    // bytes alive for reading and is dropped by the zip_source_free at the end.
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        // The last argument 0 leaves the bytes owned by entries. libzip reads them only in
        // zip_close, so they must stay unchanged until then.
        zip_source_t* part = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        EXPECT_GE(zip_file_add(archive, name.toUtf8().constData(), part, ZIP_FL_ENC_UTF_8), 0);
    }
    // Compression and writing happen here, so the size can be asked for only afterwards.
    EXPECT_EQ(zip_close(archive), 0);
    zip_stat_t stat;
    zip_source_stat(source, &stat);
    QByteArray out(qsizetype(stat.size), Qt::Uninitialized);
    zip_source_open(source);
    zip_source_read(source, out.data(), stat.size);
    zip_source_close(source);
    zip_source_free(source);
    zip_error_fini(&error);
    return out;
}

std::map<QString, QByteArray> EntriesOf(const QByteArray& archive)
{
    std::map<QString, QByteArray> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The buffer is not copied: archive has to outlive the zip handle, which it does as the
    // caller's object.
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    zip_error_fini(&error);
    if (!zip) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it and zip_discard releases it.
        zip_source_free(source);
        ADD_FAILURE() << "libzip cannot open the archive";
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(zip.get(), zip_uint64_t(i), 0, &stat);
        zip_file_t* file = zip_fopen_index(zip.get(), zip_uint64_t(i), 0);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, bytes.data(), stat.size);
        EXPECT_EQ(got, zip_int64_t(stat.size)) << stat.name;
        char extra;
        EXPECT_EQ(zip_fread(file, &extra, 1), 0) << stat.name;  // reaching the end checks the CRC
        zip_fclose(file);
        // Should a name occur twice, the later entry's bytes replace the earlier ones.
        entries[QString::fromUtf8(stat.name)] = bytes;
    }
    return entries;
}

Entries DocxEntries(const QString& bodyXml, const QString& settingsXml)
{
    return {
        {QStringLiteral("[Content_Types].xml"), ContentTypes()},
        {QStringLiteral("_rels/.rels"), PackageRelationships()},
        {QStringLiteral("word/document.xml"), Document(bodyXml)},
        {QStringLiteral("word/_rels/document.xml.rels"), DocumentRelationships()},
        {QStringLiteral("word/settings.xml"), Settings(settingsXml)},
    };
}

QByteArray DocxWithBody(const QString& bodyXml, const QString& settingsXml)
{
    return ZipOf(DocxEntries(bodyXml, settingsXml));
}

// Failures here are non-fatal: a missing or unparsable part marks the test failed, yet the caller
// still gets a document and goes on.
QDomDocument MainPartOf(const QByteArray& archive)
{
    QDomDocument document;
    const auto entries = EntriesOf(archive);
    const auto main = entries.find(QStringLiteral("word/document.xml"));
    if (main == entries.end()) {
        ADD_FAILURE() << "no word/document.xml";
        return document;
    }
    // Parsed without namespace processing, so elements keep their prefixed names and ElementsNamed
    // finds them by tags such as "w:p".
    const auto parsed = document.setContent(main->second);
    EXPECT_TRUE(bool(parsed)) << "word/document.xml does not parse";
    return document;
}

// QDomNodeList is live; the vector is a fixed snapshot that later changes to the tree do not
// reorder or shorten.
std::vector<QDomElement> ElementsNamed(const QDomDocument& document, const QString& tag)
{
    std::vector<QDomElement> elements;
    const QDomNodeList list = document.elementsByTagName(tag);
    for (int i = 0; i < list.count(); ++i)
        elements.push_back(list.item(i).toElement());
    return elements;
}

// Text is escaped, so "a<b" becomes "a&lt;b", while properties are raw markup. xml:space keeps
// leading and trailing spaces.
QString TextRun(const QString& text, const QString& properties)
{
    const QString rPr = properties.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(properties);
    return QStringLiteral(R"(<w:r>%1<w:t xml:space="preserve">%2</w:t></w:r>)").arg(rPr, text.toHtmlEscaped());
}

QString Para(const QString& content)
{
    return QStringLiteral("<w:p>%1</w:p>").arg(content);
}

QString Start(int id, const QString& name)
{
    // The name is filled in last, so percent signs in it are not taken for markers.
    return QStringLiteral(R"(<w:bookmarkStart w:id="%1" w:name="%2"/>)").arg(id).arg(name);
}

QString End(int id)
{
    return QStringLiteral(R"(<w:bookmarkEnd w:id="%1"/>)").arg(id);
}

// A w:tc must end with a paragraph, so content has to bring one, for instance from Para.
QString Cell(const QString& content, const QString& properties)
{
    return QStringLiteral(R"(<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/>%1</w:tcPr>%2</w:tc>)").arg(properties, content);
}

QString Row(const QString& cells)
{
    return QStringLiteral("<w:tr>%1</w:tr>").arg(cells);
}

// columns sets only the grid: 3 writes three w:gridCol elements, whatever cells the rows hold.
QString Table(int columns, const QString& rows)
{
    QString grid;
    for (int i = 0; i < columns; ++i)
        grid += QStringLiteral(R"(<w:gridCol w:w="2000"/>)");
    return QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid>%1</w:tblGrid>%2</w:tbl>)")
        .arg(grid, rows);
}

// The same properties go on each run, the result's included. The result is escaped by TextRun but
// code is not, so an ampersand in it must arrive already escaped.
QString Field(const QString& code, const QString& result, const QString& properties)
{
    const QString rPr = properties.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(properties);
    return QStringLiteral(R"(<w:r>%1<w:fldChar w:fldCharType="begin"/></w:r><w:r>%1<w:instrText xml:space="preserve">%2</w:instrText></w:r><w:r>%1<w:fldChar w:fldCharType="separate"/></w:r>%3<w:r>%1<w:fldChar w:fldCharType="end"/></w:r>)")
        .arg(rPr, code, TextRun(result, properties));
}

// The assertions return from this function only; a caller that must stop has to check for the
// failure itself.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace zq::docx::test
