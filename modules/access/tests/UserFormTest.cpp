// The user's record form on the host with zqGuard and zqAdmin, on an embedded
// scratch database: what Reload shows, the permission grid and its default
// groups, the choices of groups and home database, the save of everything in
// one transaction, a refused save that keeps the window and its input, and
// the administrator rule.
#include "AccessTestSupport.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CExtCombo.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <set>

namespace {

using namespace zq::accesstest;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// Fixed IDs in separate ranges keep users, groups, memberships (942001 on) and the permission
// (943001) apart, so a wrong key in a result shows which kind of row it came from.
constexpr std::int64_t Clara = 940001, Dora = 940002;
constexpr std::int64_t Sales = 941001, Admins = 941002, Zoo = 941003;

// Controls and grid columns of the form.
constexpr int IdName = 10000, IdGrid = 10001, IdNote = 10002, IdHomeNumber = 10003, IdGroupNames = 10007,
              IdGroups = 10009, IdHomeDatabase = 10062, IdLocalAccess = 10064, IdHomeText = 11295,
              IdAccount = 10008, IdAccountText = 10006;
// These are logical column numbers. The helpers go through Column(...).position to find where a
// column really stands in the row data.
constexpr int ColObject = 0, ColCreate = 1, ColDefaultGroup = 2;

// Each test gets its own host with freshly seeded rows, calls Open for one user and then works on
// the form through the helpers. The window, form and grid pointers are null until Open has
// succeeded, and the helpers use them unchecked.
class UserForm : public ::testing::Test
{
protected:
    // The host takes its options when it is constructed, so the administrator choice has to come
    // in as a constructor argument; SetUp would be too late to make it.
    explicit UserForm(bool administrator = true) : host(Options(administrator)) {}
    static ModuleHostOptions Options(bool administrator)
    {
        ModuleHostOptions o;
        o.modules = {QStringLiteral("zqGuard")};
        // The flag is captured by value because the lambda is stored in the returned options and
        // runs after this function has ended.
        o.seed = [administrator](zq::fb::FbSession& s) {
            SeedUser(s, Clara, "Clara", ThisDatabase, 16);
            // Dora's home database is 7, a number with no known database behind it, and her mask
            // is 2 | 16 = 18.
            SeedUser(s, Dora, "Dora", "7", 2 | 16);
            // A value other than zero, so that a save which reset TYPE would be noticed.
            s.execute("UPDATE AUSER SET \"TYPE\" = 3 WHERE ID = " + std::to_string(Clara));
            SeedGroup(s, Sales, "sales");
            SeedGroup(s, Admins, "Admins");
            SeedGroup(s, Zoo, "Zoo");
            // Clara starts in Sales and Admins but not in Zoo, which leaves Zoo free as the group
            // the tests move her to.
            SeedMembership(s, 942001, Clara, Sales);
            SeedMembership(s, 942002, Clara, Admins);
            // Her single permission: object 35 with Sales as its default group. The tests count
            // rows from this starting point of one.
            s.execute("INSERT INTO AUSER_OBJECT (ID, REG_ID, AUSER, OID, DEFAULT_GROUP) VALUES (943001, " +
                      std::to_string(SeededRID(Clara)) + ", " + std::to_string(Clara) + ", 35, " +
                      std::to_string(Sales) + ")");
            // Naming another login as DBADMIN takes the administrator's rights away from the login
            // the test runs under.
            if (!administrator)
                s.execute("UPDATE AOPTION SET \"VALUE\" = 'SOMEBODY_ELSE' WHERE NAME = 'DBADMIN'");
        };
        return o;
    }
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // Messages shown during the start are dropped, so that what a test reads from the answers
        // comes from its own steps.
        host.Answers().Clear();
    }
    // Call it inside ASSERT_TRUE: on false at least one of the pointers is null and the other
    // helpers would crash. The failures added on the way name the last log line or the views
    // found, to tell a missing window from a wrong one.
    bool Open(std::int64_t user)
    {
        window = host.OpenRecord(SeededRID(user));
        if (!window) {
            ADD_FAILURE() << "no record window: " << host.LogTexts().size() << " "
                          << (host.LogTexts().empty() ? std::string() : host.LogTexts().back().toStdString());
            return false;
        }
        // The assignment in the condition is intended: the loop ends at the first view that is a
        // record form, and form stays null if there is none.
        for (CFrameView* v : zq::frames::ViewsIn(window))
            if ((form = qobject_cast<CRecordFormView*>(v)))
                break;
        if (!form) {
            for (CFrameView* v : zq::frames::ViewsIn(window))
                ADD_FAILURE() << "view " << v->metaObject()->className();
            return false;
        }
        grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(form, IdGrid));
        return form && grid;
    }
    // A missing control or one of another type gives the marker text instead of a crash, as
    // qobject_cast passes null through. The comparison then fails with the control's ID in its
    // message.
    QString Text(int id) const
    {
        QWidget* w = zq::win::dlgItem(form, id);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return line->text();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
            return edit->toPlainText();
        return QStringLiteral("<no edit %1>").arg(id);
    }
    void Click(int id) { qobject_cast<QAbstractButton*>(zq::win::dlgItem(form, id))->click(); }
    // Negative when the object is not listed. Cell and CellKey pass the result on unchecked, so
    // tests assert the row first where its presence is in question.
    int Row(std::int64_t oid) const { return grid->Data().FindRow(oid); }
    int Cell(std::int64_t oid, int column) const
    {
        return grid->Data().GetCell(Row(oid), grid->Column(column).position).value.Int();
    }
    // The default group cell holds the group's ID as its key, apart from the text shown; 0 means
    // no group.
    std::int64_t CellKey(std::int64_t oid, int column) const
    {
        return grid->Data().GetCell(Row(oid), grid->Column(column).position).key;
    }
    // Starts editing a cell as a click does.
    void Edit(std::int64_t oid, int column, int code = zq::grid::EditBySpace)
    {
        // The grid's own coordinates start one higher than those of its data: data row 0 is grid
        // row 1, and the same goes for columns. TextMatrix needs the same + 1.
        grid->BeginEdit(Row(oid) + 1, grid->Column(column).position + 1, false, IdGrid, code);
    }
    bool Command(unsigned id) { return zq::win::sendMsg(form, zq::win::WM_COMMAND_ID, id, 0) != 0; }
    // Answers the row selection: ticks exactly the rows of these texts.
    static void TickRows(const QStringList& texts)
    {
        // Arm this before the click that opens the dialog, because the click does not return until
        // the dialog is closed. The texts are copied into the handler, which runs after this
        // function has returned.
        zq::test::whenModal([texts](QDialog* dialog) {
            auto* tree = qobject_cast<QTreeWidget*>(zq::win::dlgItem(dialog, 1591));
            ASSERT_NE(tree, nullptr);
            // The dialog takes each tick from its event queue: clear first, then tick.
            for (const bool tick : {false, true}) {
                // With "Zoo" wanted, the first pass (tick false) unchecks each row whose text is
                // not "Zoo", and the second checks "Zoo". An empty list clears every row in the
                // first pass and matches none in the second.
                for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* item = tree->topLevelItem(i);
                    if (texts.contains(item->text(0)) == tick)
                        item->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
                }
                // Delivers the queued ticks of this pass before the next pass or the OK click;
                // otherwise the dialog would act on a stale selection.
                zq::test::HandlePending();
            }
            qobject_cast<QPushButton*>(zq::win::dlgItem(dialog, IDOK))->click();
        });
    }
    // Returns the single number a query yields, so it serves for reading one column value as well
    // as for COUNT(*).
    std::int64_t Count(const std::string& sql) { return host.Database().SQL(QString::fromStdString(sql), true); }

    ModuleTestHost host;
    QWidget* window = nullptr;
    CRecordFormView* form = nullptr;
    CExtGrid* grid = nullptr;
};

