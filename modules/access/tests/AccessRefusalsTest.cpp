// Every write of the access administration module, tried by the database
// administrator (the write is made) and by another user (refused with the
// reason, nothing written): the group, database and option lists (cells,
// New, Delete), the user list's Delete and the user form's save; and a
// group marked deleted or gone, which nobody renames.
#include "AccessTestSupport.h"

#include "tests/support/RecordRefusals.h"
#include "tests/support/RecordWindows.h"

#include "facade/CDynDatabase.h"
#include "host/views/CDynViewWindows.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zq::accesstest;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// Tries writes through the module's real windows and compares what reached the database with the
// messages shown. The first test walks a table of paths, once as administrator and once as another
// user: each path first opens its window, then hands back the action that writes, so that only the
// action is measured. The second test renames groups as the administrator while their records are
// writable, deleted or missing. Both take a WriteMark just before the write and read it just
// after.
constexpr int GroupList = 43501, DatabaseList = 43502, OptionList = 43503;
// Keys of the seeded rows: a group, a user, an ABASE row and an option. The second test numbers
// its own groups between Sales and Clara.
constexpr std::int64_t Sales = 953001, Clara = 953101, Remote = 953201, Seeded = 953301;
constexpr int GroupName = 2, DatabaseName = 1, OptionValue = 2;
constexpr int UserNote = 10002;
const QString AdminOnly = QStringLiteral("Only the database administrator may change");

// Seeds one row for every kind of record the paths change or delete. The connection is set up
// alike for both roles; only the DBADMIN option decides whether the session counts as
// administrator.
ModuleHostOptions Options(bool administrator)
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqGuard")};
    // Captured by value, because the host runs the seed after this function has returned.
    o.seed = [administrator](zq::fb::FbSession& s) {
        SeedGroup(s, Sales, "Sales");
        SeedUser(s, Clara, "Clara", ThisDatabase, 16);
        s.execute("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB, NOTE) VALUES (" + std::to_string(Remote)
                  + ", 'Remote office', 7, 0, 3, 'far')");
        s.execute("INSERT INTO AOPTION (ID, NAME, \"VALUE\", NOTE) VALUES (" + std::to_string(Seeded)
                  + ", 'ZQT_SEEDED', '1', 'a test option')");
        // Names somebody else as administrator, so IsDBAdmin turns false for the session's user.
        if (!administrator)
            s.execute("UPDATE AOPTION SET \"VALUE\" = 'SOMEBODY_ELSE' WHERE NAME = 'DBADMIN'");
    };
    return o;
}

// One way to write. An empty function from prepare means that the window, row or field was not
// found; the test reports that as a failure instead of taking the absence of a write for a
// refusal.
struct AdminPath {
    const char* name;
    // Opens what the user works in; the action that writes.
    std::function<std::function<void()>(ModuleTestHost&)> prepare;
    // What another user is shown (by default the module's own text).
    QString refusal = AdminOnly;
};

// A user's record is the administrator's (outside user space): the record
// form refuses its save before the module is asked.
const QString FormRefusal = QStringLiteral("You may not change this record. The changes are not saved.");

