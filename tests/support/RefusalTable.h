// The refusal table of a module: every write the module makes for the user,
// tried on a record in each case of RecordRefusals.h. A refused case must show
// its text and write nothing (no row, no registration, no link: the journal
// counts nothing); the two writable cases must make the change (a form's
// question about another client's change is answered by saving over it).
//
//   const std::vector<zq::test::WritePath> paths = {
//       {"remove a note from its record", {"locked", "You may not change", "marked deleted", "no longer exists"},
//        [&] { ...make the records, open the window...; return zq::test::WriteAttempt {note.REG_ID, [&] {...}}; }},
//   };
//   zq::test::RunRefusalTable(host, paths);
//
// The refusal texts the host's record windows share, and the writes every
// record form has (save, owner box), are here; a module's test keeps only its
// own paths.
#pragma once

#include "tests/support/ModuleTestHost.h"
#include "tests/support/RecordRefusals.h"
#include "tests/support/RecordWindows.h"

#include <gtest/gtest.h>

#include <QStringList>

class CExtGrid;
class CRecordFormView;
class QWidget;

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zq::test {

// What the user is shown per refused case (a part of the message); null
// when the path allows the case (the lock keeps data, not the owner, from
// changes); "" when the case disables the command (refused, nothing said).
struct RefusalTexts {
    const char* locked = nullptr;
    const char* otherOwner = nullptr;  // another user's, another group's
    const char* deleted = nullptr;
    const char* missing = nullptr;
    // Set for a path on records outside user space (code lists, languages,
    // users, groups), which are the administrator's: the cases are tried as
    // the administrator, then the writable record once more as an ordinary
    // user, who is shown this.
    const char* notAdministrator = nullptr;

    const char* For(RecordCase c) const
    {
        switch (c) {
        case RecordCase::Locked: return locked;
        case RecordCase::OtherUser:
        case RecordCase::OtherGroup: return otherOwner;
        case RecordCase::Deleted: return deleted;
        case RecordCase::Missing: return missing;
        default: return nullptr;
        }
    }
};

// One try of a write: the record put into the case (after the window is
// open, as another client would change it), the user's action, and whether
// the change was made (by default: the journal counts a write).
struct WriteAttempt {
    WriteAttempt() = default;
    explicit WriteAttempt(std::int64_t record) : target(record) {}
    WriteAttempt(std::int64_t record, std::function<void()> action,
                 std::function<bool(const std::string& written)> made = {})
        : target(record), act(std::move(action)), changed(std::move(made))
    {
    }

    std::int64_t target = 0;
    std::function<void()> act;
    std::function<bool(const std::string& written)> changed;
    // For a dialog that reads the record when it opens: the action calls
    // `makeCase` once the dialog is open, then writes (instead of `act`).
    std::function<void(const std::function<void()>& makeCase)> actAround;

    // The case made and the action run, in the order the attempt asks.
    void Run(const std::function<void()>& makeCase) const
    {
        if (actAround) {
            actAround(makeCase);
        } else {
            makeCase();
            act();
        }
    }
};

// The host's texts: the record form's save, its owner box, the shared rights
// check of a module (which right is missing, and whose record it is: the
// first user's, locked, or STRANGER's), the batch run that removes or drops
// records and the removal from the record a link belongs to (both say why
// as well), and a new record filed under one.
inline constexpr RefusalTexts FormSaveRefusals {"The record is locked. The changes are not saved.",
                                                "You may not change this record. The changes are not saved.",
                                                "The record is marked deleted. The changes are not saved.",
                                                "This record no longer exists !"};
inline constexpr RefusalTexts OwnerBoxRefusals {nullptr,
                                                "You may not change the owner or the lock of this record. It is "
                                                "owned by the user STRANGER",
                                                "Record is marked deleted", "This record no longer exists !"};
inline constexpr RefusalTexts AccessRefusals {"The record is locked. It is owned by the user ",
                                              "You may not change this record. It is owned by the user STRANGER",
                                              "Record is marked deleted", "This record no longer exists !"};
// The shared rights check on a record of a table without owners, to a user
// who is not the administrator.
inline constexpr const char* AdministratorsRecord = "You may not change this record. Only the database administrator "
                                                    "changes it.";
inline constexpr RefusalTexts BatchRefusals {"ERROR: Access denied. The record is locked. It is owned by the user ",
                                             "ERROR: Access denied. You may not change this record. It is owned by "
                                             "the user STRANGER",
                                             "ERROR: Record is marked deleted", "ERROR: Record no longer exists"};
// The batch run that deletes records: the refusal says delete.
inline constexpr RefusalTexts BatchDeletionRefusals {
    "ERROR: Access denied. The record is locked. It is owned by the user ",
    "ERROR: Access denied. You may not delete this record. It is owned by the user STRANGER",
    "ERROR: Record is marked deleted", "ERROR: Record no longer exists"};
inline constexpr RefusalTexts RemovalRefusals {"The record is locked. It is owned by the user ",
                                               "You may not change this record. It is owned by the user STRANGER",
                                               "Record is marked deleted", "no longer exists"};
// A new record of the user's filed under the record: the link is the new
// record's, so the record only has to be there.
inline constexpr RefusalTexts NewLinkedRefusals {nullptr, nullptr, "Record is marked deleted",
                                                 "This record no longer exists !"};

// The form's save after the user typed into the control (a line or a text);
// not prepared when the form is missing or typing did not change it.
WriteAttempt SaveAttempt(CRecordFormView* form, std::int64_t rID, int control);
// A click on the form's owner box, which must be enabled and clear; the
// change is made when the box is ticked or the form holds a change.
WriteAttempt OwnerBoxAttempt(CRecordFormView* form, std::int64_t rID, int box);
// Ends a case: closes the record windows (edits a refusal kept are dropped)
// and the other windows given, which it sets to null.
void CloseRecordWindows(ModuleTestHost& host, std::initializer_list<QWidget**> others = {});

// The fixture of a module's refusal table: the host (options with
// SeedStranger in their seed), the record dialogs answered, fresh accounts of
// the first user, and the grid the current path works in.
class RefusalTableTest : public ::testing::Test
{
protected:
    RefusalTableTest(ModuleHostOptions options, std::int64_t firstAccount)
        : host(std::move(options)), m_next(firstAccount)
    {
    }
    void SetUp() override { ASSERT_TRUE(host.Start()) << host.Error().toStdString(); }

    // A new account of the first user (2 a person, 4 a group); its rID.
    std::int64_t NewAccount(int kind = 2)
    {
        const std::int64_t rID = ++m_next;
        AddOwnAccount(host, rID, "Account " + std::to_string(rID), kind);
        return rID;
    }

    ModuleTestHost host;
    RecordDialogAnswers dialogs;
    CExtGrid* grid = nullptr;

private:
    std::int64_t m_next;
};

struct WritePath {
    const char* name;
    RefusalTexts refusals;
    // Makes fresh records (and opens what the user works in) for one case.
    std::function<WriteAttempt()> prepare;
};

inline QString ShownTexts(ModuleTestHost& host)
{
    QStringList texts;
    for (const RecordedMessage& m : host.Answers().Messages())
        texts.append(m.text);
    return texts.join(QStringLiteral(" | "));
}

// Whether the host's login administers the database (AOPTION DBADMIN): the
// refusal fixture names another login (SeedStranger).
inline void SetAdministrator(ModuleTestHost& host, const QString& login)
{
    host.Execute("UPDATE AOPTION SET \"VALUE\" = '" + login.toStdString() + "' WHERE NAME = 'DBADMIN'");
}

// Tries one path on a record in case `c`; `refusal` is what must be shown
// (null: the change must be made).
inline void TryRefusalCase(ModuleTestHost& host, const WritePath& path, RecordCase c, const char* refusal,
                           const std::function<void()>& after)
{
    WriteAttempt attempt = path.prepare();
    if (::testing::Test::HasFatalFailure() || attempt.target == 0 || !(attempt.act || attempt.actAround)) {
        ADD_FAILURE() << "not prepared";
        if (after)
            after();
        return;
    }
    std::optional<WriteMark> mark;
    const auto makeCase = [&] {
        MakeRecordCase(host, attempt.target, c);
        host.Answers().Clear();
        mark.emplace(host);
    };
    // A form asks before it saves over another client's change of the record
    // (here of its owner and group, which leave it writable, and every case
    // of a record without owner): the user saves over it.
    if (!refusal)
        host.Answers().SetAnswerFor(QStringLiteral("Record changed"), IDNO);
    attempt.Run(makeCase);
    host.Answers().SetAnswerFor(QStringLiteral("Record changed"), 0);
    if (!mark) {
        ADD_FAILURE() << "the case was never made";
        if (after)
            after();
        return;
    }
    const std::string written = mark->WrittenSince();
    const bool changed = attempt.changed ? attempt.changed(written) : !written.empty();
    const QString shown = ShownTexts(host);
    if (refusal) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(refusal))) << "shown: " << shown.toStdString();
        EXPECT_EQ(written, "") << "a refused write wrote";
        EXPECT_FALSE(changed) << "a refused change was made";
    } else {
        EXPECT_TRUE(changed) << "written: " << written << "; shown: " << shown.toStdString();
        for (const char* text : {path.refusals.locked, path.refusals.otherOwner, path.refusals.deleted,
                                 path.refusals.missing, path.refusals.notAdministrator}) {
            if (text && *text) {
                EXPECT_FALSE(shown.contains(QString::fromUtf8(text))) << "shown: " << shown.toStdString();
            }
        }
    }
    if (after)
        after();
}

