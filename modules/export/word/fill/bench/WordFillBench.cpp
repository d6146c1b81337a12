// The list fill over 1,000 accounts x 10 columns through the host's slot 83,
// against writing the resulting document's entries with libzip alone; the
// worker's exchange for the same request is timed apart and taken off the
// fill; the document layer's share (the same rows and cells without an
// exchange) is timed apart too. Also a detail template of 300 bookmarks.
// The heap is set as zqDesk sets it at its start; the fill is also timed once
// before that, with the system's settings.
// Prints medians of the wall time and of the thread's processor time, and
// ratios (target: list fill without the worker's query / libzip write at
// most 2).
#include "modules/export/word/fill/WordFills.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CSoapDocument.h"

#include "core/AppMessageBox.h"
#include "core/ProcessHeap.h"
#include "platform/docx/DocxDocument.h"
#include "platform/docx/tests/DocxTestSupport.h"
#include "tests/support/BenchSmoke.h"
#include "tests/support/ModuleTestHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zq::docx::test;

const int Accounts = zq::test::BenchSize(1000, 20);
const int Rounds = zq::test::BenchRuns(7);
// A fill or exchange that failed: the figures measure nothing.
bool g_failed = false;

const char* const Methods[] = {"FULL_NAME", "ADDRESS", "PHONE",   "MOBILE",       "FAX",
                               "EMAILS",    "WWW",     "COMPANY_ADDNAME", "COMPANY_ID", "TAX_ID"};

void Seed(zq::fb::FbSession& s)
{
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Accounts) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
              "VALUES (9600000 + :I, '' || (9600000 + :I), 'ACCOUNT', 1, 1, 104, 1, 0); "
              "INSERT INTO ACCOUNT (ID, REG_ID, NAME, RESIDENCE_STREET, RESIDENCE_NUMBER, RESIDENCE_ZIP, RESIDENCE_CITY, "
              "CONTACT_TEL, CONTACT_MOBILE, CONTACT_FAX, CONTACT_MAIL, CONTACT_URL, NAME_DETAIL, COMPANY_ID, COMPANY_VATNO) "
              "VALUES (600000 + :I, 9600000 + :I, 'Account ' || :I, 'Main Street', :I, '10000', 'Town', '+1 555 ' || :I, "
              "'+1 556 ' || :I, '+1 557 ' || :I, 'a' || :I || '@x.example', 'www.example', 'Sales', 'C' || :I, 'V' || :I); "
              "I = I + 1; END END");
}

// The calling thread's processor time: on a shared machine the wall clock
// also counts the time other programs had the processor.
double ThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Medians of the wall time and of this thread's processor time.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

template <class F>
Timing Time(F&& run)
{
    QElapsedTimer t;
    const double cpuStart = ThreadCpuMs();
    t.start();
    run();
    return {static_cast<double>(t.nsecsElapsed()) / 1e6, ThreadCpuMs() - cpuStart};
}

Timing MedianOf(const std::vector<Timing>& rounds)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const Timing& t : rounds) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

template <class F>
Timing Median(F&& run)
{
    std::vector<Timing> rounds;
    for (int i = 0; i < Rounds; ++i)
        rounds.push_back(Time(run));
    return MedianOf(rounds);
}

void PrintTiming(const char* what, const Timing& t)
{
    std::printf("%-58s %8.1f ms wall %8.1f ms cpu\n", what, t.wall, t.cpu);
}

// Answers at once, every method with a text of the record's size: the fill
// timed with it carries the protocol's work but not the worker's query.
class CannedTranslator : public CDynTranslator
{
public:
    void Translate(zq::xml::XmlDocument* request, zq::xml::XmlDocument* response) override
    {
        CExportRequest received;
        XmlReadBody(CSoapDocument::FindSoapBody(*request), received);
        CExportResponse answer;
        for (const std::int64_t id : received.GetIDs()) {
            CXmlRow row;
            row.rID = id;
            for (const CXmlMethod& m : received.GetMethods())
                row.values.emplace_back(m.mID, m.name.toLower() + QLatin1Char(' ') + QString::number(id));
            answer.rows.push_back(std::move(row));
        }
        XmlWriteBody(CSoapDocument::FindSoapBody(*response), answer);
    }
    const char16_t* GetName() override { return u"CANNED"; }
    std::int64_t GetTable() override { return 104; }
};

// The protocol's steps of the list fill, each alone.
struct Parts {
    Timing request;    // the request written into its document
    Timing answer;     // the request read and the answer written (the canned translator)
    Timing freed;      // the answer's document freed
    Timing read;       // the answer read back from its document
    Timing evaluate;   // every row's slots evaluated, the values taken as the fill does
};

