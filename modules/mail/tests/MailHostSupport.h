// What the mail module's host tests share: the module on the module test
// host in the program's load order, the mail folder's settings in the
// layout file, the module's exports, and accounts, notes and documents
// written straight into the scratch database.
#pragma once

#include "MailDialogSupport.h"

#include "tests/support/ModuleTestHost.h"

#include "platform/mailclient/MailSettings.h"

#include "ui/frames/CRecordFormView.h"

#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace zq::mailtest {

// zqMemo, zqDocs, zqAdmin, then zqMailLink (it places its submenu under the
// edition's "&Import/Export") on an embedded scratch database.
zq::test::ModuleHostOptions MailHost();

// Points the module at the mail folder (the layout file's settings).
void UseMailFolder(zq::test::ModuleTestHost& host, const zq::mailclient::MailSettings& settings);

// The module's exports, through the host's table of loaded libraries.
int CallFindOldMessage(const QString& entryID, s_IDPair* out);
int CallResolveAddress(const QString& address, s_IDPair* out);
int CallResolveAttachment(std::uint32_t crc, std::int64_t size, s_IDPair* out);

// A person account with registration rID and ACCOUNT ID rID + 500000; the
// caches are refreshed.
void AddAccount(zq::test::ModuleTestHost& host, std::int64_t rID, const std::string& name, const std::string& mailColumn,
                const std::string& mail);
// A NOTE row holding the entry ID (ID given, REG_ID = ID + 1000).
void AddNoteRow(zq::test::ModuleTestHost& host, std::int64_t id, const QString& entryID);
// A JFILE3 row with the CRC text and size (ID given, REG_ID = ID + 1000).
void AddFileRow(zq::test::ModuleTestHost& host, std::int64_t id, const std::string& crc, std::int64_t size);
void SetOption(zq::test::ModuleTestHost& host, const std::string& name, const std::string& value);

// The account forms belong to the accounts module: the accounts' record
// windows get this stand-in upper form here (view 37991).
class MailAccountForm : public CRecordFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit MailAccountForm(QWidget* parent = nullptr) : CRecordFormView(parent) {}
    void Save() override {}
};
void UseAccountForm(zq::test::ModuleTestHost& host);

// The private mail folders in the host's temporary folder.
QStringList MailTempFolders(zq::test::ModuleTestHost& host);

} // namespace zq::mailtest
