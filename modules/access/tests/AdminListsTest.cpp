// The group, database and option lists on the host with zqGuard and zqAdmin,
// on an embedded scratch database (a second client's change on the server):
// new rows, edits written per cell, refused edits that keep the cell, the
// database type's bit names, "New database" again after a refused number, a
// refused delete, and the option list's find with a bound text.
#include "AccessTestSupport.h"

#include "facade/CDBThread.h"
#include "host/HostContext.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/FrameIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <set>

namespace {

using namespace zq::accesstest;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// Drives the group, database and option lists the way a user would and checks each result twice:
// in the grid and with SQL in the database. The fixture starts a host on a database seeded with
// one group and one remote database, and the tests open a list by its view ID. Edits go through
// the cell editor and commands through the frame. Handlers for modal dialogs have to be registered
// before the action that opens the dialog, since that action doesn't return until the dialog is
// closed. Two tests without the fixture build their own host, for a user who isn't the
// administrator and for a second client.
constexpr int GroupList = 43501, DatabaseList = 43502, OptionList = 43503, DatabaseShortList = 43504;
// Keys of the seeded group and the seeded ABASE row; SeedGroup gives the group registration 951001
// + 5000000 = 5951001.
constexpr std::int64_t Sales = 951001, Remote = 952001;


ModuleHostOptions Options(bool administrator = true)
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqGuard")};
    // The flag is captured by value because the seed runs after Options has returned.
    o.seed = [administrator](zq::fb::FbSession& s) {
        SeedGroup(s, Sales, "Sales");
        s.execute("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB, PUBLIC_KEY, NOTE) VALUES (" +
                  std::to_string(Remote) + ", 'Remote office', 7, 0, 3, 'KEY', 'far')");
        // With another name in DBADMIN the test's own user is no longer the administrator;
        // otherwise the option stays as the host set it up.
        if (!administrator)
            s.execute("UPDATE AOPTION SET \"VALUE\" = 'SOMEBODY_ELSE' WHERE NAME = 'DBADMIN'");
    };
    return o;
}

class AdminLists : public ::testing::Test
{
protected:
    AdminLists() : host(Options()) {}
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // Drops messages from the start, so a test can count answers from zero.
        host.Answers().Clear();
    }
    std::int64_t Number(const QString& sql) { return host.Database().SQL(sql, true); }
    QString String(const QString& sql) { return host.Database().SQL2String(sql, true); }

    ModuleTestHost host;
};

// ---- group list --------------------------------------------------------------------

