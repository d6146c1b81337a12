// Costs of the mail import, in one run on a scratch database:
// - matching a message of 50 recipients (40 of them known, in the three mail
//   columns and in other letter case) against 100,000 accounts: the import's
//   match lists (BuildMatches: the addresses bound a few hundred per
//   statement, and the account's display text for each one found) against
//   the same indexed queries run alone;
// - storing a message with a 50 MB attachment (StoreMailMessage: the note,
//   the document written by CDAOTabFile3::Add and its link, one transaction)
//   against CZqCrunch compressing the same file plus the raw blob write of
//   its output, with the document writer alone beside: times (medians of a
//   few rounds) and peak memory growth.
// The sides run in turn, so that the load of a shared machine falls on all.
// Prints the figures and their ratios; asserts nothing.
#include "catalogue/TableIds.h"
#include "modules/mail/MailMatches.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailStore.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/PeakMemory.h"

#include "moduletables/CDAOTabFile3.h"

#include "facade/CDynDatabase.h"

#include "platform/crunch/CZqCrunch.h"

#include "core/db/CDBBinary.h"
#include "core/db/QueryParam.h"
#include "core/db/TransactionScope.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int Accounts = zq::test::BenchSize(100000, 1000);
constexpr int Recipients = 50;
constexpr int Known = 40;
const int Runs = zq::test::BenchRuns(31);
const int AttachmentMb = zq::test::BenchSize(50, 1);
const int StoreRounds = zq::test::BenchRuns(3);
constexpr std::int64_t FirstAccount = 3000000;
constexpr std::int64_t FirstRegistration = 2000000;

void Seed(zq::fb::FbSession& s)
{
    // Each account holds one address, in one of the three mail columns.
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; DECLARE M VARCHAR(64); BEGIN WHILE (I < "
              + std::to_string(Accounts) + ") DO BEGIN R = " + std::to_string(FirstRegistration)
              + " + :I; M = 'person' || :I || '@example.com'; "
                "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                "VALUES (:R, '9' || :R, 'ACCOUNT', 1021, 1, 2, 104, 1, 0); "
                "INSERT INTO ACCOUNT (ID, REG_ID, NAME, CONTACT_MAIL, CONTACT_MAIL2, CONTACT_MAIL3) VALUES ("
              + std::to_string(FirstAccount)
              + " + :I, :R, 'Account ' || :I, IIF(MOD(:I, 3) = 0, :M, NULL), IIF(MOD(:I, 3) = 1, :M, NULL), "
                "IIF(MOD(:I, 3) = 2, :M, NULL)); I = I + 1; END END");
    s.execute("UPDATE AOPTION SET \"VALUE\" = '2147483647' WHERE NAME = 'BINARYDATA_MAXSIZE'");
}

zq::mail::s_MailMessage FiftyRecipients()
{
    zq::mail::s_MailMessage m;
    m.subject = QStringLiteral("Fifty recipients");
    for (int i = 0; i < Recipients; ++i) {
        // Known ones spread over the accounts, in upper case every other one.
        QString address = i < Known ? QStringLiteral("person%1@example.com").arg(i * (Accounts / Known) + i % 3)
                                    : QStringLiteral("stranger%1@example.org").arg(i);
        if (i % 2)
            address = address.toUpper();
        m.recipients.push_back({QStringLiteral("Recipient %1").arg(i), address, i == 0 ? 0 : 1 + i % 3});
    }
    return m;
}

// What ResolveAddress asks, run alone with the same bound values.
void QueriesAlone(CExtDatabase& db, const zq::mail::s_MailMessage& m)
{
    const QString sql = QStringLiteral("SELECT ID, REG_ID FROM ACCOUNT WHERE UPPER(\"CONTACT_MAIL\") = ? OR "
                                       "UPPER(\"CONTACT_MAIL2\") = ? OR UPPER(\"CONTACT_MAIL3\") = ?");
    for (const zq::mail::s_MailRecipient& r : m.recipients) {
        std::int64_t first = 0, second = 0;
        const zq::db::QueryParams params(3, zq::db::QueryParam::Text(r.address.toUpper()));
        db.SQL(sql, &first, &second, true, params);
    }
}

