// A .docx template and a record, as the word-processor export reads and
// fills them: the input is the record ("NAME=value" lines) up to its first
// zero byte, then the template's bytes. Any template is opened or refused
// with a DocxError; the detail and list fills run over it with a translator
// that answers every method from the record (two records, the second
// without the odd lines); a fill either stops with a report or gives a
// document that is saved (or refused, naming the template, when a part it
// did not read is damaged) and whose bytes open again with its bookmarks.
#include "FuzzCheck.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CSoapDocument.h"
#include "modules/export/word/fill/WordFills.h"

#include "platform/docx/DocxDocument.h"
#include "platform/docx/DocxError.h"

#include "protocol/DynProtocol.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"

#include <QHash>

#include <cstdio>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<zq::MessageAnswerer> g_answers;
QHash<QString, QString> g_record;  // upper-case name -> value

void Translate(zq::xml::XmlDocument* requestDocument, zq::xml::XmlDocument* responseDocument, int)
{
    CExportRequest request;
    XmlReadBody(CSoapDocument::FindSoapBody(*requestDocument), request);
    CExportResponse answer;
    int n = 0;
    for (const std::int64_t id : request.GetIDs()) {
        CXmlRow row;
        row.rID = id;
        for (const CXmlMethod& method : request.GetMethods()) {
            const auto value = g_record.constFind(method.name.toUpper());
            if (value != g_record.constEnd() && (n == 0 || value->size() % 2 == 0))
                row.values.emplace_back(method.mID, *value);
        }
        answer.rows.push_back(std::move(row));
        ++n;
    }
    XmlWriteBody(CSoapDocument::FindSoapBody(*responseDocument), answer);
}

void Fill(const QByteArray& bytes, const zq::word::WordFill& fill, const s_DynServices& services)
{
    zq::docx::DocxDocument document = zq::docx::DocxDocument::fromBytes(bytes, QStringLiteral("template.docx"));
    zq::word::WordFillInput input;
    input.services = &services;
    input.translator = QStringLiteral("ACCOUNT");
    input.rIDs = {9100001, 9100002};
    if (!fill(document, input)) {
        ZQ_FUZZ_CHECK(g_answers->Count() > 0);  // a stop is always reported
        return;
    }
    // A part the fill never read can be damaged: the save says so.
    QByteArray filled;
    try {
        filled = document.toBytes();
    } catch (const zq::docx::DocxError& e) {
        ZQ_FUZZ_CHECK(e.message().startsWith(QStringLiteral("template.docx")));
        return;
    }
    try {
        const zq::docx::DocxDocument again = zq::docx::DocxDocument::fromBytes(filled, QStringLiteral("filled.docx"));
        for (const zq::docx::BookmarkRef& bookmark : again.bookmarks())
            again.bookmarkText(bookmark);
    } catch (const zq::docx::DocxError& e) {
        std::fprintf(stderr, "filled document refused: %s\n", qPrintable(e.message()));
        ZQ_FUZZ_CHECK(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_answers = std::make_unique<zq::MessageAnswerer>();
    zq::RootLog().SetOutput(nullptr, nullptr, 16);  // a small log keeps the run's memory flat
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QByteArray record = zero < 0 ? QByteArray() : input.left(zero);
    const QByteArray docx = zero < 0 ? input : input.mid(zero + 1);
    g_record.clear();
    for (const QByteArray& line : record.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            g_record.insert(QString::fromUtf8(line.left(equals)).toUpper(), QString::fromUtf8(line.mid(equals + 1)));
    }
    s_DynServices services {};
    services.Translate = Translate;

    try {
        zq::docx::DocxDocument::fromBytes(docx, QStringLiteral("template.docx"));
    } catch (const zq::docx::DocxError& e) {
        ZQ_FUZZ_CHECK(e.message().startsWith(QStringLiteral("template.docx")));
        return 0;
    }
    for (const zq::word::WordFill& fill : {zq::word::MakeDetailFill(), zq::word::MakeListFill()}) {
        g_answers->Clear();
        Fill(docx, fill, services);
    }
    return 0;
}