// The paths of one round share a host and its rows, so their order counts: each seeded row is
// renamed, changed or saved before the path that deletes it.
TEST(AccessRefusals, EveryWriteIsTheAdministratorsAlone)
{
    // Shared by the list paths, whose actions refer to it after prepare has returned; it therefore
    // has to live outside the table.
    AdminListWindow list;
    // Makes the row of that key current, as Delete takes no key of its own; false when the key is
    // not listed.
    const auto row = [&](std::int64_t key) {
        list.grid->SetCurRow(list.Row(key));
        return list.Row(key) >= 0;
    };
    const std::vector<AdminPath> paths = {
        {"rename a group",
         [&](ModuleTestHost& host) -> std::function<void()> {
             if (!list.Open(host, GroupList))
                 return {};
             return [&] { list.Type(Sales, GroupName, QStringLiteral("Buyers")); };
         }},
        {"new group",
         [&](ModuleTestHost& host) -> std::function<void()> {
             if (!list.Open(host, GroupList))
                 return {};
             return [&] { list.Command(zq::frames::CmdNew); };
         }},
        {"delete a group",
         [&](ModuleTestHost& host) -> std::function<void()> {
             if (!list.Open(host, GroupList) || !row(Sales))
                 return {};
             return [&] { list.Command(zq::frames::CmdDelete); };
         }},
        {"rename a database",
         [&](ModuleTestHost& host) -> std::function<void()> {
             if (!list.Open(host, DatabaseList))
                 return {};
             return [&] { list.Type(Remote, DatabaseName, QStringLiteral("Far office")); };
         }},
        {"delete a database",
         [&](ModuleTestHost& host) -> std::function<void()> {
             if (!list.Open(host, DatabaseList) || !row(Remote))
                 return {};
             return [&] { list.Command(zq::frames::CmdDelete); };
         }},
        {"change an option",
         [&](ModuleTestHost& host) -> std::function<void()> {
             if (!list.Open(host, OptionList))
                 return {};
             return [&] { list.Type(Seeded, OptionValue, QStringLiteral("2")); };
         }},
        {"new option",
         [&](ModuleTestHost& host) -> std::function<void()> {
             if (!list.Open(host, OptionList))
                 return {};
             return [&] {
                 // Arranged before the command, because a modal dialog would hold up Command until
                 // it is closed.
                 zq::test::whenModal([](QDialog* dialog) {
                     zq::test::typeInto(zq::win::dlgItem(dialog, 1427), QStringLiteral("ZQT_NEW"));
                     zq::test::pressOk(dialog);
                 });
                 list.Command(zq::frames::CmdNew);
             };
         }},
        {"delete an option",
         [&](ModuleTestHost& host) -> std::function<void()> {
             if (!list.Open(host, OptionList) || !row(Seeded))
                 return {};
             return [&] { list.Command(zq::frames::CmdDelete); };
         }},
        {"save the user form",
         [&](ModuleTestHost& host) -> std::function<void()> {
             auto* window = host.OpenRecord(SeededRID(Clara));
             CRecordFormView* form = nullptr;
             // Without a window the loop runs over an empty list, so form stays null and the path
             // counts as not prepared.
             for (CFrameView* v : window ? zq::frames::ViewsIn(window) : QList<CFrameView*>())
                 if (auto* f = qobject_cast<CRecordFormView*>(v))
                     form = f;
             auto* note = form ? qobject_cast<QPlainTextEdit*>(zq::win::dlgItem(form, UserNote)) : nullptr;
             if (!note)
                 return {};
             // The pointers are copied: form and note are locals of prepare and gone when the
             // action runs.
             return [form, note] {
                 note->setPlainText(QStringLiteral("a changed note"));
                 form->SetModified(1, true, false);
                 form->onCommand(zq::frames::CmdSave);
             };
         },
         FormRefusal},
        {"delete a user",
         [&](ModuleTestHost& host) -> std::function<void()> {
             UserListWindow users;
             if (!users.Open(host) || users.Row(Clara) < 0)
                 return {};
             users.grid->SetCurRow(users.Row(Clara));
             // The action takes its own copy of users, which ends with prepare; mutable lets
             // Command work on that copy.
             return [users]() mutable { users.Command(zq::frames::CmdDelete); };
         }},
    };
    // Each role gets a fresh host, since the administrator's round uses up the seeded rows the
    // other round needs.
    for (const bool administrator : {true, false}) {
        ModuleTestHost host(Options(administrator));
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // Checks that the seed really gave the role; otherwise the expectations below would be
        // tested against the wrong user.
        ASSERT_EQ(host.Facade().IsDBAdmin(), administrator);
        zq::test::RecordDialogAnswers dialogs;
        for (const AdminPath& path : paths) {
            SCOPED_TRACE(std::string(path.name) + (administrator ? ", the administrator" : ", another user"));
            const std::function<void()> act = path.prepare(host);
            if (!act) {
                ADD_FAILURE() << "not prepared";
                continue;
            }
            // Messages and writes are counted from here, after prepare, so opening a window cannot
            // pass for the action's result.
            host.Answers().Clear();
            const zq::test::WriteMark mark(host);
            act();
            const std::string written = mark.WrittenSince();
            QStringList shown;
            for (const zq::RecordedMessage& m : host.Answers().Messages())
                shown.append(m.text);
            // The administrator must have written something and seen neither refusal; the other
            // user must have written nothing and seen the refusal of this path. Checking both
            // sides keeps an action that does nothing at all from passing.
            if (administrator) {
                EXPECT_NE(written, "") << shown.join(u'|').toStdString();
                EXPECT_FALSE(shown.join(u'|').contains(AdminOnly));
                EXPECT_FALSE(shown.join(u'|').contains(FormRefusal));
            } else {
                EXPECT_EQ(written, "");
                EXPECT_TRUE(shown.join(u'|').contains(path.refusal)) << shown.join(u'|').toStdString();
            }
            host.Answers().SetAnswer(IDNO);  // edits a refusal kept are dropped
            zq::host::views::ViewWindows().CloseAllRecords();
            // IDNO was meant for closing the records alone; the next path runs with IDOK.
            host.Answers().SetAnswer(IDOK);
            // Null after the paths that open a record or the user list instead of one of the
            // administration lists.
            if (list.window)
                list.window->close();
            // Forgets the closed window and its grid before pending events are handled, so the
            // next path starts without old pointers.
            list = AdminListWindow {};
            zq::test::HandlePending();
        }
    }
}