// Compares the freshly opened form with the seeded rows and with the database's own list of
// permitted object kinds, and checks that loading alone does not mark the form as modified.
TEST_F(UserForm, ReloadShowsTheUser)
{
    ASSERT_TRUE(Open(Clara));
    EXPECT_EQ(Text(IdName), QStringLiteral("Clara"));
    EXPECT_EQ(Text(IdNote), QStringLiteral("note of Clara"));
    EXPECT_EQ(Text(IdHomeNumber), QStringLiteral("1"));
    EXPECT_EQ(Text(IdHomeText), QStringLiteral("Local database"));
    // Sorted whatever the case, joined with "; ".
    EXPECT_EQ(Text(IdGroupNames), QStringLiteral("Admins; sales"));
    EXPECT_FALSE(qobject_cast<QCheckBox*>(zq::win::dlgItem(form, IdLocalAccess))->isChecked());
    EXPECT_FALSE(form->IsModified());

    // Only the object kinds whose table has bit 6 of ATABLE.TYPE.
    CExtIDArray expected;
    // Bit 6 is 1 << 6 = 64. The join works on equal IDs, as an object kind and its table share one
    // number.
    host.Database().SQL(expected, QStringLiteral("SELECT o.ID FROM OBJECT o JOIN ATABLE a ON a.ID = o.ID "
                                                 "WHERE BIN_AND(a.\"TYPE\", 64) <> 0"), true);
    // Without this, an empty grid would match an empty expectation and the comparison would prove
    // nothing.
    ASSERT_FALSE(expected.empty());
    std::set<std::int64_t> listed;
    for (int row = 0; row < grid->Data().RowCount(); ++row)
        listed.insert(grid->Data().GetRow(row).key);
    EXPECT_EQ(listed, std::set<std::int64_t>(expected.begin(), expected.end()));
    EXPECT_LT(Row(110), 0);  // AUSER: not of user space
    // The task's permission with its default group; others clear.
    ASSERT_GE(Row(35), 0);
    EXPECT_EQ(Cell(35, ColCreate), 1);
    EXPECT_EQ(CellKey(35, ColDefaultGroup), Sales);
    // The key was checked above; this reads the displayed text, which has to be the group's name
    // and not its number.
    EXPECT_EQ(grid->TextMatrix(Row(35) + 1, grid->Column(ColDefaultGroup).position + 1), QStringLiteral("sales"));
    EXPECT_EQ(grid->TextMatrix(Row(35) + 1, grid->Column(ColObject).position + 1),
              host.Facade().m_tabObject.Get(host.Database(), 35).NAME);
    // 104 is listed but has no seeded permission, so it stands for the kinds whose boxes must be
    // clear.
    ASSERT_GE(Row(104), 0);
    EXPECT_EQ(Cell(104, ColCreate), 0);
    window->window()->resize(900, 700);
    zq::test::Screenshot(window->window(), QStringLiteral("access-user-form"));
}

