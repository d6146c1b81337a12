// Support of the mail module's host tests.
#include "MailHostSupport.h"

#include "modules/mail/MailExports.h"
#include "modules/mail/MailSession.h"

#include "platform/dynload/ModuleExports.h"

#include "facade/CDynDatabase.h"

#include "core/CIniFile.h"


#include <gtest/gtest.h>

namespace zq::mailtest {
namespace {

// Sets up what the mail tests need around a module test host: the modules to load, the mail
// folder's settings, and rows written by SQL past the module's own code. The finders are looked up
// by name at each call; a failed lookup marks the test failed and gives null, which the callers
// turn into -1. Changes to accounts and options are followed by a refresh of the caches, while
// notes and files are inserted without one.
template <class Fn>
Fn* Export(const char* name)
{
    std::string error;
    Fn* fn = zq::dynload::FindFunction<Fn>(zq::mail::MailLibrary, name, &error);
    EXPECT_NE(fn, nullptr) << name << ": " << error;
    return fn;
}

std::u16string Utf16(const QString& text)
{
    return text.toStdU16String();
}

} // namespace

zq::test::ModuleHostOptions MailHost()
{
    zq::test::ModuleHostOptions o;
    // The order counts: the mail module comes last, and the entry test looks for it at the end of
    // the module list.
    o.modules = {QStringLiteral("zqMemo"), QStringLiteral("zqDocs"), QStringLiteral("zqAdmin"), QStringLiteral("zqMailLink")};
    o.edition = false;
    return o;
}

void UseMailFolder(zq::test::ModuleTestHost& host, const zq::mailclient::MailSettings& settings)
{
    CIniFile ini(host.GuiIni());
    const QString section = QString::fromUtf16(zq::mail::MailSettingsSection);
    ASSERT_TRUE(ini.WriteString(QString::fromUtf16(zq::mail::MailRootKey), settings.mailRoot, section));
    ASSERT_TRUE(ini.WriteString(QString::fromUtf16(zq::mail::SentFolderKey), settings.sentFolder, section));
}

int CallFindOldMessage(const QString& entryID, s_IDPair* out)
{
    auto* fn = Export<FindOldMessageFn>(zq::mail::FindOldMessageExport);
    // -1 cannot be mistaken for the answers 0 and 1 that the tests expect of the finders. The
    // UTF-16 copy is a temporary that lives until the call returns.
    return fn ? fn(Utf16(entryID).c_str(), out) : -1;
}

int CallResolveAddress(const QString& address, s_IDPair* out)
{
    auto* fn = Export<ResolveAddressFn>(zq::mail::ResolveAddressExport);
    return fn ? fn(Utf16(address).c_str(), out) : -1;
}

int CallResolveAttachment(std::uint32_t crc, std::int64_t size, s_IDPair* out)
{
    auto* fn = Export<ResolveAttachmentFn>(zq::mail::ResolveAttachmentExport);
    return fn ? fn(crc, size, out) : -1;
}

void AddAccount(zq::test::ModuleTestHost& host, std::int64_t rID, const std::string& name, const std::string& mailColumn,
                const std::string& mail)
{
    // The registration goes in before the account row that refers to it, as AccountInserts returns
    // them.
    for (const std::string& sql : AccountInserts(rID, name, mailColumn, mail))
        host.Execute(sql);
    UpdateCacheNow(host.Facade());
}

void AddNoteRow(zq::test::ModuleTestHost& host, std::int64_t id, const QString& entryID)
{
    QString quoted = entryID;
    quoted.replace(u'\'', QStringLiteral("''"));
    host.Execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT, PR_ENTRYID) VALUES (" + std::to_string(id) + ", "
                 + std::to_string(id + 1000) + ", 'imported', '" + quoted.toStdString() + "')");
}

void AddFileRow(zq::test::ModuleTestHost& host, std::int64_t id, const std::string& crc, std::int64_t size)
{
    // The CRC is written as text and the size as a number. No content is stored with the row, so
    // it serves for lookups by these two values.
    host.Execute("INSERT INTO JFILE3 (ID, REG_ID, NAME, \"SIZE\", CRC, COMPRESSED, DBSIZE) VALUES (" + std::to_string(id) + ", "
                 + std::to_string(id + 1000) + ", 'stored.bin', " + std::to_string(size) + ", '" + crc + "', 0, 0)");
}

void UseAccountForm(zq::test::ModuleTestHost& host)
{
    constexpr int standIn = 37991;
    // The host is handed the addresses of the view and its place, so both are static and outlive
    // this call.
    static s_DynView form = zq::dyn::ViewOfClass(standIn, u"Person", &MailAccountForm::staticMetaObject, DYNVIEW_RECORD);
    // 104 and 2 are the values AccountInserts writes as OID and OTYPE, which ties the form to the
    // accounts made here.
    static const s_DynViewPlace place {104, 2, standIn};
    host.Services()->AddView(&form);
    host.Services()->AddViewPlace(&place);
}

QStringList MailTempFolders(zq::test::ModuleTestHost& host)
{
    return MailTempFolders(host.Services());
}

void SetOption(zq::test::ModuleTestHost& host, const std::string& name, const std::string& value)
{
    // The value is pasted in, so a quote in it has to come doubled. An option without a row stays
    // missing, as UPDATE adds none.
    host.Execute("UPDATE AOPTION SET \"VALUE\" = '" + value + "' WHERE NAME = '" + name + "'");
    UpdateCacheNow(host.Facade());
}

} // namespace zq::mailtest
