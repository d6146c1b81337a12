// The account worker answering 10,000 accounts x 10 methods through the
// host's slot 83, against the same chunked statements read with CRecordsetU
// and the table's row reader alone. Also the time to write the answer into
// its document and to read it back, and the process's peak memory growth.
// Prints medians and the ratio (target: worker / bare read at most 1.5).
#include "modules/export/workers/WorkerAnswer.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/CSoapDocument.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/PeakMemory.h"

#include "moduletables/CDAOTabAccount.h"

#include "core/db/CoreBridge.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int Accounts = zq::test::BenchSize(10000, 100);
const int Rounds = zq::test::BenchRuns(7);

void Seed(zq::fb::FbSession& s)
{
    s.execute("INSERT INTO LINDEX (ID, REG_ID, LINDEX, NAME, CODING) VALUES (8005, 0, 5, 'Legal form', 1)");
    s.execute("INSERT INTO LINDEX_ELEM (ID, REG_ID, NAME, \"VALUE\", LINDEX) VALUES (8051, 0, 'Ltd.', 1, 8005)");
    s.execute("INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (8101, 0, 1021, x'" +
              zq::db::bridge::EncodeStored(QStringLiteral("Ruritania")).toHex().toStdString() + "')");
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, REG_ID, NAME, CODE) VALUES (8201, 0, 8101, 'RU')");
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Accounts) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
              "VALUES (9600000 + :I, '' || (9600000 + :I), 'ACCOUNT', 1, 1, 104, 1, 0); "
              "INSERT INTO ACCOUNT (ID, REG_ID, NAME, RESIDENCE_STREET, RESIDENCE_NUMBER, RESIDENCE_ZIP, RESIDENCE_CITY, "
              "RESIDENCE_COUNTRY, CITIZENSHIP, CONTACT_TEL, CONTACT_MAIL, CONTACT_MAIL2, CONTACT_URL, SET0, MARITAL_STATUS, "
              "COMPANY_FORM, DATEOFBIRTH) VALUES (600000 + :I, 9600000 + :I, 'Account ' || :I, 'Main Street', :I, '10000', "
              "'Town', 8201, 8201, '+1 555 ' || :I, 'a' || :I || '@x.example', 'b' || :I || '@x.example', "
              "'www.example', MOD(:I, 2), MOD(:I, 3), 1, '1980-01-01 10:00:00'); I = I + 1; END END");
}

template <class F>
double Median(F&& run, int rounds = Rounds)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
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
    std::vector<std::int64_t> ids;
    for (int i = 0; i < Accounts; ++i)
        ids.push_back(9600000 + i);

    CExportRequest request(host.Services());
    request.SetTranslator(QStringLiteral("ACCOUNT"));
    request.SetIDs(ids);
    for (const char* name : {"FULL_NAME", "PHONES", "SEX", "MARITAL_STATUS", "LEGAL_FORM", "CITIZENSHIP", "BIRTH_DATE"})
        request.AddMethod(QString::fromLatin1(name));
    request.AddMethod(QStringLiteral("ADDRESS"), {QStringLiteral(", ")});
    request.AddMethod(QStringLiteral("EMAILS"), {QStringLiteral("; "), QStringLiteral("3")});
    request.AddMethod(QStringLiteral("WWW"));
    CSoapDocument requestDocument;
    XmlWriteBody(requestDocument.GetSoapBody(), request);

    // The worker (the registry's call with the request document, the answer
    // written into the response document) and the bare read (the same
    // statements, every row read into s_Account), in alternating rounds so
    // that both see the same load of the machine.
    auto* accounts = host.Table<CDAOTabAccount>(104);
    int rows = 0;
    int bareRows = 0;
    std::vector<double> workerMs;
    std::vector<double> bareMs;
    // The first rounds warm the caches and the allocator and are not counted.
    const int WarmUp = zq::test::BenchSize(3, 0);
    for (int round = 0; round < WarmUp + Rounds; ++round) {
        if (round == WarmUp) {
            workerMs.clear();
            bareMs.clear();
        }
        workerMs.push_back(Median([&] {
            CSoapDocument response;
            host.Services()->Translate(requestDocument.GetDocument(), response.GetDocument(), 0);
            rows = 0;
            const zq::xml::XmlNode list = response.GetSoapBody().firstChildElement().firstChildElement(QStringLiteral("ROWS"));
            for (zq::xml::XmlNode row = list.firstChildElement(); !row.isNull(); row = row.nextSiblingElement())
                ++rows;
        }, 1));
        bareMs.push_back(Median([&] {
            bareRows = 0;
            zq::xfer::ReadRows(host.Database(), *accounts, ids, QString(), nullptr, QStringLiteral("bench"),
                               [&](CRecordsetU& rs) {
                                   s_Account row;
                                   int column = 0;
                                   accounts->DB2Row(row, rs, column);
                                   ++bareRows;
                               });
        }, 1));
    }
    std::sort(workerMs.begin(), workerMs.end());
    std::sort(bareMs.begin(), bareMs.end());
    const double worker = workerMs[workerMs.size() / 2];
    const double bare = bareMs[bareMs.size() / 2];

    // The answer document alone: written from the answer, read back.
    CExportResponse answer;
    {
        CSoapDocument response;
        host.Services()->Translate(requestDocument.GetDocument(), response.GetDocument(), 0);
        XmlReadBody(response.GetSoapBody(), answer);
    }
    const double build = Median([&] {
        CSoapDocument document;
        XmlWriteBody(document.GetSoapBody(), answer);
    });
    CSoapDocument written;
    XmlWriteBody(written.GetSoapBody(), answer);
    const double read = Median([&] {
        CExportResponse back;
        XmlReadBody(written.GetSoapBody(), back);
    });

    // The whole exchange as an exporter runs it, and its memory.
    zq::test::PeakMemory peak;
    QString error;
    const double exchange = Median([&] { request.Execute(error, false); });
    // The worker once more, in consecutive runs: the rounds above alternate
    // with reads that leave the allocator in another state.
    const double workerAlone = Median([&] {
        CSoapDocument response;
        host.Services()->Translate(requestDocument.GetDocument(), response.GetDocument(), 0);
    });


    std::printf("Export worker ACCOUNT, %d accounts x 10 methods, median of %d runs\n", Accounts, Rounds);
    std::printf("worker (slot 83, answer written)  %9.1f ms  %d rows\n", worker, rows);
    std::printf("bare read (CRecordsetU + DB2Row)  %9.1f ms  %d rows\n", bare, bareRows);
    std::printf("ratio worker / bare read          %9.2f   (target <= 1.5)\n", worker / bare);
    std::printf("answer document build             %9.1f ms\n", build);
    std::printf("answer document read              %9.1f ms\n", read);
    std::printf("whole exchange (Execute)          %9.1f ms  %d rows  %s\n", exchange, request.GetRowCount(),
                error.isEmpty() ? "ok" : qPrintable(error));
    std::printf("worker, consecutive runs           %9.1f ms  ratio to the bare read %.2f\n", workerAlone,
                workerAlone / bare);
    if (peak.measured())
        std::printf("peak memory growth of the exchange %8lld MB\n", peak.growthMb());
    // Every account answered and read, the exchange without an error.
    return rows == Accounts && bareRows == Accounts && error.isEmpty() ? 0 : 1;
}