TEST_F(UserForm, UnknownHomeDatabaseShowsQuestionMarks)
{
    ASSERT_TRUE(Open(Dora));
    EXPECT_EQ(Text(IdHomeText), QStringLiteral("7 ???"));
    qobject_cast<QLineEdit*>(zq::win::dlgItem(form, IdHomeNumber))->setText(QStringLiteral("8"));
    EXPECT_EQ(Text(IdHomeText), QStringLiteral("???"));
    EXPECT_TRUE(form->IsModified());
    qobject_cast<QLineEdit*>(zq::win::dlgItem(form, IdHomeNumber))->setText(QStringLiteral("1"));
    EXPECT_EQ(Text(IdHomeText), QStringLiteral("Local database"));
    // A text that is no number is refused on saving; nothing is written.
    qobject_cast<QLineEdit*>(zq::win::dlgItem(form, IdHomeNumber))->setText(QStringLiteral("x1"));
    // The field has held 8, 1 and x1 by now, yet the stored value must still be the seeded 7,
    // which shows that typing alone writes nothing.
    Command(zq::frames::CmdSave);
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("The home database must be a database number"));
    EXPECT_EQ(Count("SELECT ABASE FROM AUSER WHERE ID = " + std::to_string(Dora)), 7);
    // Saved with 8, reloaded: the number and the question marks.
    qobject_cast<QLineEdit*>(zq::win::dlgItem(form, IdHomeNumber))->setText(QStringLiteral("8"));
    // An unknown database is no reason to refuse: 8 is a number, so it is stored although no name
    // can be shown for it.
    Command(zq::frames::CmdSave);
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(Count("SELECT ABASE FROM AUSER WHERE ID = " + std::to_string(Dora)), 8);
    EXPECT_EQ(Text(IdHomeText), QStringLiteral("8 ???"));
}

