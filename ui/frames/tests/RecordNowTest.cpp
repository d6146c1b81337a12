// The checks a writer asks before it adds to a record, and the host's
// commands on a record, on the module test host: a record whose read fails
// (the program's connection ended, what a lost connection is to it) is not
// said to be gone. Each check and command tells why it could not read the
// record and does nothing, and the record that is really gone is still said
// to be gone.
#include "RelViewsFixture.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "host/views/CRecordNotifier.h"
#include "platform/fbcreate/FbSession.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/ModuleTestHost.h"
#include "ui/DialogRunner.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "platform/qtlayer/WindowMessages.h"
#include "tests/support/WaitFor.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace zq::relviews;

namespace {

constexpr std::int64_t Acme = 73001, Gone = 73002, Member = 73003;

void Seed(zq::fb::FbSession& s)
{
    AddAccount(s, Acme, "Acme Ltd", KindCompany);
    AddAccount(s, Member, "Lee", KindPerson);
}

// One check, and what it said (a box shown, a text returned or thrown).
struct Check {
    const char* name;
    std::function<QString(CDynDatabase&, std::int64_t)> said;
    // What it says of a record that is gone (a part); null when a record
    // gone is nothing to it (it is no stored record then).
    const char* gone = "no longer exists";
    // What comes before the failure's words (a run's question).
    const char* before = "";
    // What it says of a record that could not be read when that is not
    // the failure's words.
    const char* notRead = nullptr;
};

QString ShownBy(zq::MessageAnswerer& answers, const std::function<void()>& check)
{
    answers.Clear();
    check();
    return answers.Count() == 1 ? answers.LastText() : QStringLiteral("(%1 boxes)").arg(answers.Count());
}

// What the frames' data (a record window's reload) reads of the record.
QString FrameDataRead(std::int64_t rID)
{
    s_Registration row;
    const RecordRead read = zq::frames::FrameData()->ReadRegistration(rID, row);
    switch (read.state) {
    case RecordNow::Unread:
        return read.failure;
    case RecordNow::Gone:
        return QStringLiteral("(gone)");
    default:
        return QStringLiteral("(there)");
    }
}

// A module's removal of a record from its parent (not reached: refused before).
void NoRemoval(const s_Registration*, const s_Registration*, void*) {}

// A window that hears record-change notices, as the program's windows do.
class NoticeListener : public QWidget, public zq::win::MsgTarget
{
public:
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM) override
    {
        if (msg == zq::win::WM_RECORD_CHANGED && wParam)
            heard << (reinterpret_cast<const s_RecordChange*>(wParam)->registration.OID == 0 ? QStringLiteral("gone")
                                                                                             : QStringLiteral("there"));
        return 0;
    }
    QStringList heard;
};

// What the windows hear of a change of the record another connection made
// (a notice of the journal, as the watchdog queues it).
QString HeardOf(s_DynServices* s, std::int64_t rID)
{
    NoticeListener listener;
    s->RegisterChangeWindow(&listener);
    zq::host::views::Notifier().Queue(rID);
    if (!zq::test::WaitFor([] { return zq::host::views::Notifier().PendingCount() == 0; }))
        return QStringLiteral("(the notice is still queued)");
    zq::test::HandlePending();
    return listener.heard.isEmpty() ? QStringLiteral("(nothing heard)")
                                    : QStringLiteral("heard %1").arg(listener.heard.join(QStringLiteral(", ")));
}

std::vector<Check> Checks(zq::test::ModuleTestHost& host)
{
    zq::MessageAnswerer& answers = host.Answers();
    s_DynServices* s = host.Services();
    const auto records = [] {
        ZqIDList list;
        list.Add(Member);
        return list;
    };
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
        {"the frames' data, as a record window reloads", [](CDynDatabase&, std::int64_t rID) { return FrameDataRead(rID); },
         "(gone)"},
        // Not read, the record may well be there: no window is told it is gone.
        {"a notice of its change", [s](CDynDatabase&, std::int64_t rID) { return HeardOf(s, rID); }, "heard gone", "",
         "(nothing heard)"},
        {"opening its window",
         [&, s](CDynDatabase&, std::int64_t rID) { return ShownBy(answers, [&] { s->OpenRecord(rID); }); },
         "Record does not exist"},
        {"its record info",
         [&, s](CDynDatabase&, std::int64_t rID) { return ShownBy(answers, [&] { s->ShowRecordInfo(rID, 0); }); }},
        {"its owner box",
         [&, s](CDynDatabase&, std::int64_t rID) {
             s_Registration row;
             row.ID = rID;
             return ShownBy(answers, [&] { s->SelectPermissions(&row); });
         },
         nullptr},
        {"records linked to it",
         [&, s](CDynDatabase&, std::int64_t rID) {
             ZqIDList list = records();
             return ShownBy(answers, [&] { s->RID_MoveRel(&list, 0, rID, MemberIndex, 0, 1, 0, 0); });
         },
         "no longer exists", "ERROR: "},
        {"records removed from it",
         [&, s](CDynDatabase&, std::int64_t rID) {
             ZqIDList list = records();
             return ShownBy(answers, [&] {
                 s->RID_DeleteRel(&list, rID, 0, 0, reinterpret_cast<void*>(&NoRemoval), nullptr);
             });
         },
         "no longer exists", "ERROR: "},
    };
}

class RecordChecksNow : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = MakeHost(Seed);
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
        // A dialog the checks should not reach is closed, and counted.
        zq::ui::SetDialogRunner([this](QDialog&) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        zq::ui::SetDialogRunner(nullptr);
        host.reset();
    }

    std::unique_ptr<zq::test::ModuleTestHost> host;
    int dialogs = 0;
};

} // namespace

TEST_F(RecordChecksNow, AReadThatFailsIsSaidAsSuchNotAsARecordGone)
{
    CDynDatabase& db = host->Facade();
    for (const Check& check : Checks(*host)) {
        if (!check.gone)
            continue;
        SCOPED_TRACE(check.name);
        const QString gone = check.said(db, Gone);
        EXPECT_TRUE(gone.contains(QString::fromLatin1(check.gone))) << gone.toStdString();
    }
    EXPECT_EQ(dialogs, 0);

    // The cache forgets the record (as when a notice of its change came):
    // every read of it goes to the database.
    db.m_tabRegistration.ForgetRow(Acme);
    host->EndConnection();
    const QString ended = zq::test::ConnectionEndedWords();
    for (const Check& check : Checks(*host)) {
        SCOPED_TRACE(check.name);
        const QString said = check.said(db, Acme);
        EXPECT_EQ(said.section(u'\n', 0, 0).toStdString(),
                  check.notRead ? std::string(check.notRead) : check.before + ended.toStdString());
        if (!check.notRead) {
            EXPECT_EQ(said.count(ended), 1) << "said more than once: " << said.toStdString();
        }
    }
    EXPECT_EQ(dialogs, 0) << "a dialog opened on a record that could not be read";
}
