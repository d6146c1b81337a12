/*
 * Seeds a scratch database with accounts, builds templates in memory, runs a fill on them and
 * turns the result into plain strings that a test can compare. The fixture's constructor sets the
 * host's options, SetUp starts the host, and Fill then replaces the fixture's document and
 * messages, so a test reads both after the call. The functions that list tables, paragraphs and
 * run properties first save the document to bytes and parse its main part again, so they judge
 * what would be written and not the state in memory.
 */
#include "modules/export/word/fill/tests/WordFillTestSupport.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/workers/tests/XferTestSupport.h"

#include "tests/support/BuildPaths.h"

#include <QDir>
#include <QDomElement>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace zq::wordtest {

namespace {

void SeedAccounts(zq::fb::FbSession& s)
{
    // The column values are pieces of SQL, not plain strings: text brings its own quotes, and
    // control characters are joined on with ASCII_CHAR.
    const auto account = [&](std::int64_t rID, const std::vector<std::pair<std::string, std::string>>& columns) {
        zq::xfertest::Insert(s, "ACCOUNT", 104, 1, rID, columns);
    };
    account(Ann, {{"NAME", "'Ann; Smith'"}, {"NAME_DETAIL", "'Sales' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'North'"},
                  {"CONTACT_TEL", "'111'"}});
    // A column left out of the list is not part of the insert, which is how Bob comes to have no
    // phone.
    account(Bob, {{"NAME", "'Bob'"}, {"NAME_DETAIL", "'Ville'"}});
    account(Cy, {{"NAME", "'Cy'"}, {"NAME_DETAIL", "'Burg'"}, {"CONTACT_TEL", "'333'"}});
    // Characters 1 and 11 are not allowed in XML 1.0, so a fill that copied them unchanged into
    // the document would make the part malformed.
    account(Dee, {{"NAME", "'Dee' || ASCII_CHAR(1) || 'x'"}, {"NAME_DETAIL", "'a' || ASCII_CHAR(11) || 'b'"}});
}

// A paragraph's text as a reader sees it: text, tabs and line breaks.
QString ParagraphText(const QDomElement& paragraph)
{
    QString text;
    // Elements that are not text themselves are walked recursively, so runs inside hyperlinks or
    // other wrappers count too. Property elements, whose tags end in "Pr", and field codes in
    // w:instrText are passed over because a reader does not see them. A w:tab counts just inside a
    // run, since elsewhere the same tag defines a tab stop.
    for (QDomElement e = paragraph.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QStringLiteral("w:t"))
            text += e.text();
        else if (e.tagName() == QStringLiteral("w:br"))
            text += QLatin1Char('\n');
        else if (e.tagName() == QStringLiteral("w:tab") && paragraph.tagName() == QStringLiteral("w:r"))
            text += QLatin1Char('\t');
        else if (!e.tagName().endsWith(QStringLiteral("Pr")) && e.tagName() != QStringLiteral("w:instrText"))
            text += ParagraphText(e);
    }
    return text;
}

// A cell's paragraphs joined by "\r".
QString TextOf(const QDomElement& element)
{
    QStringList paragraphs;
    // This finds paragraphs at any depth, so the text of a table nested in a cell becomes part of
    // the outer cell's text.
    const QDomNodeList list = element.elementsByTagName(QStringLiteral("w:p"));
    for (int p = 0; p < list.count(); ++p)
        paragraphs.push_back(ParagraphText(list.item(p).toElement()));
    return paragraphs.join(QLatin1Char('\r'));
}

std::vector<QDomElement> ChildrenNamed(const QDomElement& parent, const QString& tag)
{
    // Unlike elementsByTagName this stays on one level, which keeps the rows and cells of nested
    // tables out of the outer table's lists.
    std::vector<QDomElement> children;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        children.push_back(e);
    return children;
}

QDomElement BodyOf(const QDomDocument& part)
{
    return part.documentElement().firstChildElement(QStringLiteral("w:body"));
}

} // namespace

// The document member needs a value before a test has a template, so it starts as a document with
// one empty paragraph; Fill replaces it.
WordFillConnected::WordFillConnected()
    : host([] {
          zq::test::ModuleHostOptions o;
          o.modules = {QStringLiteral("zqAdminXfer")};
          o.seed = SeedAccounts;
          return o;
      }()),
      document(zq::docx::DocxDocument::fromBytes(DocxWithBody(Para(QString())), QStringLiteral("empty.docx")))
{}

// The host is started here and not in the constructor because the ASSERT macros return from the
// function, which googletest does not support in constructors.
void WordFillConnected::SetUp()
{
    ASSERT_TRUE(privateDir.isValid());
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
}

zq::word::WordFillInput WordFillConnected::Input(const std::vector<std::int64_t>& rIDs)
{
    zq::word::WordFillInput input;
    input.services = host.Services();
    input.translator = QStringLiteral("ACCOUNT");
    input.rIDs = rIDs;
    // Empty unless the test has set dataFile before it calls Fill.
    input.dataFilePath = dataFile;
    input.privateDir = privateDir.path();
    return input;
}

