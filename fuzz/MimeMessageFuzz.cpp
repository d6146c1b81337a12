// A message file of any bytes, as the mail import reads it: it is read into
// the record or refused with a MailError that names it; what is read has
// safe attachment names; every attachment is saved into a file of its own
// in the scratch folder, and the whole message saved is the file's bytes.
// HTML bodies go through Qt's reader, so the target runs a GUI application
// on the offscreen platform.
#include "FuzzCheck.h"

#include "platform/mailclient/AttachmentNames.h"
#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MimeMailItem.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QGuiApplication> g_app;
std::unique_ptr<QTemporaryDir> g_dir;

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = std::make_unique<QGuiApplication>(*argc, *argv);
    g_dir = std::make_unique<QTemporaryDir>();
    if (!g_dir->isValid())
        std::abort();
    std::atexit([] {
        g_dir.reset();
        g_app.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDir dir(g_dir->path());
    const QString path = dir.filePath(QStringLiteral("message.eml"));
    {
        QFile file(path);
        ZQ_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ZQ_FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    try {
        zq::mailclient::MimeMailItem item(path, QStringLiteral("'fuzz'"));
        const zq::mailclient::MailMessage& message = item.message();
        ZQ_FUZZ_CHECK(!message.entryId.isEmpty());
        ZQ_FUZZ_CHECK(!zq::mailclient::HoldsUnsafeNameCharacter(message.messageFileName));
        for (std::size_t i = 0; i < message.attachments.size(); ++i) {
            const QString name = message.attachments[i].fileName;
            ZQ_FUZZ_CHECK(!name.isEmpty() && name.size() <= 255);
            ZQ_FUZZ_CHECK(!zq::mailclient::HoldsUnsafeNameCharacter(name) && name != u"." && name != u"..");
            const QString saved = dir.filePath(QStringLiteral("attachment-%1").arg(i));
            try {
                item.saveAttachment(int(i), saved);
            } catch (const zq::mailclient::MailError& e) {
                ZQ_FUZZ_CHECK(!e.message().isEmpty());
                ZQ_FUZZ_CHECK(!QFile::exists(saved));  // a failed write leaves nothing
            }
            QFile::remove(saved);
        }
        const QString whole = dir.filePath(QStringLiteral("whole.eml"));
        item.saveMessage(whole);
        ZQ_FUZZ_CHECK(ReadFile(whole) == bytes);
        QFile::remove(whole);
    } catch (const zq::mailclient::MailError& e) {
        ZQ_FUZZ_CHECK(e.message().contains(QStringLiteral("'fuzz'")));
    }
    ZQ_FUZZ_CHECK(dir.entryList(QDir::Files | QDir::NoDotAndDotDot) == QStringList {QStringLiteral("message.eml")});
    return 0;
}