// The default group hangs on the "Create" box: it can be edited only while the box is ticked,
// offers just the user's own groups, and goes when the box is cleared.
TEST_F(UserForm, DefaultGroupOnlyWithCreateAndFromTheUsersGroups)
{
    ASSERT_TRUE(Open(Clara));
    // Without "Create" the default group cannot be edited.
    Edit(104, ColDefaultGroup);
    EXPECT_EQ(grid->Editor(), nullptr);
    // Editing a box cell toggles it at once, so no EndEdit is needed here, unlike with the combo
    // below.
    Edit(104, ColCreate);
    EXPECT_EQ(Cell(104, ColCreate), 1);
    // A new permission starts without a default group; one must be chosen explicitly.
    EXPECT_EQ(CellKey(104, ColDefaultGroup), 0);
    EXPECT_TRUE(form->IsModified());
    Edit(104, ColDefaultGroup);
    auto* combo = qobject_cast<CExtCombo*>(grid->Editor());
    ASSERT_NE(combo, nullptr);
    QStringList choices;
    for (int i = 0; i < combo->count(); ++i)
        choices << combo->itemText(i);
    // The user's groups in the list's order, then "no group".
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices.last(), QStringLiteral("------------"));
    EXPECT_TRUE(choices.contains(QStringLiteral("sales")) && choices.contains(QStringLiteral("Admins")));
    combo->setCurrentIndex(choices.indexOf(QStringLiteral("Admins")));
    // Takes the choice from the combo into the cell; the key is read only after that.
    grid->EndEdit();
    EXPECT_EQ(CellKey(104, ColDefaultGroup), Admins);
    // Clearing "Create" drops the permission and its default group.
    Edit(35, ColCreate);
    EXPECT_EQ(Cell(35, ColCreate), 0);
    EXPECT_EQ(CellKey(35, ColDefaultGroup), 0);
    Command(zq::frames::CmdSave);
    EXPECT_FALSE(form->IsModified());
    // One seeded row, minus the cleared 35, plus the new 104, leaves one; the next line makes sure
    // that it is the new one.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUSER_OBJECT WHERE AUSER = " + std::to_string(Clara)), 1);
    EXPECT_EQ(Count("SELECT DEFAULT_GROUP FROM AUSER_OBJECT WHERE OID = 104 AND AUSER = " + std::to_string(Clara)), Admins);
}

// Changes groups, a permission, the note and the home database in one form and saves once, then
// reads the tables directly rather than trusting what the form shows.
TEST_F(UserForm, SaveReplacesMembershipsAndPermissionsKeepingMaskAndType)
{
    ASSERT_TRUE(Open(Clara));
    // The handler is set before the click, since the click itself waits for the dialog to close.
    TickRows({QStringLiteral("Zoo")});
    Click(IdGroups);
    EXPECT_EQ(Text(IdGroupNames), QStringLiteral("Zoo"));
    Edit(103, ColCreate);
    qobject_cast<QPlainTextEdit*>(zq::win::dlgItem(form, IdNote))->setPlainText(QStringLiteral("new note"));
    TickRows({QStringLiteral("Local database")});
    // The seeded number is already 1. Putting 5 in first makes the choice of "Local database" a
    // visible change back to 1.
    qobject_cast<QLineEdit*>(zq::win::dlgItem(form, IdHomeNumber))->setText(QStringLiteral("5"));
    Click(IdHomeDatabase);
    EXPECT_EQ(Text(IdHomeNumber), QStringLiteral("1"));
    ASSERT_TRUE(form->IsModified());
    Command(zq::frames::CmdSave);
    EXPECT_FALSE(form->IsModified()) << host.Answers().LastText().toStdString();

    const std::string user = std::to_string(Clara), rID = std::to_string(SeededRID(Clara));
    // Sales and Admins are gone and Zoo is in: the save replaces the whole set instead of adding
    // to it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUSER_GROUP WHERE AUSER = " + user), 1);
    EXPECT_EQ(Count("SELECT AGROUP FROM AUSER_GROUP WHERE AUSER = " + user), Zoo);
    // The seeded permission on 35 plus the one just ticked for 103.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUSER_OBJECT WHERE AUSER = " + user), 2);
    // Every new row carries the user's registration.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUSER_GROUP WHERE AUSER = " + user + " AND REG_ID = " + rID), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUSER_OBJECT WHERE AUSER = " + user + " AND REG_ID = " + rID), 2);
    // The form has no control for UMASK and TYPE: both stay.
    EXPECT_EQ(Count("SELECT UMASK FROM AUSER WHERE ID = " + user), 16);
    EXPECT_EQ(Count("SELECT \"TYPE\" FROM AUSER WHERE ID = " + user), 3);
    EXPECT_EQ(host.Database().SQL2String(QStringLiteral("SELECT NOTE FROM AUSER WHERE ID = %1").arg(Clara), true),
              QStringLiteral("new note"));
    // The default group of a group she left stays until it is changed.
    EXPECT_EQ(Count("SELECT DEFAULT_GROUP FROM AUSER_OBJECT WHERE OID = 35 AND AUSER = " + user), Sales);

    // No group at all leaves no membership.
    TickRows({});
    Click(IdGroups);
    Command(zq::frames::CmdSave);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUSER_GROUP WHERE AUSER = " + user), 0);
    EXPECT_EQ(Text(IdGroupNames), QString());
}