void MakeFile(const QString& path, int megabytes)
{
    // Text-like content (a mail attachment is most often a document).
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    QByteArray piece;
    for (long line = 0; piece.size() < (1 << 20); ++line)
        piece += QStringLiteral("%1;customer %2;order %3;amount %4.%5\n")
                     .arg(line, 6, 10, QLatin1Char('0')).arg(line % 977).arg(line * 7 % 10007).arg(line % 5000)
                     .arg(line % 100, 2, 10, QLatin1Char('0')).toLatin1();
    piece.truncate(1 << 20);
    for (int i = 0; i < megabytes; ++i)
        f.write(piece);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Seconds(const std::function<void()>& work, long long& peakMb)
{
    zq::test::PeakMemory peak;
    QElapsedTimer timer;
    timer.start();
    work();
    peakMb = peak.growthMb();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqMemo"), QStringLiteral("zqDocs"), QStringLiteral("zqAdmin")};
    options.edition = false;
    options.seed = Seed;
    std::printf("Seeding %d accounts ...\n", Accounts);
    std::fflush(stdout);
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    // The bench's copy of the module on the host's services.
    zq::mail::State().services = host.Services();
    zq::mail::State().facade = &host.Facade();
    zq::mail::Connected();
    CExtDatabase& db = host.Database();

    // Matching.
    const zq::mail::s_MailMessage message = FiftyRecipients();
    // Alternately, so that the load of a shared machine falls on both sides.
    std::size_t found = 0;
    std::vector<double> ours, alone;
    for (int run = 0; run <= Runs; ++run) {
        // Each side goes first every other run.
        double matchMs = 0, aloneMs = 0;
        const auto match = [&] {
            QElapsedTimer timer;
            timer.start();
            zq::mail::MailAddressMatches addresses;
            std::vector<zq::mail::s_MailFileMatch> files;
            zq::mail::BuildMatches(message, addresses, files);
            matchMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            found = std::count_if(addresses.begin(), addresses.end(),
                                  [](const auto& a) { return a.flags & zq::mail::MatchFound; });
        };
        const auto queries = [&] {
            QElapsedTimer timer;
            timer.start();
            QueriesAlone(db, message);
            aloneMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        };
        if (run % 2) {
            match();
            queries();
        } else {
            queries();
            match();
        }
        if (run > 0) {  // the first warms the caches and the server
            ours.push_back(matchMs);
            alone.push_back(aloneMs);
        }
    }
    const double matching = Median(ours);
    const double queries = Median(alone);
    std::printf("%-46s %8.2f ms  queries alone %8.2f ms  ratio %.2f  (%zu of %d found)\n",
                "match 50 recipients, 100,000 accounts", matching, queries, matching / queries, found, Recipients);
    std::fflush(stdout);

    // Storing a 50 MB attachment.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("attachment.tmp"));
    const QString packed = dir.filePath(QStringLiteral("packed.tmp"));
    MakeFile(source, AttachmentMb);
    zq::mail::s_MailMessage mail = message;
    mail.recipients.resize(1);  // the sender: stored without a question
    mail.attachments = {{QStringLiteral("figures.csv"), source}};
    zq::mail::MailAddressMatches addresses;
    std::vector<zq::mail::s_MailFileMatch> files;
    zq::mail::BuildMatches(mail, addresses, files);
    for (auto& f : files)
        f.flags &= ~zq::mail::MatchSkip;
    host.Execute("INSERT INTO JFILE3 (ID, REG_ID, NAME) VALUES (9000001, 9000002, 'base.bin')");
    auto* documents = host.Facade().m_tableList.Get<CDAOTabFile3>(daoJFILE3);
    // A few rounds, the three sides in turn: the import, the document writer
    // alone (where the import's time goes) and the work done by hand.
    std::vector<double> stores, writes, bases;
    long long storePeak = 0, writePeak = 0, basePeak = 0, firstPeak = 0;
    bool stored = true, baseGood = true;
    for (int round = 0; round < StoreRounds; ++round) {
        long long peak = 0;
        bool ok = false;
        stores.push_back(Seconds([&] { ok = zq::mail::StoreMailMessage(mail, addresses, files, 1021).has_value(); }, peak));
        stored = stored && ok;
        // The first import also sets up what every later one reuses.
        if (round == 0)
            firstPeak = peak;
        else
            storePeak = std::max(storePeak, peak);

        s_File3 row;
        row.NAME = QStringLiteral("figures.csv");
        writes.push_back(Seconds([&] {
            zq::db::TransactionScope transaction(db);
            ok = documents->Add(db, row, 1021, 1, source, dir.path()) == 0;
            transaction.Commit();
        }, peak));
        stored = stored && ok;
        writePeak = std::max(writePeak, peak);

        QFile::remove(packed);
        QFile::copy(source, packed);
        bases.push_back(Seconds([&] {
            CZqCrunch crunch;
            CDBBinary transfer(&db, QStringLiteral("JFILE3"), QStringLiteral("DATA"), 6, dir.path());
            ok = crunch.Zip(QFile::encodeName(packed).constData(), 6) == 0
                 && transfer.LoadBinary(9000001, packed, false) == 0;
        }, peak));
        baseGood = baseGood && ok;
        basePeak = std::max(basePeak, peak);
    }
    const double store = Median(stores), write = Median(writes), base = Median(bases);
    std::printf("%-46s %8.3f s   crunch + blob %8.3f s   ratio %.2f  peak %lld MB vs %lld MB%s\n",
                "store a message with a 50 MB attachment", store, base, store / base, storePeak, basePeak,
                stored && baseGood ? "" : "  FAILED");
    std::printf("%-46s %8.3f s   ratio to crunch + blob %.2f  peak %lld MB  (%d rounds)\n",
                "  of which the document writer alone", write, write / base, writePeak, StoreRounds);
    std::printf("%-46s %8lld MB (one-time set-up, not in the peak above)\n", "  peak of the first import", firstPeak);
    zq::mail::Unloading();
    return stored && baseGood && found == static_cast<std::size_t>(Known) ? 0 : 1;
}
