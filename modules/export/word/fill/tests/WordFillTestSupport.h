// The fill steps on the module test host: zqAdminXfer and zqAdmin on a scratch
// database with three accounts written by SQL; the fills get the host's real
// services table, so their requests go through slot 83 to the ACCOUNT worker.
// Templates are built with the document layer's fixture writer; results are
// read back through the layer and through libzip.
#pragma once

#include "modules/export/word/fill/WordFills.h"

#include "core/AppMessageBox.h"
#include "platform/docx/DocxDocument.h"
#include "platform/docx/tests/DocxTestSupport.h"
#include "tests/support/ModuleTestHost.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

// Readable QStrings in the failures of this test.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace zq::wordtest {

using namespace zq::docx::test;

// Accounts of the fixture: Ann (a ";" in her name, a line break in her
// company detail), Bob (no phone), Cy.
inline constexpr std::int64_t Ann = 9100001;
inline constexpr std::int64_t Bob = 9100002;
inline constexpr std::int64_t Cy = 9100003;
inline constexpr std::int64_t Dee = 9100004;

// A table's rows, each a list of cell texts (paragraphs joined by "\r").
using TableTexts = std::vector<QStringList>;

class WordFillConnected : public ::testing::Test
{
protected:
    WordFillConnected();
    void SetUp() override;

    zq::word::WordFillInput Input(const std::vector<std::int64_t>& rIDs);
    // Runs the fill on a template built from the body; the result stays in
    // `document`, the messages shown in `messages`.
    bool Fill(const zq::word::WordFill& fill, const QString& body, const std::vector<std::int64_t>& rIDs);

    // The full names of the records in the order the ACCOUNT worker answers them.
    std::vector<QString> AnswerOrder(const std::vector<std::int64_t>& rIDs);

    zq::test::ModuleTestHost host;
    QTemporaryDir privateDir;
    zq::docx::DocxDocument document;
    std::vector<zq::RecordedMessage> messages;
    QString dataFile;  // the envelope's data file, when a test wrote one
};

// Template pieces.
QString Bookmarked(int id, const QString& name, const QString& text, const QString& runProperties = QString());
QString TextCell(const QString& text, const QString& cellProperties = QString());

// The result saved and read back: libzip must open it and the layer re-open it.
zq::docx::DocxDocument Reopened(const zq::docx::DocxDocument& document);
// Every table of the saved result, outer tables in document order.
std::vector<TableTexts> TablesOf(const zq::docx::DocxDocument& document);
// The paragraphs of the body outside tables, each as its text.
QStringList BodyParagraphs(const zq::docx::DocxDocument& document);
// The run properties of the first run whose text is exactly `text`.
QStringList RunPropertiesOf(const zq::docx::DocxDocument& document, const QString& text);
// With LibreOffice and pdftoppm installed, the result as a PDF's first page
// in build/screenshots/export-<name>.png for a person to look at; nothing
// otherwise.
void ExportScreenshot(const zq::docx::DocxDocument& document, const QString& name);
// The texts of the messages shown.
QStringList Texts(const std::vector<zq::RecordedMessage>& messages);

} // namespace zq::wordtest