// A group marked deleted, or removed by another client while listed, is
// renamed by no one, the administrator included.
TEST(AccessRefusals, AGroupMarkedDeletedOrGoneIsNotRenamed)
{
    // Run as administrator, so a refusal can only come from the state of the record.
    ModuleTestHost host(Options(true));
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    const struct {
        zq::test::RecordCase state;
        const char* shown;
    } cases[] = {
        {zq::test::RecordCase::Writable, nullptr},
        {zq::test::RecordCase::Deleted, "Record is marked deleted"},
        {zq::test::RecordCase::Missing, "This record no longer exists !"},
    };
    // Counted up before use: the three groups get 953012, 953013 and 953014, and registrations
    // 5000000 above them.
    std::int64_t next = Sales + 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(zq::test::RecordCaseName(c.state));
        const std::int64_t group = ++next;
        // RDB$DATABASE holds exactly one row, so the SELECT yields one registration. It is
        // inserted ahead of the group that refers to it.
        host.Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") SELECT "
                     + std::to_string(group + 5000000) + ", '" + std::to_string(1000000000 + group) + "', 'AGROUP', "
                     + ThisDatabase + ", 1, 111, 1, 0 FROM RDB$DATABASE");
        host.Execute("INSERT INTO AGROUP (ID, REG_ID, NAME) VALUES (" + std::to_string(group) + ", "
                     + std::to_string(group + 5000000) + ", 'Group')");
        // The rows were inserted past the facade, whose cache has to take them in before the list
        // opens.
        UpdateCacheNow(host.Facade());
        AdminListWindow groups;
        ASSERT_TRUE(groups.Open(host, GroupList));
        ASSERT_GE(groups.Row(group), 0);
        // Changed only now, with the group already listed, so the rename meets a record that
        // changed under the open list. It also comes before the mark, which keeps this change out
        // of the count.
        zq::test::MakeRecordCase(host, group + 5000000, c.state);
        host.Answers().Clear();
        const zq::test::WriteMark mark(host);
        groups.Type(group, GroupName, QStringLiteral("Renamed"));
        if (c.shown) {
            EXPECT_EQ(mark.WrittenSince(), "");
            EXPECT_EQ(host.Answers().LastText(), QString::fromLatin1(c.shown));
        } else {
            EXPECT_NE(mark.WrittenSince().find("AGROUP +1"), std::string::npos) << mark.WrittenSince();
        }
        groups.window->close();
    }
}

} // namespace
