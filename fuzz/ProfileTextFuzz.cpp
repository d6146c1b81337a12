// The profile text and the profile file: any text parses; what is parsed is
// written and read back unchanged; the connection string built from it names
// exactly the profile's values to the driver (a value cannot add a key); any
// bytes as a profile file are looked up without harm.
#include "FuzzCheck.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "host/app/Profile.h"
#include "platform/odbc/ConnectionString.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<zq::MessageAnswerer> g_answers;
std::unique_ptr<QTemporaryDir> g_dir;

// The flags are written as 0 or 1, whatever number they were read as.
s_Profile Normalised(s_Profile p)
{
    p.autostart = p.autostart ? 1 : 0;
    p.exchCrypted = p.exchCrypted ? 1 : 0;
    return p;
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

void CheckConnectString(const s_Profile& parsed)
{
    s_Profile p = parsed;
    p.other.clear();  // DBOTHER is appended as it stands, on purpose
    if (p.dbType != 1 && p.dbType != 3)
        p.dbType = 3;
    for (const QString* value : {&p.sid, &p.driver, &p.file, &p.user, &p.dbPassword})
        if (value->contains(QChar(0)))
            return;  // no C string carries a zero
    const zq::odbc::ConnectionString cs(Utf8(p.BuildConnectString()));
    ZQ_FUZZ_CHECK(cs.value("UID") == Utf8(p.user));
    ZQ_FUZZ_CHECK(cs.value("PWD") == Utf8(p.dbPassword));
    if (!p.sid.isEmpty()) {
        ZQ_FUZZ_CHECK(cs.value("DSN") == Utf8(p.sid));
        ZQ_FUZZ_CHECK(!cs.has("DRIVER"));
    } else {
        ZQ_FUZZ_CHECK(cs.value("DRIVER") == Utf8(p.driver));
        ZQ_FUZZ_CHECK(cs.value(p.dbType == 3 ? "DBNAME" : "DBF") == Utf8(p.file));
        ZQ_FUZZ_CHECK(!cs.has("DSN"));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zq::RootLog().SetOutput(nullptr, nullptr, 16);
    g_answers = std::make_unique<zq::MessageAnswerer>(IDOK);
    g_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zqfuzz-profile-XXXXXX"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);

    s_Profile parsed;
    zq::profile::ParseText(text, parsed);
    const QString written = zq::profile::BuildText(parsed);
    // Texts beyond the cipher's room are cut when read: only those that fit come back.
    if (written.size() <= zq::profile::MaxCipherText) {
        s_Profile back;
        zq::profile::ParseText(written, back);
        ZQ_FUZZ_CHECK(back == Normalised(parsed));
    }
    CheckConnectString(parsed);

    // The same bytes as a profile file.
    const QString file = g_dir->filePath(QStringLiteral("zqProfile.ini"));
    {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    // Decrypting is the crunch target's: here only what the file holds is looked up.
    for (const QString& name : zq::profile::ListNames(file))
        (void)zq::profile::Exists(file, name);
    (void)zq::profile::LastUsed(file);
    g_answers->Clear();
    return 0;
}
