// The list fill over 1,000 accounts x 10 columns through the host's slot 83,
// against writing the resulting document's entries with libzip alone; the
// worker's exchange for the same request is timed apart and taken off the
// fill. Also a detail template of 300 bookmarks. Prints medians and ratios
// (target: list fill without the exchange / libzip write at most 2).
#include "modules/export/word/fill/WordFills.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CSoapDocument.h"

#include "core/AppMessageBox.h"
#include "platform/docx/DocxDocument.h"
#include "platform/docx/tests/DocxTestSupport.h"
#include "tests/support/ModuleTestHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zq::docx::test;

constexpr int Accounts = 1000;
constexpr int Rounds = 7;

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

template <class F>
double Median(F&& run)
{
    std::vector<double> ms;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Answers at once, every method with a text of the record's size: the fill
// timed with it carries the protocol's work but not the worker's query.
class CannedTranslator : public CDynTranslator
{
public:
    void Translate(QDomDocument* request, QDomDocument* response) override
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

    // The worker's share: the same request alone.
    const double exchange = Median([&] {
        CExportRequest request(host.Services());
        request.SetTranslator(input.translator);
        request.SetIDs(input.rIDs);
        for (const char* m : Methods)
            request.AddMethod(QString::fromLatin1(m));
        QString error;
        if (!request.Execute(error, false) || request.GetRowCount() != Accounts)
            std::fprintf(stderr, "exchange: %s\n", qPrintable(error));
    });

    const QByteArray listTemplate = DocxWithBody(ListTemplate());
    QByteArray result;
    const zq::word::WordFill list = zq::word::MakeListFill();
    const auto listFill = [&] {
        zq::docx::DocxDocument document = zq::docx::DocxDocument::fromBytes(listTemplate, QStringLiteral("list.docx"));
        if (!list(document, input))
            std::fprintf(stderr, "list fill failed\n");
        result = document.toBytes();
    };
    const double fill = Median(listFill);
    host.Services()->AddTranslator(new CannedTranslator);
    input.translator = QStringLiteral("CANNED");
    const double canned = Median(listFill);
    const double cannedExchange = Median([&] {
        CExportRequest request(host.Services());
        request.SetTranslator(input.translator);
        request.SetIDs(input.rIDs);
        for (const char* m : Methods)
            request.AddMethod(QString::fromLatin1(m));
        QString error;
        request.Execute(error, false);
    });
    input.translator = QStringLiteral("ACCOUNT");

    // libzip alone writing the same entries.
    const std::map<QString, QByteArray> entries = EntriesOf(result);
    const Entries ordered(entries.begin(), entries.end());
    const double libzip = Median([&] { ZipOf(ordered); });

    input.rIDs = {9600001};
    const QByteArray detailTemplate = DocxWithBody(DetailTemplate());
    const zq::word::WordFill detail = zq::word::MakeDetailFill();
    const double detailMs = Median([&] {
        zq::docx::DocxDocument document = zq::docx::DocxDocument::fromBytes(detailTemplate, QStringLiteral("detail.docx"));
        if (!detail(document, input))
            std::fprintf(stderr, "detail fill failed\n");
        document.toBytes();
    });

    std::printf("list fill, %d accounts x 10 columns (open, fill, bytes): %.1f ms median of %d\n", Accounts, fill, Rounds);
    std::printf("  the worker's exchange alone (query and answer):      %.1f ms\n", exchange);
    std::printf("list fill with an answer at hand (no query):           %.1f ms\n", canned);
    std::printf("  of it the protocol's exchange with that answer:      %.1f ms\n", cannedExchange);
    std::printf("libzip alone writing the result's entries (%lld bytes): %.1f ms\n", static_cast<long long>(result.size()), libzip);
    std::printf("ratio (fill without the query) / libzip:               %.2f (target <= 2)\n", canned / libzip);
    std::printf("detail fill, 300 bookmarks, one account:                %.1f ms\n", detailMs);
    std::printf("messages shown: %zu\n", answerer.Messages().size());
    return 0;
}
