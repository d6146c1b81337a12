// Every write of the mail import on a record the user may not change: an
// imported mail filed under the record the import started from (the import
// dialog's store and the first-generation store), which New > Mail's rule
// allows on a record locked or a colleague's, and a stored mail updated by
// its import again, each tried on a record that is writable, in the user's
// group, locked, another user's, another group's, marked deleted or gone
// (tests/support/RefusalTable.h). The stores of the test's copy of the
// logic library run on the host's services, as the loaded module's do; the
// first generation's refusal is shown as its callers show it.
#include "MailHostSupport.h"

#include "tests/support/RecordRefusals.h"
#include "tests/support/RefusalTable.h"

#include "modules/mail/FirstGenStore.h"
#include "modules/mail/MailMatches.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailStore.h"

#include "moduletables/CDAOTabNote.h"

#include "core/AppMessageBox.h"
#include "core/CException.h"
#include "facade/CDynDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace zq::mailtest;
using zq::test::RefusalTexts;
using zq::test::WriteAttempt;
using zq::test::WritePath;

constexpr std::int64_t English = 1021;

// The new note is filed under the record as New > Mail files one
// (zq::test::NewLinkedRefusals): the link is the user's own note's, so a
// record locked or a colleague's takes it; one marked deleted or gone is
// refused in the import's words, and "Nothing of this message was stored."
constexpr RefusalTexts Filing {nullptr, nullptr, "The record the import started from is marked deleted.",
                               "The record the import started from no longer exists."};
// A stored note the import finds again is updated: its own rights decide. A
// note removed meanwhile is not found, and the message is stored anew.
constexpr RefusalTexts Update {"The record is locked. The stored message is not updated.",
                               "You may not change this record. The stored message is not updated.",
                               "The record is marked deleted. The stored message is not updated.", nullptr};

class MailRefusals : public ::testing::Test
{
protected:
    MailRefusals() : host(Options()) {}
    static zq::test::ModuleHostOptions Options()
    {
        zq::test::ModuleHostOptions o = MailHost();
        o.seed = zq::test::SeedStranger;
        return o;
    }
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // The test's copy of the module state, on the host's services.
        zq::mail::State() = {};
        zq::mail::State().services = host.Services();
        zq::mail::State().facade = &host.Facade();
        zq::mail::ModuleLog().SetOutput(host.Services()->GetLog(), nullptr, CAppLog::DefaultCapacity);
        zq::mail::Connected();
    }
    void TearDown() override { zq::mail::Unloading(); }

    // Whether the note of the entry ID was stored, filed under the record (10301).
    std::function<bool(const std::string&)> FiledUnder(std::int64_t parent, const QString& entryID)
    {
        return [this, parent, entryID](const std::string&) {
            return host.Scratch().attach().queryValue(
                       "SELECT COUNT(*) FROM OBJECT_RELATION2 l JOIN NOTE n ON n.REG_ID = l.REG_ID WHERE "
                       "l.REL_INDEX = 10301 AND l.LINK_REG_ID = " + std::to_string(parent) + " AND n.PR_ENTRYID = '"
                       + entryID.toStdString() + "'")
                == "1";
        };
    }
    std::int64_t NewAccount()
    {
        const std::int64_t rID = ++next;
        AddAccount(host, rID, "Account " + std::to_string(rID), "CONTACT_MAIL", "a" + std::to_string(rID) + "@example.com");
        return rID;
    }
    zq::mail::s_MailMessage Message(std::int64_t parent)
    {
        zq::mail::s_MailMessage m;
        m.subject = QStringLiteral("Filed mail");
        m.body = QStringLiteral("A message filed under a record.");
        m.date = CTimestamp(2026, 3, 14, 9, 30, 0);
        m.entryID = QStringLiteral("inbox/cur/%1.M1P1.host:2,S").arg(++next);
        m.parent = parent;
        return m;
    }
    zq::mail::s_EMailInfo Info(std::int64_t parent, const QString& entryID, const QString& body = QStringLiteral("body"))
    {
        zq::mail::s_EMailInfo info;
        info.senderName = QStringLiteral("Anna Sender");
        info.subject = QStringLiteral("First generation");
        info.body = body;
        info.date = CTimestamp(2026, 3, 14, 10, 0, 0);
        info.entryID = entryID;
        info.append = 0;
        info.language = English;
        info.parent = parent;
        return info;
    }
    // As the first generation's callers do: a refusal is shown.
    void StoreFirstGen(zq::mail::s_EMailInfo info)
    {
        zq::mail::FirstGenStoreOptions options;
        options.ask = [](const QString&) { return true; };
        try {
            zq::mail::StoreFirstGenMessage(info, options);
        } catch (const CException& e) {
            AppMessageBox(e.GetMessage(), MB_OK);
        }
    }

    zq::test::ModuleTestHost host;
    std::int64_t next = 7950000;
};

TEST_F(MailRefusals, EveryWriteRefusesARecordTheUserMayNotChange)
{
    const std::vector<WritePath> paths = {
        {"file an imported mail under a record", Filing,
         [&] {
             const std::int64_t parent = NewAccount();
             const zq::mail::s_MailMessage m = Message(parent);
             return WriteAttempt {parent,
                                  [m] {
                                      zq::mail::MailAddressMatches addresses;
                                      std::vector<zq::mail::s_MailFileMatch> files;
                                      zq::mail::BuildMatches(m, addresses, files);
                                      zq::mail::StoreMailMessage(m, addresses, files, English);
                                  },
                                  FiledUnder(parent, m.entryID)};
         }},
        {"file a first-generation mail under a record", Filing,
         [&] {
             const std::int64_t parent = NewAccount();
             const QString entry = QStringLiteral("first-%1@example").arg(++next);
             return WriteAttempt {parent, [this, parent, entry] { StoreFirstGen(Info(parent, entry)); },
                                  FiledUnder(parent, entry)};
         }},
        {"update a stored first-generation mail", Update,
         [&] {
             const QString entry = QStringLiteral("again-%1@example").arg(++next);
             StoreFirstGen(Info(0, entry));
             const std::int64_t note = host.Database().SQL(
                 QStringLiteral("SELECT REG_ID FROM NOTE WHERE PR_ENTRYID = '%1'").arg(entry), true);
             UpdateCacheNow(host.Facade());
             // Imported again with a changed body: the stored note takes it.
             return WriteAttempt {note, [this, entry] { StoreFirstGen(Info(0, entry, QStringLiteral("changed"))); }};
         }},
    };
    zq::test::RunRefusalTable(host, paths);
}

} // namespace
