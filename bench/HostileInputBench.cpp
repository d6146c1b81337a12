// What inputs from outside cost, each at three sizes (x1, x4, x16): the time
// and the peak memory growth (tests/support/PeakMemory.h) of
// - a template expression "ab" + "ab" + ... of 5,000, 20,000 and 80,000
//   additions (evaluated when its slot is added);
// - TRIML and TRIMR of a text of 32,500, 130,000 and 520,000 characters by
//   a set just as long, evaluated for 100 records;
// - a message of 5,000, 20,000 and 80,000 recipients, one in ten an account
//   of a scratch database: read from a Maildir, matched (the import
//   dialog's lists) and stored (the note and its links);
// - an HTML body of 5,000, 20,000 and 80,000 nested <div>s as plain text;
// - templates of 256 MB + 1 byte, 2 GB and 8 GB (sparse files in a
//   temporary folder): the export run;
// - zips of about 300 KB, 1.2 MB and 4.8 MB whose main part inflates to
//   about a thousand times that while it claims 1 KB, or 200 MB;
// and how each is refused past its limit. Prints the figures and the ratios
// of x16 to x1; asserts nothing. The inputs read without a database are
// measured three times each (the least time, the largest memory growth).
#include "modules/export/CExportRequest.h"
#include "modules/export/CExprParser.h"
#include "modules/export/word/WordRun.h"
#include "modules/mail/MailFinders.h"
#include "modules/mail/MailMatches.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailReading.h"
#include "modules/mail/MailStore.h"

#include "platform/docx/DocxDocument.h"
#include "platform/docx/DocxError.h"
#include "platform/mailclient/HtmlText.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/tests/MailTestSupport.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/PeakMemory.h"

#include "core/AppMessageBox.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// The smoke run takes the smallest only.
const std::vector<int> Scales = zq::test::BenchSmoke() ? std::vector<int> {1} : std::vector<int> {1, 4, 16};
// Something that could not be measured (no sparse file, a message not stored).
bool g_failed = false;
constexpr std::int64_t FirstAccount = 3000000;
constexpr std::int64_t FirstRegistration = 2000000;

struct Measure {
    double ms = 0;     // wall clock
    double cpuMs = 0;  // the process's processor time (the embedded database's work included)
    long long peakKb = 0;
    QString outcome;
};

double CpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Measure Run(const std::function<QString()>& work)
{
    // Memory freed by what ran before goes back first, so that the peak
    // growth is what this work needs, not what the heap still held.
    malloc_trim(0);
    zq::test::PeakMemory peak;
    QElapsedTimer timer;
    timer.start();
    const double cpu = CpuMs();
    Measure m;
    m.outcome = work();
    m.cpuMs = CpuMs() - cpu;
    m.ms = double(timer.nsecsElapsed()) / 1e6;
    m.peakKb = peak.growthKb();
    return m;
}

// The work run `repeats` times: the least time and the largest memory
// growth, so that a busy machine's pauses do not read as growth.
Measure Best(int repeats, const std::function<QString()>& work)
{
    Measure best = Run(work);
    for (int i = 1; i < repeats; ++i) {
        const Measure m = Run(work);
        best.ms = std::min(best.ms, m.ms);
        best.cpuMs = std::min(best.cpuMs, m.cpuMs);
        best.peakKb = std::max(best.peakKb, m.peakKb);
    }
    return best;
}

// Repeats of the inputs that are read without a database.
const int Repeats = zq::test::BenchRuns(3);

void Row(const char* input, const QString& size, const Measure& m)
{
    std::printf("%-22s %-20s %10.1f ms %10.1f ms %8.1f MB  %s\n", input, qPrintable(size), m.ms, m.cpuMs,
                double(m.peakKb) / 1024.0, qPrintable(m.outcome.left(100)));
    std::fflush(stdout);
}