// Each call parses a fresh template, so a second fill in the same test does not see the first
// one's changes. The answerer exists just around the fill, and its messages are copied out before
// it goes.
bool WordFillConnected::Fill(const zq::word::WordFill& fill, const QString& body, const std::vector<std::int64_t>& rIDs)
{
    document = zq::docx::DocxDocument::fromBytes(DocxWithBody(body), QStringLiteral("template.docx"));
    zq::MessageAnswerer answerer;
    const bool ok = fill(document, Input(rIDs));
    messages = answerer.Messages();
    return ok;
}

// Asks the worker directly, with FULL_NAME as the single method, so a test can compare a fill's
// order with the worker's own instead of assuming that it follows rIDs.
std::vector<QString> WordFillConnected::AnswerOrder(const std::vector<std::int64_t>& rIDs)
{
    CExportRequest request(host.Services());
    request.SetTranslator(QStringLiteral("ACCOUNT"));
    request.SetIDs(rIDs);
    const std::int64_t mID = request.AddMethod(QStringLiteral("FULL_NAME"));
    QString error;
    EXPECT_TRUE(request.Execute(error, false)) << error.toStdString();
    std::vector<QString> names;
    for (int r = 0; r < request.GetRowCount(); ++r) {
        // A missing value becomes an empty string and not a skipped entry, so that an index in the
        // result is still the row number.
        const QString* v = request.GetResponse().FindValue(r, mID);
        names.push_back(v ? *v : QString());
    }
    return names;
}

QString Bookmarked(int id, const QString& name, const QString& text, const QString& runProperties)
{
    // The start and end marks are paired by the id, so two bookmarks in one body need different
    // ids.
    return Start(id, name) + TextRun(text, runProperties) + End(id);
}

QString TextCell(const QString& text, const QString& cellProperties)
{
    return Cell(Para(TextRun(text)), cellProperties);
}

zq::docx::DocxDocument Reopened(const zq::docx::DocxDocument& document)
{
    const QByteArray bytes = document.toBytes();
    EXPECT_FALSE(EntriesOf(bytes).empty());
    return zq::docx::DocxDocument::fromBytes(bytes, QStringLiteral("result.docx"));
}

std::vector<TableTexts> TablesOf(const zq::docx::DocxDocument& document)
{
    const QDomDocument part = MainPartOf(document.toBytes());
    std::vector<TableTexts> tables;
    // Just the body's direct tables are listed. A row gives one entry for each w:tc it holds, so
    // rows with merged cells can be shorter than others.
    for (const QDomElement& table : ChildrenNamed(BodyOf(part), QStringLiteral("w:tbl"))) {
        TableTexts rows;
        for (const QDomElement& row : ChildrenNamed(table, QStringLiteral("w:tr"))) {
            QStringList cells;
            for (const QDomElement& cell : ChildrenNamed(row, QStringLiteral("w:tc")))
                cells.push_back(TextOf(cell));
            rows.push_back(cells);
        }
        tables.push_back(rows);
    }
    return tables;
}

QStringList BodyParagraphs(const zq::docx::DocxDocument& document)
{
    const QDomDocument part = MainPartOf(document.toBytes());
    QStringList texts;
    for (const QDomElement& p : ChildrenNamed(BodyOf(part), QStringLiteral("w:p")))
        texts.push_back(ParagraphText(p));
    return texts;
}

// Gives the tag names in document order, with "=" and the value where w:val is present, such as
// "w:b" or "w:sz=28". A run without properties gives an empty list, which differs from the "<no
// run>" entry for text that was not found.
QStringList RunPropertiesOf(const zq::docx::DocxDocument& document, const QString& text)
{
    const QDomDocument part = MainPartOf(document.toBytes());
    for (const QDomElement& t : ElementsNamed(part, QStringLiteral("w:t"))) {
        if (t.text() != text)
            continue;
        QStringList properties;
        const QDomElement rPr = t.parentNode().toElement().firstChildElement(QStringLiteral("w:rPr"));
        for (QDomElement e = rPr.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            properties.push_back(e.tagName() + (e.hasAttribute(QStringLiteral("w:val")) ? QLatin1Char('=') + e.attribute(QStringLiteral("w:val")) : QString()));
        return properties;
    }
    return {QStringLiteral("<no run>")};
}

void ExportScreenshot(const zq::docx::DocxDocument& document, const QString& name)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (soffice.isEmpty() || pdftoppm.isEmpty())
        return;
    QTemporaryDir work;
    const QString docx = work.filePath(name + QStringLiteral(".docx"));
    document.save(docx);
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        // waitForFinished is false when the program did not start or ran longer than two minutes;
        // a process still running is then killed as the QProcess is destroyed.
        return process.waitForFinished(120000) && process.exitCode() == 0;
    };
    // A profile of its own lets the conversion work while the user has LibreOffice open, which
    // would otherwise hold the default profile.
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    if (!run(soffice, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("pdf"), QStringLiteral("--outdir"), work.path(), docx}))
        return;
    const QString dir = zq::test::BinaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    // The PDF takes the document's base name, which is why it is looked for as name.pdf in the
    // work folder. With -singlefile pdftoppm writes the first page and adds no page number to the
    // file name.
    run(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"),
                   work.filePath(name + QStringLiteral(".pdf")), dir + QStringLiteral("/export-") + name});
}

QStringList Texts(const std::vector<zq::RecordedMessage>& messages)
{
    QStringList texts;
    for (const zq::RecordedMessage& m : messages)
        texts.push_back(m.text);
    return texts;
}

} // namespace zq::wordtest