// Runs every path in every case; `after` ends a case (closes its windows).
// A path on records outside user space runs its cases as the administrator
// and its writable case once more as the ordinary user the fixture logs in.
inline void RunRefusalTable(ModuleTestHost& host, const std::vector<WritePath>& paths,
                            const std::function<void()>& after = {})
{
    constexpr RecordCase cases[] = {RecordCase::Writable, RecordCase::GroupMember, RecordCase::Locked,
                                    RecordCase::OtherUser, RecordCase::OtherGroup, RecordCase::Deleted,
                                    RecordCase::Missing};
    for (const WritePath& path : paths) {
        const bool administrators = path.refusals.notAdministrator != nullptr;
        QString ordinaryAdministrator;
        if (administrators) {
            ordinaryAdministrator = host.Facade().GetDBAdmin();
            SetAdministrator(host, host.Database().GetUser());
        }
        for (const RecordCase c : cases) {
            SCOPED_TRACE(std::string(path.name) + ", " + RecordCaseName(c)
                         + (administrators ? ", as the administrator" : ""));
            TryRefusalCase(host, path, c, path.refusals.For(c), after);
        }
        if (administrators) {
            SetAdministrator(host, ordinaryAdministrator);
            SCOPED_TRACE(std::string(path.name) + ", writable, as an ordinary user");
            TryRefusalCase(host, path, RecordCase::Writable, path.refusals.notAdministrator, after);
        }
    }
}

} // namespace zq::test
