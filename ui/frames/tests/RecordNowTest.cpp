// The checks a writer asks before it adds to a record, on the module test
// host: a record whose read fails (the program's connection ended, what a
// lost connection is to it) is not said to be gone. Each check tells why it
// could not read the record, and the record that is really gone is still
// said to be gone.
#include "RelViewsFixture.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/ConnectionEnded.h"
#include "facade/CDynDatabase.h"
#include "platform/fbcreate/FbSession.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/ModuleTestHost.h"
#include "ui/frames/MayChangeRecordNow.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zq::relviews;

namespace {

constexpr std::int64_t Acme = 73001, Gone = 73002;

void Seed(zq::fb::FbSession& s) { AddAccount(s, Acme, "Acme Ltd", KindCompany); }

// One check, and what it said (a box shown, a text returned or thrown).
struct Check {
    const char* name;
    std::function<QString(CDynDatabase&, std::int64_t)> said;
};

QString ShownBy(zq::MessageAnswerer& answers, const std::function<void()>& check)
{
    answers.Clear();
    check();
    return answers.Count() == 1 ? answers.LastText() : QStringLiteral("(%1 boxes)").arg(answers.Count());
}

std::vector<Check> Checks(zq::MessageAnswerer& answers)
{
    return {
        {"MayChangeRecordNow",
         [&](CDynDatabase& db, std::int64_t rID) { return ShownBy(answers, [&] { MayChangeRecordNow(db, rID); }); }},
        {"MayFileNewRecordUnder",
         [&](CDynDatabase& db, std::int64_t rID) { return ShownBy(answers, [&] { MayFileNewRecordUnder(db, rID); }); }},
        {"MayChangeOwnerNow",
         [&](CDynDatabase& db, std::int64_t rID) { return ShownBy(answers, [&] { MayChangeOwnerNow(db, rID); }); }},
        {"RecordRefusalNow", [](CDynDatabase& db, std::int64_t rID) { return RecordRefusalNow(db, rID); }},
        {"RequireRecordChangeNow",
         [](CDynDatabase& db, std::int64_t rID) {
             s_Registration record;
             record.ID = rID;
             record.REG_ID = RidOf(rID);
             try {
                 RequireRecordChangeNow(db, record);
             } catch (const CDBException& e) {
                 return e.m_strError;
             }
             return QStringLiteral("(not refused)");
         }},
    };
}

class RecordChecksNow : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = MakeHost(Seed);
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
    }
    void TearDown() override { host.reset(); }

    std::unique_ptr<zq::test::ModuleTestHost> host;
};

} // namespace

TEST_F(RecordChecksNow, AReadThatFailsIsSaidAsSuchNotAsARecordGone)
{
    CDynDatabase& db = host->Facade();
    for (const Check& check : Checks(host->Answers())) {
        SCOPED_TRACE(check.name);
        const QString gone = check.said(db, Gone);
        EXPECT_TRUE(gone.contains(QStringLiteral("no longer exists"))) << gone.toStdString();
    }

    const std::int64_t mine = db.m_database.SQL(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"), true);
    host->Scratch().attach().execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + std::to_string(mine));
    const QString ended = zq::db::ConnectionEndedText(QStringLiteral("08S01"), QStringLiteral("connection shutdown"));
    for (const Check& check : Checks(host->Answers())) {
        SCOPED_TRACE(check.name);
        const QString said = check.said(db, Acme);
        EXPECT_EQ(said.section(u'\n', 0, 0).toStdString(), ended.toStdString());
    }
}