std::unique_ptr<CExportRequest> ListRequest(const s_DynServices* services, const std::vector<std::int64_t>& ids)
{
    auto request = std::make_unique<CExportRequest>(services);
    request->SetTranslator(QStringLiteral("CANNED"));
    request->SetIDs(ids);
    QString error;
    bool directive = false;
    for (int c = 0; c < 10; ++c)
        request->AddExpression(c, QString::fromLatin1(Methods[c]), error, directive);
    return request;
}

Parts MeasureParts(const s_DynServices* services, const std::vector<std::int64_t>& ids)
{
    Parts parts;
    const std::unique_ptr<CExportRequest> request = ListRequest(services, ids);
    parts.request = Median([&] {
        CSoapDocument document;
        XmlWriteBody(document.GetSoapBody(), *request);
    });
    CSoapDocument requestDocument;
    XmlWriteBody(requestDocument.GetSoapBody(), *request);
    CannedTranslator canned;
    // The answer's document is written and freed in turns, each timed.
    std::unique_ptr<CSoapDocument> written;
    std::vector<Timing> freeing;
    parts.answer = Median([&] {
        written = std::make_unique<CSoapDocument>();
        canned.Translate(requestDocument.GetDocument(), written->GetDocument());
        freeing.push_back(Time([&] { written.reset(); }));
    });
    parts.freed = MedianOf(freeing);
    parts.answer.wall -= parts.freed.wall;
    parts.answer.cpu -= parts.freed.cpu;
    CSoapDocument response;
    canned.Translate(requestDocument.GetDocument(), response.GetDocument());
    parts.read = Median([&] {
        CExportResponse answer;
        XmlReadBody(response.GetSoapBody(), answer);
    });
    QString error;
    request->Execute(error, false);
    qsizetype characters = 0;
    parts.evaluate = Median([&] {
        for (int row = 0; row < request->GetRowCount(); ++row) {
            request->EvaluateRow(row, error);
            for (int c = 0; c < 10; ++c)
                characters += request->GetExpressionText(c).size();
        }
    });
    if (characters == 0) {
        std::fprintf(stderr, "evaluation gave no values\n");
        g_failed = true;
    }
    return parts;
}

QString ListTemplate()
{
    QString header;
    QString cells;
    for (int c = 0; c < 10; ++c) {
        header += Cell(Para(TextRun(QStringLiteral("Column %1").arg(c + 1))));
        const QString text = QString::fromLatin1(Methods[c]);
        cells += Cell(Para(c == 0 ? Start(1, QStringLiteral("List")) + TextRun(text) + End(1) : TextRun(text)));
    }
    return Table(10, Row(header) + Row(cells)) + Para(QString());
}

