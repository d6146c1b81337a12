// Reading 10,000 messages into the layer's message records, against GMime
// parsing the same files alone (the layer's target: at most 1.5 times as
// long); the picker over a 20,000-message Maildir, time to its first screen;
// and finding the last sent message in a 20,000-message sent folder.
// Messages: plain text, text with HTML alternative, HTML only, and mail with
// an attachment, in the mix of an ordinary inbox. Prints the best of several
// runs, taken in turns; the read is compared in processor time (on a shared
// machine the wall clock also counts the waits for a processor), with the
// wall clock beside it.
#include "platform/mailclient/MailPicker.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/MaildirFolder.h"
#include "platform/mailclient/MessageListModel.h"
#include "tests/support/BenchSmoke.h"

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace zq::mailclient;

const int ReadCount = zq::test::BenchSize(10000, 100);
const int PickerCount = zq::test::BenchSize(20000, 200);
const int Runs = zq::test::BenchRuns(5);
// A message read without its subject: the reading measured is not the right one.
bool g_unread = false;

double Ms(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double ProcessMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The work's wall clock and processor time.
struct Cost {
    double wall = 1e300;
    double cpu = 1e300;
};

void Best(Cost& best, const std::function<void()>& work)
{
    const double cpuStart = ProcessMs();
    const double wall = Ms(work);
    best.wall = std::min(best.wall, wall);
    best.cpu = std::min(best.cpu, ProcessMs() - cpuStart);
}

QByteArray Paragraphs(int n, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "Line " + QByteArray::number(i) + " of message " + QByteArray::number(n)
            + ": the quarterly figures and the meeting notes follow as discussed.\n";
    return text;
}

QByteArray Message(int n)
{
    const QByteArray id = QByteArray::number(n);
    QByteArray m = "Received: from relay.example.com by mx.example.org; Mon, 4 Mar 2024 17:45:10 +0000\n"
                   "From: =?utf-8?q?J=C3=BCrgen_Sender?= <sender" + id + "@example.com>\n"
                   "To: Bob Brown <bob@example.org>, Dora Green <dora@example.org>\n"
                   "Cc: carol@example.net\n"
                   "Subject: Quarterly figures " + id + "\n"
                   "Date: Mon, 4 Mar 2024 17:45:00 +0000\n"
                   "Message-ID: <bench-" + id + "@example.com>\n"
                   "MIME-Version: 1.0\n";
    switch (n % 10) {
    case 0: case 1: case 2: case 3:
        return m + "Content-Type: text/plain; charset=utf-8\n\n" + Paragraphs(n, 25);
    case 4: case 5: case 6:
        return m + "Content-Type: multipart/alternative; boundary=alt\n\n--alt\nContent-Type: text/plain; charset=utf-8\n\n"
            + Paragraphs(n, 25) + "--alt\nContent-Type: text/html; charset=utf-8\n\n<html><body><p>"
            + Paragraphs(n, 25).replace("\n", "</p><p>") + "</p></body></html>\n--alt--\n";
    case 7:
        return m + "Content-Type: text/html; charset=utf-8\n\n<html><body><p>" + Paragraphs(n, 25).replace("\n", "</p><p>")
            + "</p></body></html>\n";
    default:
        return m + "Content-Type: multipart/mixed; boundary=mix\n\n--mix\nContent-Type: text/plain; charset=utf-8\n\n"
            + Paragraphs(n, 10) + "--mix\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=\"figures.pdf\"\n"
              "Content-Transfer-Encoding: base64\n\n"
            + QByteArray(24000, 'x').toBase64() + "\n--mix--\n";
    }
}

// A Maildir of count messages in cur/; returns their paths.
std::vector<QString> MakeMaildir(const QString& path, int count)
{
    for (const char* sub : {"cur", "new", "tmp"})
        QDir().mkpath(path + u'/' + QLatin1String(sub));
    std::vector<QString> files;
    for (int n = 0; n < count; ++n) {
        const QString file = path + QStringLiteral("/cur/%1.M%2P1.bench:2,S").arg(1700000000 + n).arg(n);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(Message(n));
        files.push_back(file);
    }
    return files;
}

void ParseWithGMimeAlone(const std::vector<QString>& files)
{
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        GMimeStream* stream = g_mime_stream_fs_new(fd);
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
        if (message)
            g_object_unref(message);
        g_object_unref(parser);
        g_object_unref(stream);
    }
}

void ReadIntoRecords(MaildirClient& client, const std::vector<QString>& files)
{
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        const std::unique_ptr<MailItem> item = client.open({QString(), MaildirFolder::keyOf(name), file});
        if (item->message().subject.isEmpty()) {
            std::printf("unread subject in %s\n", qPrintable(file));
            g_unread = true;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;

    const std::vector<QString> files = MakeMaildir(dir.filePath(QStringLiteral("read")), ReadCount);
    MaildirClient reader(MailSettings {dir.filePath(QStringLiteral("read")), QStringLiteral("Sent")});
    reader.logon();
    ReadIntoRecords(reader, {files.front()});  // GMime and Qt started before timing
    Cost gmime, layer;
    for (int run = 0; run < Runs; ++run) {
        Best(gmime, [&] { ParseWithGMimeAlone(files); });
        Best(layer, [&] { ReadIntoRecords(reader, files); });
    }
    std::printf("read %d messages: processor time GMime alone %.0f ms, into records %.0f ms, ratio %.2f (target <= 1.50); "
                "wall clock %.0f ms, %.0f ms, ratio %.2f\n",
                ReadCount, gmime.cpu, layer.cpu, layer.cpu / gmime.cpu, gmime.wall, layer.wall, layer.wall / gmime.wall);

    const QString big = dir.filePath(QStringLiteral("big"));
    MakeMaildir(big, PickerCount);
    MakeMaildir(big + QStringLiteral("/.Sent"), PickerCount);
    double pickerBest = 1e300;
    int rowsRead = 0;
    for (int run = 0; run < Runs; ++run) {
        pickerBest = std::min(pickerBest, Ms([&] {
                                  MailPicker picker(MailSettings {big, QStringLiteral("Sent")});
                                  picker.show();
                                  picker.grab();
                                  rowsRead = qobject_cast<MessageListModel*>(
                                                 picker.findChild<QTableView*>(QStringLiteral("messages"))->model())
                                                 ->summariesRead();
                              }));
    }
    std::printf("picker over %d messages: first screen in %.0f ms (%d message headers read for it)\n", PickerCount, pickerBest, rowsRead);

    MaildirClient sender(MailSettings {big, QStringLiteral("Sent")});
    sender.logon();
    double lastSentBest = 1e300;
    for (int run = 0; run < Runs; ++run)
        lastSentBest = std::min(lastSentBest, Ms([&] { sender.lastSent(); }));
    std::printf("last sent of %d sent messages: %.0f ms\n", PickerCount, lastSentBest);
    return g_unread || rowsRead == 0 ? 1 : 0;
}