// Makes the database refuse the permission rows and checks the three places where half a save
// could show: the form, the tables and the cached memberships.
TEST_F(UserForm, AFailedSaveChangesNothingAndKeepsTheWindow)
{
    host.Execute("CREATE EXCEPTION ZQT_NO_PERMISSIONS 'permissions refused'");
    // The trigger refuses each insert into AUSER_OBJECT. Clara's permission on 35 is enough to set
    // it off, so the test need not touch the grid.
    host.Execute("CREATE TRIGGER ZQT_REFUSE FOR AUSER_OBJECT BEFORE INSERT AS BEGIN EXCEPTION ZQT_NO_PERMISSIONS; END");
    ASSERT_TRUE(Open(Clara));
    TickRows({QStringLiteral("Zoo")});
    Click(IdGroups);
    qobject_cast<QPlainTextEdit*>(zq::win::dlgItem(form, IdNote))->setPlainText(QStringLiteral("lost?"));
    host.Answers().Clear();
    // "Save and close": the save fails, so the window stays with the input.
    Command(zq::frames::CmdSaveClose);
    // A close that was only queued would be carried out here, so the visibility check below cannot
    // pass just because it came too early.
    zq::test::HandlePending();
    EXPECT_TRUE(form->IsModified());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(host.Services()->GetRecordWindow(SeededRID(Clara)) != nullptr, true);
    EXPECT_EQ(Text(IdNote), QStringLiteral("lost?"));
    EXPECT_EQ(Text(IdGroupNames), QStringLiteral("Zoo"));
    ASSERT_GE(host.Answers().Count(), 1);
    EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("permissions refused")))
        << host.Answers().LastText().toStdString();
    EXPECT_TRUE(host.Logged(QStringLiteral("CUserEditView::Save: ")));
    // Nothing of it reached the database.
    const std::string user = std::to_string(Clara);
    // Still the two seeded memberships. A save that had kept its group change would leave one, for
    // Zoo.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUSER_GROUP WHERE AUSER = " + user), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUSER_OBJECT WHERE AUSER = " + user), 1);
    EXPECT_EQ(host.Database().SQL2String(QStringLiteral("SELECT NOTE FROM AUSER WHERE ID = %1").arg(Clara), true),
              QStringLiteral("note of Clara"));
    // Nor the caches: the user's groups read as before.
    CAUserGroupArray memberships;
    // Asks the facade instead of SQL, because a cache updated before the rollback would go on
    // showing Zoo while the table is right.
    host.Facade().m_tabAUserGroup.FindByUser(host.Database(), Clara, memberships);
    EXPECT_EQ(memberships.size(), 2u);
}

// A fixture of its own, because the rights are settled by the seed before a test body runs.
class UserFormNoAdministrator : public UserForm
{
protected:
    UserFormNoAdministrator() : UserForm(false) {}
};

// The form opens and shows everything to a login that is not the administrator, but neither its
// controls nor its grid accept a change.
TEST_F(UserFormNoAdministrator, OthersOnlyRead)
{
    ASSERT_TRUE(Open(Clara));
    for (const int id : {IdGroups, IdHomeDatabase, IdAccount, IdNote, IdLocalAccess, IdHomeNumber})
        EXPECT_FALSE(zq::win::dlgItem(form, id)->isEnabled()) << id;
    // The grid is tried by an edit rather than by its enabled state: the same call ticks the box
    // for the administrator, and here the cell must stay 0.
    Edit(104, ColCreate);
    EXPECT_EQ(Cell(104, ColCreate), 0);
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(Text(IdGroupNames), QStringLiteral("Admins; sales"));
}

} // namespace