TEST_F(AdminLists, GroupsNewEditMarkHide)
{
    AdminListWindow groups;
    ASSERT_TRUE(groups.Open(host, GroupList));
    // Fatal, because the calls below need a listed row.
    ASSERT_GE(groups.Row(Sales), 0);
    EXPECT_EQ(groups.Text(Sales, 2), QStringLiteral("Sales"));
    EXPECT_TRUE(groups.Text(Sales, 1).startsWith(QStringLiteral("w "))) << groups.Text(Sales, 1).toStdString();

    // A new group: an empty name and a registration of its own.
    const int before = groups.grid->Data().RowCount();
    groups.Command(zq::frames::CmdNew);
    ASSERT_EQ(groups.grid->Data().RowCount(), before + 1);
    // The new row becomes the current one, and that is how the test learns its key.
    const std::int64_t id = groups.grid->Data().GetRow(groups.grid->GetCurRow()).key;
    EXPECT_EQ(groups.Text(id, 2), QString());
    // The grid row carries the registration ID too; it is compared below with the REG_ID stored in
    // AGROUP.
    const std::int64_t rID = groups.grid->Data().GetRow(groups.Row(id)).rID;
    ASSERT_GT(rID, 0);
    EXPECT_EQ(Number(QStringLiteral("SELECT OID FROM REGISTRATION WHERE ID = %1").arg(rID)), 111);
    EXPECT_EQ(Number(QStringLiteral("SELECT REG_ID FROM AGROUP WHERE ID = %1").arg(id)), rID);

    // Name and note are written per cell.
    groups.Type(id, 2, QStringLiteral("Buyers"));
    groups.Type(id, 3, QStringLiteral("who buy"));
    EXPECT_EQ(String(QStringLiteral("SELECT NAME FROM AGROUP WHERE ID = %1").arg(id)), QStringLiteral("Buyers"));
    EXPECT_EQ(String(QStringLiteral("SELECT NOTE FROM AGROUP WHERE ID = %1").arg(id)), QStringLiteral("who buy"));
    // The database was checked first; this makes sure that the grid shows the new name as well.
    EXPECT_EQ(groups.Text(id, 2), QStringLiteral("Buyers"));
    // A name too long for its column is refused: the cell keeps its text.
    groups.Type(id, 2, QString(70, QChar(u'n')));
    EXPECT_EQ(String(QStringLiteral("SELECT NAME FROM AGROUP WHERE ID = %1").arg(id)), QStringLiteral("Buyers"));
    EXPECT_EQ(groups.Text(id, 2), QStringLiteral("Buyers"));
    EXPECT_GE(host.Answers().Count(), 1);

    // A mark colours the row; hiding takes the marked rows out of the list only.
    groups.grid->BeginEdit(groups.Row(Sales) + 1, groups.grid->Column(0).position + 1, false, 10001, zq::grid::EditBySpace);
    EXPECT_EQ(groups.grid->Data().GetRow(groups.Row(Sales)).backColor, 0xFFA0A0u);
    // The mark doesn't make a row current, so the current row is set on its own before the
    // command.
    groups.grid->SetCurRow(groups.Row(Sales));
    groups.Command(zq::frames::CmdHideSelection);
    EXPECT_LT(groups.Row(Sales), 0);
    // The record is still in the table, so hiding affected the list alone.
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM AGROUP WHERE ID = %1").arg(Sales)), 1);
    groups.Command(zq::frames::CmdRefresh);
    EXPECT_GE(groups.Row(Sales), 0);
    // Refresh brings the hidden row back and drops its mark: the background is white again.
    EXPECT_EQ(groups.grid->Data().GetRow(groups.Row(Sales)).backColor, 0xFFFFFFu);
}

// ---- database lists ----------------------------------------------------------------