QString DetailTemplate()
{
    QString body;
    for (int b = 0; b < 300; ++b)
        body += Para(TextRun(QStringLiteral("Field %1: ").arg(b)) + Start(b + 1, QStringLiteral("B%1").arg(b)) +
                     TextRun(QStringLiteral("<%1>").arg(QString::fromLatin1(Methods[b % 10])), QStringLiteral("<w:b/>")) + End(b + 1));
    return body;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqAdminXfer")};
    options.seed = Seed;
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::fprintf(stderr, "host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    QTemporaryDir privateDir;
    zq::word::WordFillInput input;
    input.services = host.Services();
    input.translator = QStringLiteral("ACCOUNT");
    input.privateDir = privateDir.path();
    for (int i = 0; i < Accounts; ++i)
        input.rIDs.push_back(9600000 + i);
    zq::MessageAnswerer answerer;

    const QByteArray listTemplate = DocxWithBody(ListTemplate());
    QByteArray result;
    const zq::word::WordFill list = zq::word::MakeListFill();
    const auto listFill = [&] {
        zq::docx::DocxDocument document = zq::docx::DocxDocument::fromBytes(listTemplate, QStringLiteral("list.docx"));
        if (!list(document, input)) {
            std::fprintf(stderr, "list fill failed\n");
            g_failed = true;
        }
        result = document.toBytes();
    };
    host.Services()->AddTranslator(new CannedTranslator);
    // First with the system's heap settings, then with those zqDesk makes at
    // its start; every other figure is taken as zqDesk runs.
    input.translator = QStringLiteral("CANNED");
    const Timing cannedDefaultHeap = Median(listFill);
    zq::KeepHeapForReuse();
    input.translator = QStringLiteral("ACCOUNT");

    // The worker's share: the same request alone.
    const Timing exchange = Median([&] {
        CExportRequest request(host.Services());
        request.SetTranslator(input.translator);
        request.SetIDs(input.rIDs);
        for (const char* m : Methods)
            request.AddMethod(QString::fromLatin1(m));
        QString error;
        if (!request.Execute(error, false) || request.GetRowCount() != Accounts) {
            std::fprintf(stderr, "exchange: %s\n", qPrintable(error));
            g_failed = true;
        }
    });

    const Timing fill = Median(listFill);
    input.translator = QStringLiteral("CANNED");
    const Timing canned = Median(listFill);
    const Timing cannedExchange = Median([&] {
        CExportRequest request(host.Services());
        request.SetTranslator(input.translator);
        request.SetIDs(input.rIDs);
        for (const char* m : Methods)
            request.AddMethod(QString::fromLatin1(m));
        QString error;
        request.Execute(error, false);
    });
    const Parts parts = MeasureParts(host.Services(), input.rIDs);
    input.translator = QStringLiteral("ACCOUNT");

    // The document layer's share of the fill: the same rows inserted and
    // written without any exchange, the document written and released.
    std::vector<QString> texts;
    for (const std::int64_t id : input.rIDs)
        for (const char* m : Methods)
            texts.push_back(QString::fromLatin1(m).toLower() + QLatin1Char(' ') + QString::number(id));
    const Timing layer = Median([&] {
        zq::docx::DocxDocument document = zq::docx::DocxDocument::fromBytes(listTemplate, QStringLiteral("list.docx"));
        const zq::docx::BookmarkRef bookmark = document.bookmarks().front();
        const zq::docx::RowRef templateRow = document.row(*document.findTable(bookmark), 2);
        const std::vector<zq::docx::RowRef> rows = document.insertRowsBefore(templateRow, Accounts);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 1; c <= 10; ++c)
                document.setCellText(rows[r], c, texts[r * 10 + static_cast<std::size_t>(c - 1)]);
        document.deleteRow(templateRow);
        document.toBytes();
    });

    // libzip alone writing the same entries.
    const std::map<QString, QByteArray> entries = EntriesOf(result);
    const Entries ordered(entries.begin(), entries.end());
    const Timing libzip = Median([&] { ZipOf(ordered); });

    input.rIDs = {9600001};
    const QByteArray detailTemplate = DocxWithBody(DetailTemplate());
    const zq::word::WordFill detail = zq::word::MakeDetailFill();
    const Timing detailFill = Median([&] {
        zq::docx::DocxDocument document = zq::docx::DocxDocument::fromBytes(detailTemplate, QStringLiteral("detail.docx"));
        if (!detail(document, input)) {
            std::fprintf(stderr, "detail fill failed\n");
            g_failed = true;
        }
        document.toBytes();
    });

    std::printf("Medians of %d rounds, %d accounts x 10 columns listed\n", Rounds, Accounts);
    PrintTiming("list fill (open, fill, bytes), ACCOUNT worker", fill);
    PrintTiming("  the worker's exchange alone (query and answer)", exchange);
    PrintTiming("list fill with an answer at hand (no query)", canned);
    PrintTiming("  of it the protocol's exchange with that answer", cannedExchange);
    PrintTiming("    the request written", parts.request);
    PrintTiming("    the request read and the answer written (canned)", parts.answer);
    PrintTiming("    the answer's document freed", parts.freed);
    PrintTiming("    the answer read", parts.read);
    PrintTiming("  the rows' values evaluated", parts.evaluate);
    PrintTiming("  the document layer alone (open, rows, cells, bytes)", layer);
    std::printf("libzip alone writing the result's entries (%lld bytes):\n", static_cast<long long>(result.size()));
    PrintTiming("", libzip);
    std::printf("ratio (fill without the query) / libzip: %.2f wall, %.2f cpu (target <= 2)\n", canned.wall / libzip.wall,
                canned.cpu / libzip.cpu);
    std::printf("  the layer alone / libzip:               %.2f wall, %.2f cpu\n", layer.wall / libzip.wall,
                layer.cpu / libzip.cpu);
    PrintTiming("list fill with an answer at hand, the system's heap settings", cannedDefaultHeap);
    std::printf("  its ratio / libzip:                     %.2f wall, %.2f cpu\n", cannedDefaultHeap.wall / libzip.wall,
                cannedDefaultHeap.cpu / libzip.cpu);
    PrintTiming("detail fill, 300 bookmarks, one account", detailFill);
    std::printf("messages shown: %zu\n", answerer.Messages().size());
    return g_failed ? 1 : 0;
}
