// The module entry on the module test host, loaded as the program loads it
// (after the edition): the four functions, the twelve placements in order,
// the process, query answers that never touch the mail folder, and the
// table objects found in phase 3.
#include "MailHostSupport.h"

#include "host/HostContext.h"

#include "platform/mailclient/FakeMailClient.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace zq::mailtest;
using zq::host::Reg;
using zq::mailclient::FakeMailStore;
using zq::mailclient::ScopedMailClientFactory;

// Starts the mail module on a test host over a fake mail client and compares what the host's
// registry holds afterwards with the expected functions, places and process. Placements are read
// back in registry order, reduced to the entries made for exactly the view asked for, and where
// other modules may have added entries before, just the tail is compared. The other tests send
// queries to the functions and the process, and call the exported finders for values that are not
// stored.
std::vector<int> PlacedFunctions(int parentID, int place, int viewID)
{
    std::vector<s_DynFunctionPlace> places;
    Reg().functions.GetPlaces(parentID, place, viewID, places);
    std::vector<int> ids;
    for (const s_DynFunctionPlace& p : places) {
        if (p.viewID == viewID)
            ids.push_back(p.functionID);
    }
    return ids;
}

// The last count entries: the mail module registers after the others.
std::vector<int> Last(const std::vector<int>& ids, std::size_t count)
{
    // With fewer than count entries the whole list comes back, since min keeps the start iterator
    // inside the vector.
    return std::vector<int>(ids.end() - std::ptrdiff_t(std::min(count, ids.size())), ids.end());
}

class MailEntry : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(host.Start()) << host.Error().toStdString(); }

    // The order of the three members matters: the factory needs the store, and the host is built
    // after the fake is in place and destroyed before it is taken away.
    std::shared_ptr<FakeMailStore> store = std::make_shared<FakeMailStore>();
    ScopedMailClientFactory fake {store->factory()};
    zq::test::ModuleTestHost host {MailHost()};
};

TEST_F(MailEntry, RegistersItsFunctionsPlacesAndProcess)
{
    // MailHost names the mail module last, so its entry is the last of the modules.
    const int mail = Reg().modules.GetSize() - 1;
    EXPECT_EQ(Reg().modules.GetAt(mail).name, QStringLiteral("Mail folder"));

    struct Function
    {
        int id;
        int flags;
        const char16_t* name;
        int image;
        bool callback;
    };
    const Function functions[] = {
        {35501, 0x30, u"Import selection", 55, true},
        {35505, 0x30, u"Sync. with database", 55, true},
        {35502, 0x30, u"Import last sent message", 55, true},
        {35503, 0x28, u"&Mail folder", -1, false},  // the host asks a submenu for its state
    };
    // The position of the first function is the base for the rest: 35502, third in the table, has
    // to sit at first + 2.
    const int first = Reg().functions.Find(35501);
    ASSERT_GE(first, 0);
    for (int i = 0; i < 4; ++i) {
        const Function& f = functions[i];
        SCOPED_TRACE(f.id);
        ASSERT_EQ(Reg().functions.Find(f.id), first + i) << "registered in this order";
        const s_DynFunction& got = Reg().functions.GetAt(first + i);
        EXPECT_EQ(got.flags, f.flags);
        // Both names are raw UTF-16 pointers; comparing them directly would compare addresses, not
        // text.
        EXPECT_EQ(QString::fromUtf16(got.name), QString::fromUtf16(f.name));
        EXPECT_EQ(got.image, f.image);
        EXPECT_EQ(got.callback != nullptr, f.callback);
    }

    EXPECT_EQ(PlacedFunctions(39504, DYNPLACE_MENU, 0), std::vector<int>({35503}));
    EXPECT_EQ(PlacedFunctions(35503, DYNPLACE_MENU, 0), std::vector<int>({35501, 35502, 35505}));
    for (int view : {37501, 37516}) {
        SCOPED_TRACE(view);
        const std::vector<int> placed = PlacedFunctions(0, DYNPLACE_POPUP, view);
        EXPECT_EQ(Last(placed, 4), std::vector<int>({DYNFUNCID_SEPARATOR, 35503, 35501, 35502})) << "the imports after a separator";
        EXPECT_EQ(std::count(placed.begin(), placed.end(), 35505), 0) << "the sync in the main menu only";
    }
    // 3550 is the common beginning of the module's function IDs 35501 to 35505, so one text stands
    // for them all.
    for (const char* missing : {"Function with ID 3550", "Function with ID 39504", "View with ID 37501", "View with ID 37516"})
        EXPECT_FALSE(host.Logged(QString::fromLatin1(missing))) << missing;

    CZQProcess* process = Reg().processes.Get(35504);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->name, QStringLiteral("Mail folder - import selection"));
    EXPECT_EQ(process->GetDataSize(), 0);
    // The process has no data of its own, so Configure has to answer 1 and leave a foreign buffer
    // alone: the size stays 4 and the first byte 1.
    unsigned char data[4] = {1, 2, 3, 4};
    int size = 4;
    EXPECT_EQ(process->Configure(data, &size), 1);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(data[0], 1);
}

TEST_F(MailEntry, QueriesAnswerEnabledWithoutTouchingTheMailFolder)
{
    // The fake client is set to not running, and the checks at the end look for traces of it: a
    // recorded call or settings handed to the factory would mean that a query had gone to the mail
    // folder.
    store->running = false;
    for (int id : {35501, 35502, 35505}) {
        SCOPED_TRACE(id);
        for (int place : {DYNPLACE_MENU, DYNPLACE_POPUP}) {
            s_DynFunctionParam param {0, DYNMODE_QUERY, place, 0, nullptr, id};
            EXPECT_TRUE(Reg().functions.Execute(id, &param));
            EXPECT_EQ(param.result, 1);
        }
    }
    s_DynFunctionParam param {0, DYNMODE_QUERY, DYNPLACE_MENU, 0, nullptr, 35504};
    Reg().processes.Get(35504)->Run(&param, nullptr, 0);
    EXPECT_EQ(param.result, 1);
    EXPECT_TRUE(store->calls.isEmpty()) << store->calls.join(u',').toStdString();
    EXPECT_TRUE(store->settingsSeen.empty()) << "no client was even made";
    EXPECT_EQ(host.Answers().Count(), 0);
}

TEST_F(MailEntry, PhaseThreeFindsTheTablesTheFindersUse)
{
    s_IDPair out;
    // An answer of 1 with a zero ID means that the search ran and found nothing; a missing export
    // would give -1 instead.
    EXPECT_EQ(CallFindOldMessage(QStringLiteral("none@example.com"), &out), 1);
    EXPECT_EQ(CallResolveAddress(QStringLiteral("none@example.com"), &out), 1);
    EXPECT_EQ(CallResolveAttachment(1, 1, &out), 1);
    EXPECT_EQ(out.first, 0);
    EXPECT_FALSE(host.Logged(QStringLiteral("Database table with ID 10")));
}

} // namespace