TEST_F(AdminLists, DatabaseCellsTypesAndRefusals)
{
    AdminListWindow bases;
    ASSERT_TRUE(bases.Open(host, DatabaseList));
    // Column numbers of this list, in definition order; the short list further down has another
    // order.
    enum { RowID, Name, DbID, Type, Routing, Key, Note };
    EXPECT_EQ(bases.Text(Remote, RowID), QString::number(Remote));
    EXPECT_EQ(bases.Text(Remote, Routing), QStringLiteral("3"));
    // No routing database: an empty cell.
    const std::int64_t local = host.Facade().m_tabABase.FindDB(host.Database(), 1);
    ASSERT_GT(local, 0);
    EXPECT_EQ(bases.Text(local, Routing), QString());
    EXPECT_EQ(bases.Text(local, Type), QStringLiteral("Active"));

    // "Row ID" is never changed.
    bases.Type(Remote, RowID, QStringLiteral("5"));
    EXPECT_EQ(bases.Text(Remote, RowID), QString::number(Remote));
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM ABASE WHERE ID = %1").arg(Remote)), 1);

    // `column` is the grid column and `column_sql` the table's column that the typed text should
    // reach.
    struct Case { int column; const char* typed; const char* column_sql; const char* stored; };
    const Case cases[] = {
        {Name, "Branch", "NAME", "Branch"},
        {DbID, "9", "DB_ID", "9"},
        {Routing, "0", "ROUTING_DB", "0"},
        {Key, "NEWKEY", "PUBLIC_KEY", "NEWKEY"},
        {Note, "near", "NOTE", "near"},
    };
    // The order of the cases doesn't matter, but the 9 stored for DbID is the value the refused
    // edit below has to keep.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column_sql);
        bases.Type(Remote, c.column, QString::fromLatin1(c.typed));
        EXPECT_EQ(String(QStringLiteral("SELECT %1 FROM ABASE WHERE ID = %2").arg(QLatin1String(c.column_sql)).arg(Remote)),
                  QString::fromLatin1(c.stored));
    }
    // Lets queued events run before the grid is read again.
    zq::test::HandlePending();
    // The routing number was set to 0 in the loop, and 0 is shown as an empty cell.
    EXPECT_EQ(bases.Text(Remote, Routing), QString());
    // A number another database has is refused; the cell keeps its value.
    host.Answers().Clear();
    // 1 belongs to the local database, so it can't be given to a second one.
    bases.Type(Remote, DbID, QStringLiteral("1"));
    EXPECT_EQ(Number(QStringLiteral("SELECT DB_ID FROM ABASE WHERE ID = %1").arg(Remote)), 9);
    EXPECT_EQ(bases.Text(Remote, DbID), QStringLiteral("9"));
    EXPECT_EQ(host.Answers().Count(), 1);

    // The type: "Active" and "Share all" store 5; Cancel keeps it.
    const auto chooseType = [&](const QStringList& ticks, bool ok) {
        zq::test::whenModal([ticks, ok](QDialog* dialog) {
            auto* tree = qobject_cast<QTreeWidget*>(zq::win::dlgItem(dialog, 1591));
            ASSERT_NE(tree, nullptr);
            // The dialog takes each tick from its event queue: clear first, then tick.
            for (const bool tick : {false, true}) {
                // Each pass handles only the items whose wanted state equals `tick`. For "Active"
                // and "Share all" the first pass unticks all the others, and the second ticks
                // these two.
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    if (ticks.contains(tree->topLevelItem(i)->text(0)) == tick)
                        tree->topLevelItem(i)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
                zq::test::HandlePending();
            }
            if (ok)
                qobject_cast<QPushButton*>(zq::win::dlgItem(dialog, IDOK))->click();
            else
                dialog->reject();
        });
        bases.grid->BeginEdit(bases.Row(Remote) + 1, bases.grid->Column(Type).position + 1, false, 10001,
                              zq::grid::EditByEnter);
    };
    chooseType({QStringLiteral("Active"), QStringLiteral("Share all")}, true);
    // 5 is 4 + 1: two bits, for the two names ticked.
    EXPECT_EQ(Number(QStringLiteral("SELECT \"TYPE\" FROM ABASE WHERE ID = %1").arg(Remote)), 5);
    EXPECT_EQ(bases.Text(Remote, Type), QStringLiteral("Active, Share all"));
    // Picks a different type before cancelling, so a value saved by mistake would show.
    chooseType({QStringLiteral("Translations allowed")}, false);
    EXPECT_EQ(Number(QStringLiteral("SELECT \"TYPE\" FROM ABASE WHERE ID = %1").arg(Remote)), 5);
    EXPECT_EQ(bases.Text(Remote, Type), QStringLiteral("Active, Share all"));
    // A fixed size keeps the screenshot independent of the window's default size.
    bases.window->window()->resize(1200, 300);
    zq::test::Screenshot(bases.window->window(), QStringLiteral("access-database-list"));
}