void Ratio(const char* input, const Measure& x1, const Measure& x16)
{
    // A growth below a megabyte is the noise of the measure: counted as one.
    const double memory = double(std::max(x16.peakKb, 1024LL)) / double(std::max(x1.peakKb, 1024LL));
    std::printf("%-22s x16 / x1: time %.1f (processor %.1f), memory %.1f\n\n", input, x16.ms / std::max(x1.ms, 0.001),
                x16.cpuMs / std::max(x1.cpuMs, 0.001), memory);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- expressions

void Expressions()
{
    std::vector<Measure> ms;
    for (const int scale : Scales) {
        const int additions = 5000 * scale;
        const QString text = QStringLiteral("\"ab\"") + QStringLiteral(" + \"ab\"").repeated(additions);
        ms.push_back(Best(Repeats, [&] {
            CExportRequest request;
            QString error;
            bool directive = false;
            request.AddExpression(0, text, error, directive);
            return error.isEmpty() ? QStringLiteral("value of %1 characters").arg(request.GetExpressionText(0).size()) : error;
        }));
        Row("expression", QStringLiteral("%1 additions").arg(additions), ms.back());
    }
    Ratio("expression", ms.front(), ms.back());
    const QString over = QStringLiteral("\"ab\"") + QStringLiteral(" + \"ab\"").repeated(160000);
    Row("expression past limit", QStringLiteral("%1 characters").arg(over.size()), Run([&] {
            CExportRequest request;
            QString error;
            bool directive = false;
            request.AddExpression(0, over, error, directive);
            return error.right(40);
        }));
}

// A trim whose text is made only of what it removes and whose set names that
// character last: n characters by a set of n + 1, the x16 expression just
// under the 1 MB limit. A template's expression is read once and evaluated
// for every record exported, each record on a copy of the read expression:
// the part measures 100 records' evaluations (reading the text is the
// expression part's), and then adds the largest to a request as a template
// does, reading and all.
void Trims()
{
    constexpr int Records = 100;
    for (const char* function : {"TRIML", "TRIMR"}) {
        std::vector<Measure> ms;
        QString largest;
        for (const int scale : Scales) {
            const int length = 32500 * scale;
            largest = QStringLiteral("%1(\"%2\", \"%3z\")")
                          .arg(QLatin1String(function), QString(length, u'z'), QString(length, u'a'));
            CExportRequest request;
            CExprParser read(&request);
            read.Parse(largest);
            ms.push_back(Best(Repeats, [&] {
                std::optional<s_ExprValue> value;
                for (int record = 0; record < Records; ++record) {
                    CExprParser row;
                    row.CopyFrom(read);
                    value = row.Evaluate(nullptr, false);
                }
                return value ? QStringLiteral("%1 characters left").arg(value->text.size()) : QStringLiteral("no value");
            }));
            Row(function, QStringLiteral("%1 characters").arg(largest.size()), ms.back());
        }
        Ratio(function, ms.front(), ms.back());
        Row(function, QStringLiteral("%1 added").arg(largest.size()), Run([&] {
                CExportRequest request;
                QString error;
                bool directive = false;
                request.AddExpression(0, largest, error, directive);
                return error.isEmpty() ? QStringLiteral("evaluated") : error;
            }));
        std::printf("\n");
    }
}

// ---------------------------------------------------------------- recipients

void SeedAccounts(zq::fb::FbSession& s)
{
    // One in ten recipients of the largest message is an account.
    const int accounts = 80000 / 10;
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; BEGIN WHILE (I < " + std::to_string(accounts)
              + ") DO BEGIN R = " + std::to_string(FirstRegistration)
              + " + :I; INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                "VALUES (:R, '9' || :R, 'ACCOUNT', 1021, 1, 2, 104, 1, 0); "
                "INSERT INTO ACCOUNT (ID, REG_ID, NAME, CONTACT_MAIL) VALUES ("
              + std::to_string(FirstAccount) + " + :I, :R, 'Account ' || :I, 'r' || (:I * 10) || '@example.org'); I = I + 1; END END");
}

QByteArray MessageWithRecipients(int count)
{
    QByteArray to = "To: ";
    for (int i = 0; i < count; ++i) {
        if (i)
            to += ",\r\n ";
        // Every other one in capitals: matched without regard to case.
        QByteArray address = "r" + QByteArray::number(i) + "@example.org";
        to += "Recipient " + QByteArray::number(i) + " <" + (i % 2 ? address.toUpper() : address) + ">";
    }
    return "From: Sender <sender@example.com>\r\n" + to + "\r\nSubject: Many recipients\r\n"
           "Message-ID: <many-" + QByteArray::number(count) + "@example.com>\r\nDate: Wed, 6 Mar 2024 10:00:00 +0000\r\n\r\nHello all.\r\n";
}

void Recipients(zq::test::ModuleTestHost& host)
{
    zq::mail::State().services = host.Services();
    zq::mail::State().facade = &host.Facade();
    zq::mail::Connected();
    std::vector<Measure> reads, matches, stores;
    for (const int scale : Scales) {
        const int count = 5000 * scale;
        zq::mailclient::test::TestMaildir maildir;
        const zq::mailclient::MailItemRef ref = maildir.add(QString(), MessageWithRecipients(count));
        zq::mailclient::MaildirClient client(maildir.settings());
        client.logon();
        QTemporaryDir temp;
        zq::mail::s_MailMessage message;
        reads.push_back(Run([&] {
            zq::mail::ReadMailItem(client, ref, message, client.version(), temp.path());
            return QStringLiteral("%1 recipients read").arg(message.recipients.size());
        }));
        const QString size = QStringLiteral("%1 recipients").arg(count);
        Row("recipients read", size, reads.back());
        zq::mail::MailAddressMatches addresses;
        std::vector<zq::mail::s_MailFileMatch> files;
        matches.push_back(Run([&] {
            zq::mail::BuildMatches(message, addresses, files);
            const auto found = std::count_if(addresses.begin(), addresses.end(), [](const auto& a) { return a.flags & zq::mail::MatchFound; });
            return QStringLiteral("%1 of %2 found").arg(found).arg(addresses.size());
        }));
        Row("recipients matched", size, matches.back());
        if (scale == 1) {
            // For comparison: a statement per address, as the matching asked before.
            Row("  (one per address)", size, Run([&] {
                    const zq::mail::AddressLookup lookup = zq::mail::MailAddressLookup();
                    int found = 0;
                    for (const zq::mail::s_MailRecipient& r : message.recipients) {
                        s_IDPair account {0, 0};
                        if (zq::mail::ResolveAddress(lookup, r.address, &account) && account.first != 0)
                            ++found;
                    }
                    return QStringLiteral("%1 found").arg(found);
                }));
        }
        stores.push_back(Run([&] {
            const auto note = zq::mail::StoreMailMessage(message, addresses, files, 1021);
            g_failed = g_failed || !note;
            return note ? QStringLiteral("stored with %1 links").arg(host.Scratch().attach().queryColumn(
                              "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(*note)).front().c_str())
                        : QStringLiteral("not stored");
        }));
        Row("recipients stored", size, stores.back());
    }
    Ratio("recipients read", reads.front(), reads.back());
    Ratio("recipients matched", matches.front(), matches.back());
    Ratio("recipients stored", stores.front(), stores.back());
}

// ---------------------------------------------------------------- nesting

void Nesting()
{
    std::vector<Measure> ms;
    for (const int scale : Scales) {
        const int depth = 5000 * scale;
        const QString html = QStringLiteral("<div>").repeated(depth) + QStringLiteral("deep") + QStringLiteral("</div>").repeated(depth);
        ms.push_back(Best(Repeats, [&] { return QStringLiteral("text \"%1\"").arg(zq::mailclient::HtmlToPlainText(html)); }));
        Row("nested HTML", QStringLiteral("%1 <div>s").arg(depth), ms.back());
    }
    Ratio("nested HTML", ms.front(), ms.back());
}

// ---------------------------------------------------------------- templates

qint64 BytesBelow(const QString& folder)
{
    qint64 bytes = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

void Templates()
{
    const qint64 limit = zq::docx::PackageLimits {}.maxInflatedSize;
    std::vector<qint64> sizes {limit + 1, qint64(2) << 30, qint64(8) << 30};
    if (zq::test::BenchSmoke())
        sizes.resize(1);
    std::vector<Measure> ms;
    for (const qint64 size : sizes) {
        QTemporaryDir folder, area;
        const QString path = folder.filePath(QStringLiteral("letter.docx"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
            std::printf("template: no sparse file of %lld bytes here\n", size);
            g_failed = true;
            return;
        }
        file.close();
        ms.push_back(Best(Repeats, [&] {
            zq::word::WordRunRequest request;
            request.templatePath = path;
            request.tempArea = area.path();
            const zq::word::WordRunResult result = zq::word::RunWordExport(request, [](auto&, const auto&) { return true; });
            return result.message.section(u'/', -1) + QStringLiteral("; %1 bytes written").arg(BytesBelow(area.path()));
        }));
        Row("template", QStringLiteral("%1 bytes").arg(size), ms.back());
    }
    Ratio("template", ms.front(), ms.back());
}

// ---------------------------------------------------------------- lying zip

void Little16(QByteArray& out, quint32 v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void Little32(QByteArray& out, quint32 v)
{
    Little16(out, v & 0xFFFF);
    Little16(out, v >> 16);
}

// Raw deflate of `size` zero bytes.
QByteArray DeflatedZeros(qint64 size)
{
    z_stream z {};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (qint64 left = size;;) {
        const qint64 chunk = std::min<qint64>(left, zeros.size());
        left -= chunk;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(chunk);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    return out;
}

// A .docx of two entries whose main part is `deflated`, claiming `claimed` bytes.
QByteArray LyingZip(const QByteArray& deflated, quint32 claimed)
{
    struct Entry {
        QByteArray name, data;
        quint16 method;
        quint32 size, crc;
    };
    const QByteArray types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    const Entry entries[] = {
        {"[Content_Types].xml", types, 0, quint32(types.size()), quint32(crc32(0, reinterpret_cast<const Bytef*>(types.constData()), uInt(types.size())))},
        {"word/document.xml", deflated, 8, claimed, 0},
    };
    QByteArray zip, central;
    for (const Entry& e : entries) {
        const quint32 offset = quint32(zip.size());
        for (QByteArray* out : {&zip, &central}) {
            const bool local = out == &zip;
            Little32(*out, local ? 0x04034b50 : 0x02014b50);
            if (!local)
                Little16(*out, 20);
            Little16(*out, 20);
            Little16(*out, 0);
            Little16(*out, e.method);
            Little32(*out, 0);  // time and date
            Little32(*out, e.crc);
            Little32(*out, quint32(e.data.size()));
            Little32(*out, e.size);
            Little16(*out, quint16(e.name.size()));
            Little16(*out, 0);
            if (!local) {
                Little16(*out, 0);
                Little16(*out, 0);
                Little16(*out, 0);
                Little32(*out, 0);
                Little32(*out, offset);
            }
            out->append(e.name);
        }
        zip.append(e.data);
    }
    const quint32 centralAt = quint32(zip.size());
    zip.append(central);
    Little32(zip, 0x06054b50);
    Little32(zip, 0);
    Little16(zip, 2);
    Little16(zip, 2);
    Little32(zip, quint32(central.size()));
    Little32(zip, centralAt);
    Little16(zip, 0);
    return zip;
}

void LyingZips()
{
    // Claiming little, or as much as a document may hold.
    for (const quint32 claimed : {quint32(1024), quint32(200) << 20}) {
        std::vector<Measure> ms;
        for (const int scale : Scales) {
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("bomb.docx"));
            const QByteArray zip = LyingZip(DeflatedZeros(qint64(300) * scale << 20), claimed);
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(zip);
            file.close();
            ms.push_back(Best(Repeats, [&] {
                try {
                    zq::docx::DocxDocument::open(path);
                    return QStringLiteral("opened");
                } catch (const zq::docx::DocxError& e) {
                    return e.message().section(u'/', -1);
                }
            }));
            Row(claimed == 1024 ? "zip claiming 1 KB" : "zip claiming 200 MB",
                QStringLiteral("%1 KB, %2 MB zeros").arg(zip.size() / 1024).arg(300 * scale), ms.back());
        }
        Ratio(claimed == 1024 ? "zip claiming 1 KB" : "zip claiming 200 MB", ms.front(), ms.back());
    }
}

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqMemo"), QStringLiteral("zqDocs"), QStringLiteral("zqAdmin")};
    options.edition = false;
    options.seed = SeedAccounts;
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    zq::MessageAnswerer answers;  // a failure shown is answered, not waited for
    std::printf("%-22s %-20s %13s %13s %11s  %s\n", "input", "size", "time", "processor", "peak growth", "outcome");
    // ZQ_BENCH_ONLY=expressions|trims|nesting|templates|zips|recipients runs one part.
    const QByteArray only = qgetenv("ZQ_BENCH_ONLY");
    const auto wanted = [&](const char* part) { return only.isEmpty() || only == part; };
    if (wanted("expressions"))
        Expressions();
    if (wanted("trims"))
        Trims();
    if (wanted("nesting"))
        Nesting();
    if (wanted("templates"))
        Templates();
    if (wanted("zips"))
        LyingZips();
    if (wanted("recipients"))
        Recipients(host);
    return g_failed ? 1 : 0;
}
