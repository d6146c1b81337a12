// Costs of the mail import, in one run on a scratch database:
// - matching a message of 50 recipients (40 of them known, in the three mail
//   columns and in other letter case) against 100,000 accounts: the import's
//   match lists (BuildMatches: ResolveAddress per address and the account's
//   display text for each one found) against the same indexed queries run
//   alone;
// - storing a message with a 50 MB attachment (StoreMailMessage: the note,
//   the document written by CDAOTabFile3::Add and its link, one transaction)
//   against CZqCrunch compressing the same file plus the raw blob write of
//   its output: times and peak memory growth.
// Prints the figures and their ratios; asserts nothing.
#include "modules/mail/MailMatches.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailStore.h"

#include "tests/support/BenchTiming.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/PeakMemory.h"

#include "facade/CDynDatabase.h"

#include "platform/crunch/CZqCrunch.h"

#include "core/db/CDBBinary.h"
#include "core/db/QueryParam.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Accounts = 100000;
constexpr int Recipients = 50;
constexpr int Known = 40;
constexpr int Runs = 15;
constexpr int AttachmentMb = 50;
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
    zq::mail::InitPhase3();
    CExtDatabase& db = host.Database();

    // Matching.
    const zq::mail::s_MailMessage message = FiftyRecipients();
    std::size_t found = 0;
    const double matching = zq::test::MedianMs([&] {
        std::vector<zq::mail::s_MailAddressMatch> addresses;
        std::vector<zq::mail::s_MailFileMatch> files;
        zq::mail::BuildMatches(message, addresses, files);
        found = std::count_if(addresses.begin(), addresses.end(),
                              [](const auto& a) { return a.flags & zq::mail::MatchFound; });
    }, Runs);
    const double alone = zq::test::MedianMs([&] { QueriesAlone(db, message); }, Runs);
    std::printf("%-46s %8.2f ms  queries alone %8.2f ms  ratio %.2f  (%zu of %d found)\n",
                "match 50 recipients, 100,000 accounts", matching, alone, matching / alone, found, Recipients);
    std::fflush(stdout);

    // Storing a 50 MB attachment.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("attachment.tmp"));
    const QString packed = dir.filePath(QStringLiteral("packed.tmp"));
    MakeFile(source, AttachmentMb);
    zq::mail::s_MailMessage mail = message;
    mail.recipients.resize(1);  // the sender: stored without a question
    mail.attachments = {{QStringLiteral("figures.csv"), source}};
    std::vector<zq::mail::s_MailAddressMatch> addresses;
    std::vector<zq::mail::s_MailFileMatch> files;
    zq::mail::BuildMatches(mail, addresses, files);
    for (auto& f : files)
        f.flags &= ~zq::mail::MatchSkip;
    long long storePeak = 0;
    bool stored = false;
    const double store = Seconds([&] { stored = zq::mail::StoreMailMessage(mail, addresses, files, 1021).has_value(); },
                                 storePeak);

    host.Execute("INSERT INTO JFILE3 (ID, REG_ID, NAME) VALUES (9000001, 9000002, 'base.bin')");
    QFile::copy(source, packed);
    long long basePeak = 0;
    bool baseGood = false;
    const double base = Seconds([&] {
        CZqCrunch crunch;
        CDBBinary transfer(&db, QStringLiteral("JFILE3"), QStringLiteral("DATA"), 6, dir.path());
        baseGood = crunch.Zip(QFile::encodeName(packed).constData(), 6) == 0
                   && transfer.LoadBinary(9000001, packed, false) == 0;
    }, basePeak);
    std::printf("%-46s %8.3f s   crunch + blob %8.3f s   ratio %.2f  peak %lld MB vs %lld MB%s\n",
                "store a message with a 50 MB attachment", store, base, store / base, storePeak, basePeak,
                stored && baseGood ? "" : "  FAILED");
    zq::mail::InitUnload();
    return stored && baseGood ? 0 : 1;
}