TEST_F(AdminLists, NewDatabaseAgainAfterARefusedNumberAndARefusedDelete)
{
    AdminListWindow bases;
    ASSERT_TRUE(bases.Open(host, DatabaseList));
    const int before = bases.grid->Data().RowCount();
    // Filled by the inner handler and checked after the command, when both dialogs are closed.
    QStringList shown;
    // The number of the local database first: refused, the dialog comes back
    // with what was entered; then a free number.
    zq::test::whenModal([&](QDialog* first) {
        // Field 11294 takes the database number and 11295 its name.
        zq::test::typeInto(zq::win::dlgItem(first, 11294), QStringLiteral("1"));
        zq::test::typeInto(zq::win::dlgItem(first, 11295), QStringLiteral("Twin"));
        // The second handler has to be in place before OK is pressed, because the refusal opens
        // the dialog again from within that click.
        zq::test::whenModal([&](QDialog* again) {
            shown << qobject_cast<QLineEdit*>(zq::win::dlgItem(again, 11294))->text()
                  << qobject_cast<QLineEdit*>(zq::win::dlgItem(again, 11295))->text();
            zq::test::typeInto(zq::win::dlgItem(again, 11294), QStringLiteral("12"));
            zq::test::pressOk(again);
        });
        zq::test::pressOk(first);
    });
    // Returns after both dialogs, so the row count and the messages below are final.
    bases.Command(zq::frames::CmdNew);
    EXPECT_EQ(shown, (QStringList {QStringLiteral("1"), QStringLiteral("Twin")}));
    // One message, for the refused number; the second try passes without any.
    EXPECT_EQ(host.Answers().Count(), 1);
    ASSERT_EQ(bases.grid->Data().RowCount(), before + 1);
    const std::int64_t added = host.Facade().m_tabABase.FindDB(host.Database(), 12);
    ASSERT_GT(added, 0);
    EXPECT_EQ(bases.Text(added, 1), QStringLiteral("Twin"));

    // A row the database refuses to delete stays.
    host.Execute("CREATE EXCEPTION ZQT_KEEP_BASE 'database row is in use'");
    // The trigger blocks only the row with DB_ID 7, the seeded remote database, so the row added
    // above can still be deleted.
    host.Execute("CREATE TRIGGER ZQT_KEEP FOR ABASE BEFORE DELETE AS BEGIN IF (OLD.DB_ID = 7) THEN EXCEPTION ZQT_KEEP_BASE; END");
    host.Answers().Clear();
    // Delete works on the current row, so that is set first.
    bases.grid->SetCurRow(bases.Row(Remote));
    bases.Command(zq::frames::CmdDelete);
    EXPECT_GE(bases.Row(Remote), 0);
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM ABASE WHERE ID = %1").arg(Remote)), 1);
    // Two messages: the question before the delete, then the database's refusal. The question has
    // to come first.
    ASSERT_EQ(host.Answers().Count(), 2);
    EXPECT_EQ(host.Answers().Messages().front().text, QStringLiteral("Do you really want to delete selected record ?"));
    // Another row goes.
    bases.grid->SetCurRow(bases.Row(added));
    bases.Command(zq::frames::CmdDelete);
    EXPECT_LT(bases.Row(added), 0);
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM ABASE WHERE ID = %1").arg(added)), 0);
}

TEST_F(AdminLists, ShortDatabaseList)
{
    AdminListWindow bases;
    ASSERT_TRUE(bases.Open(host, DatabaseShortList));
    // Here the row ID comes last and not first, so these names hide no shared numbering: Note is 2
    // here but 6 in the full list.
    enum { Name, DbID, Note, RowID };
    EXPECT_EQ(bases.Text(Remote, Name), QStringLiteral("Remote office"));
    EXPECT_EQ(bases.Text(Remote, DbID), QStringLiteral("7"));
    EXPECT_EQ(bases.Text(Remote, RowID), QString::number(Remote));
    // Called directly because Type would report the missing editor as a failure, while here no
    // editor is the right result.
    bases.grid->BeginEdit(bases.Row(Remote) + 1, bases.grid->Column(RowID).position + 1, false, 10001, zq::grid::EditByEnter);
    EXPECT_EQ(bases.grid->Editor(), nullptr);
    bases.Type(Remote, Note, QStringLiteral("short note"));
    EXPECT_EQ(String(QStringLiteral("SELECT NOTE FROM ABASE WHERE ID = %1").arg(Remote)), QStringLiteral("short note"));
    // No new rows here.
    const int rows = bases.grid->Data().RowCount();
    // The command is sent all the same; the list has to ignore it and keep its rows.
    bases.Command(zq::frames::CmdNew);
    EXPECT_EQ(bases.grid->Data().RowCount(), rows);
}

// ---- option list -------------------------------------------------------------------

TEST_F(AdminLists, OptionsNewEditAndFind)
{
    AdminListWindow options;
    ASSERT_TRUE(options.Open(host, OptionList));
    // Counted before the new option is added, so the full list later has all + 1 rows.
    const std::int64_t all = Number(QStringLiteral("SELECT COUNT(*) FROM AOPTION"));
    EXPECT_EQ(options.grid->Data().RowCount(), all);

    // New: the name from the new-record dialog, empty value and note.
    zq::test::whenModal([](QDialog* dialog) {
        zq::test::typeInto(zq::win::dlgItem(dialog, 1427), QStringLiteral("ZQT_OPTION"));
        zq::test::pressOk(dialog);
    });
    // The dialog handler above supplies the name; the other cells are filled by editing.
    options.Command(zq::frames::CmdNew);
    const std::int64_t id = Number(QStringLiteral("SELECT ID FROM AOPTION WHERE NAME = 'ZQT_OPTION'"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(options.grid->Data().GetRow(options.grid->GetCurRow()).key, id);
    EXPECT_EQ(options.Text(id, 0), QString::number(id));
    options.Type(id, 2, QStringLiteral("42"));
    options.Type(id, 3, QStringLiteral("the answer"));
    options.Type(id, 1, QStringLiteral("ZQT_RENAMED"));
    // One query checks all three edits. Joining with || gives NULL when any part is NULL, so a
    // missing value would fail the comparison.
    EXPECT_EQ(String(QStringLiteral("SELECT NAME || '=' || \"VALUE\" || ':' || NOTE FROM AOPTION WHERE ID = %1").arg(id)),
              QStringLiteral("ZQT_RENAMED=42:the answer"));
    EXPECT_EQ(options.Text(id, 2), QStringLiteral("42"));

    auto* find = qobject_cast<QLineEdit*>(zq::win::dlgItem(options.view, 10706));
    ASSERT_NE(find, nullptr);
    // Runs a search with the button and returns the names then listed. The set drops duplicates,
    // so comparing its size with a row count relies on option names being distinct.
    const auto findText = [&](const QString& text) {
        find->setText(text);
        qobject_cast<QPushButton*>(zq::win::dlgItem(options.view, 10061))->click();
        std::set<QString> names;
        for (const std::int64_t key : options.Keys())
            names.insert(options.Text(key, 1));
        return names;
    };
    host.Answers().Clear();
    const std::set<QString> db = findText(QStringLiteral("DB"));
    for (const char* name : {"DBID", "DBADMIN", "DBSTATUS"})
        EXPECT_EQ(db.count(QString::fromLatin1(name)), 1u) << name;
    for (const QString& name : db)
        EXPECT_TRUE(name.contains(QStringLiteral("DB"))) << name.toStdString();
    // CONTAINING ignores case, so POSITION narrows the count to names with the exact text "DB".
    EXPECT_EQ(static_cast<std::int64_t>(db.size()),
              Number(QStringLiteral("SELECT COUNT(*) FROM AOPTION WHERE NAME CONTAINING 'DB' AND POSITION('DB' IN NAME) > 0")));
    // An empty search text lists everything, including the option added above.
    EXPECT_EQ(static_cast<std::int64_t>(findText(QString()).size()), all + 1);
    // A quote, a wildcard and a backslash are plain characters: nothing matches, nothing breaks.
    for (const QString& text : {QStringLiteral("'"), QStringLiteral("x' OR '1'='1"), QStringLiteral("%"), QStringLiteral("\\")})
        EXPECT_TRUE(findText(text).empty()) << text.toStdString();
    // A broken statement would have shown a message, so none may have come up during all these
    // searches.
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
    // Enter in the find edit finds too.
    find->setText(QStringLiteral("ZQT_"));
    // sendEvent delivers the key at once, so the list is already filtered on the next line.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(find, &enter);
    // Only the renamed option contains "ZQT_", so the result is exactly its key.
    EXPECT_EQ(options.Keys(), std::vector<std::int64_t> {id});

    findText(QStringLiteral("DB"));
    options.window->window()->resize(1100, 320);
    zq::test::Screenshot(options.window->window(), QStringLiteral("access-option-list"));
    // Delete asks and removes the row.
    findText(QStringLiteral("ZQT_"));
    // The search has left a single row, so row 0 is the test's own option and no real one gets
    // deleted.
    options.grid->SetCurRow(0);
    options.Command(zq::frames::CmdDelete);
    EXPECT_TRUE(options.Keys().empty());
    EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) FROM AOPTION WHERE ID = %1").arg(id)), 0);
}

// ---- the administrator rule --------------------------------------------------------

TEST(AdminListsNoAdministrator, OthersOnlyRead)
{
    // Builds its own host because the fixture always seeds the administrator's case.
    ModuleTestHost host(Options(false));
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    AdminListWindow groups, options;
    ASSERT_TRUE(groups.Open(host, GroupList));
    ASSERT_TRUE(options.Open(host, OptionList));
    host.Answers().Clear();
    // Type fails the test when no editor opens, so the cell still opens for others; what counts is
    // that nothing is written.
    groups.Type(Sales, 2, QStringLiteral("Mine"));
    groups.Command(zq::frames::CmdNew);
    // The ID is read from the database, since the list works with keys and not with names.
    const std::int64_t dbid = host.Database().SQL(QStringLiteral("SELECT ID FROM AOPTION WHERE NAME = 'DBID'"), true);
    options.Type(dbid, 2, QStringLiteral("99"));
    EXPECT_EQ(host.Database().SQL2String(QStringLiteral("SELECT NAME FROM AGROUP WHERE ID = %1").arg(Sales), true),
              QStringLiteral("Sales"));
    // The seeded group is the only one, so a count of 1 also shows that the New command added
    // nothing.
    EXPECT_EQ(host.Database().SQL(QStringLiteral("SELECT COUNT(*) FROM AGROUP"), true), 1);
    EXPECT_EQ(host.Database().SQL2String(QStringLiteral("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'DBID'"), true),
              QStringLiteral("1"));
    EXPECT_EQ(options.Text(dbid, 2), QStringLiteral("1"));
    // One refusal for each attempt: the group name, the new group and the option value.
    ASSERT_EQ(host.Answers().Count(), 3);
    EXPECT_TRUE(host.Answers().LastText().startsWith(QStringLiteral("Only the database administrator")));
}

// ---- a second client ---------------------------------------------------------------

TEST(AdminListsServer, AnotherClientsGroupChangeIsRedrawn)
{
    ZQ_REQUIRE_SERVER();
    ModuleHostOptions o = Options();
    // A server database lets a second connection work on the same data while the host is running.
    o.database = ModuleHostOptions::Database::Server;
    o.watchdog = true;
    ModuleTestHost host(o);
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    AdminListWindow groups;
    ASSERT_TRUE(groups.Open(host, GroupList));
    ASSERT_GE(groups.Row(Sales), 0);
    // The watchdog has read the journal once: what follows is news to it.
    ASSERT_NE(zq::host::Context().watchdog, nullptr);
    // Changes made before the first read might not count as new, so the test waits for that read
    // before the other client writes.
    ASSERT_TRUE(zq::test::WaitFor([] { return zq::host::Context().watchdog->RefreshCount() >= 1; }, 20000));
    // A connection of its own, so the host can learn of the change only from the database.
    auto other = host.Scratch().attach();
    // The other client changes the group with its registration, as its writers do: one transaction.
    other.execute("EXECUTE BLOCK AS BEGIN UPDATE AGROUP SET NAME = 'Sales team' WHERE ID = " + std::to_string(Sales) +
                  "; UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + std::to_string(Sales + 5000000) + "; END");
    // The colour and the new name are awaited separately, so the test doesn't depend on which of
    // them appears first.
    EXPECT_TRUE(zq::test::WaitFor([&] { return groups.grid->Data().GetRow(groups.Row(Sales)).backColor == 0x8080FFu; }, 20000));
    EXPECT_TRUE(zq::test::WaitFor([&] { return groups.Text(Sales, 2) == QStringLiteral("Sales team"); }, 20000));
}

} // namespace
