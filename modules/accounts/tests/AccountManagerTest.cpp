// The account manager (view 41514) in the real host, offscreen, on a scratch
// database: the tree of groups and members beside the list, the search within
// a node or the whole table, the row limit, Find by RID, check marks, the view
// query, new accounts in a node, relation notes, Add existing and Delete.
#include "AccountsTestSupport.h"

#include "tests/support/DirManagerWindow.h"
#include "tests/support/RecordWindows.h"

#include "moduletables/CDAOTabAccount.h"

#include "core/CIniFile.h"
#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "host/views/CDynViewWindows.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CExtCombo.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "platform/qtlayer/ClipFormats.h"
#include "ui/grid/DragRecords.h"
#include "core/AppMessageBox.h"
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include "ui/frames/CDir4Frame.h"
#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/CRelFormView.h"
#include "ui/frames/CTabDir4View.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace {

using namespace zq::accountstest;

QString CellText(CExtGrid& grid, int row, int column)
{
    const int p = grid.Column(column).position;
    return p < 0 ? QString() : grid.GetCellText(row + 1, p + 1);
}
using zq::test::ModuleTestHost;

constexpr int Frame = 41514;
constexpr std::int64_t Members = 10405;
enum : unsigned { NewSimple = 41510, NewCompany = 41511, NewPerson = 41512, NewGroup = 41513, AddExisting = 33062 };

class AccountManager : public ::testing::Test, protected zq::test::DirManagerWindow
{
protected:
    AccountManager() : host(AccountsOptions()) {}

    void SetUp() override { ASSERT_TRUE(host.Start()) << host.Error().toStdString(); }

    CDAOTabAccount& Accounts() { return *host.Table<CDAOTabAccount>(104); }

    // An account written by the account writer; its rID.
    std::int64_t Account(const QString& name, int kind, const QString& prename = {}, const QString& lastname = {})
    {
        s_Account row;
        row.NAME = name;
        row.PRENAME = prename;
        row.LASTNAME = lastname;
        row.RESIDENCE_CITY = QStringLiteral("Town");
        EXPECT_EQ(Accounts().Add(host.Database(), &row, Language, kind), 0);
        ids[name] = row.REG_ID;
        return row.REG_ID;
    }
    void Link(std::int64_t group, std::int64_t member, const QString& note = {})
    {
        s_ObjectRelation2 link;
        link.REG_ID = group;
        link.LINK_REG_ID = member;
        link.REL_INDEX = Members;
        link.TEXT = note;
        EXPECT_EQ(host.Facade().m_tabObjectRelation2.Add(host.Database(), &link), 0);
    }
    // The stored note of the membership link, read back through the table object.
    QString NoteOf(std::int64_t from, std::int64_t to)
    {
        s_ObjectRelation2 link;
        host.Facade().m_tabObjectRelation2.Find(host.Database(), from, to, Members, &link);
        return link.TEXT;
    }
    int LinkCount(std::int64_t from, std::int64_t to)
    {
        return Count(host, "OBJECT_RELATION2 WHERE REL_INDEX = 10405 AND REG_ID = " + std::to_string(from)
                               + " AND LINK_REG_ID = " + std::to_string(to));
    }

    // Groups "Club" (Ann, Bob, Sub-club) and "Sub-club" (Carl), a company
    // "Acme" (Dora) and the loose "Eve"; the tree's roots are Club and Acme.
    void Seed()
    {
        const std::int64_t club = Account(QStringLiteral("Club"), 4);
        const std::int64_t sub = Account(QStringLiteral("Sub-club"), 4);
        const std::int64_t acme = Account(QStringLiteral("Acme"), 3);
        Link(club, Account(QStringLiteral("Ann Archer"), 2, QStringLiteral("Ann"), QStringLiteral("Archer")), QStringLiteral("chair"));
        Link(club, Account(QStringLiteral("Bob Baker"), 2, QString(), QStringLiteral("Baker")));
        Link(club, sub);
        Link(sub, Account(QStringLiteral("Carl Cook"), 2, QStringLiteral("Carl"), QStringLiteral("Cook")));
        Link(acme, Account(QStringLiteral("Dora Dyer"), 2, QStringLiteral("Dora"), QStringLiteral("Dyer")));
        Account(QStringLiteral("Eve Ember"), 1);
        UpdateCacheNow(host.Facade());
        CIniFile ini(host.GuiIni());
        ini.WriteString(QStringLiteral("ROOTELEMENTS"), RidText(club) + ";" + RidText(acme) + ";",
                        QStringLiteral("VIEW-%1").arg(Frame));
    }
    QString RidText(std::int64_t rID)
    {
        s_Registration reg;
        host.Facade().rID2RElem(rID, reg, false);
        return reg.REG_ID;
    }

    // The row limit a new installation has, unless a case sets one as the
    // user does in Preferences.
    void Open(std::optional<int> rowLimit = std::nullopt)
    {
        if (rowLimit)
            zq::test::SetRowLimit(host, *rowLimit);
        ASSERT_NO_FATAL_FAILURE(Seed());
        ASSERT_NO_FATAL_FAILURE(OpenManager(host, Frame, 10000));
        column = qobject_cast<CExtCombo*>(zq::win::dlgItem(list, 11017));
        ASSERT_NE(column, nullptr);
    }
    bool ReadToTheEnd() const
    {
        return zq::test::WaitFor([this] { return !grid->property("readingRows").toBool(); }, 20000);
    }

    void Search(const QString& typed, int searchColumn = 1, bool whole = false)
    {
        text->setText(typed);
        ASSERT_TRUE(column->SelectItem(searchColumn));
        ignoreTree->setChecked(whole);
        find->click();
    }
    std::set<std::string> Listed()
    {
        std::set<std::string> names;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            names.insert(CellText(*grid, r, 3).toStdString());
        return names;
    }
    int RowOf(const QString& name) { return grid->Data().FindRowByRegID(ids[name]); }
    bool Enabled(unsigned command)
    {
        zq::win::CmdState state;
        EXPECT_TRUE(list->onCommandState(command, state)) << command;
        return state.enabled;
    }
    // The grid's edit of a cell as it reaches the view; the view's answer.
    zq::win::LRESULT EditCell(int row, int col, const QString& value)
    {
        zq::grid::s_GridCellChange change;
        change.row = row;
        change.column = col;
        change.newText = value;
        return zq::win::sendMsg(list, zq::win::WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    }

    ModuleTestHost host;
    zq::test::RecordDialogAnswers dialogs;  // the picker's choice; Delete removes from the node
    std::map<QString, std::int64_t> ids;
    CExtCombo* column = nullptr;
};

TEST_F(AccountManager, TreeNodesAndMembersOfTheSelectedNode)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    CTreeEdit* t = tree->TreeCtrl();
    ASSERT_EQ(t->topLevelItemCount(), 2);
    QStringList roots {t->topLevelItem(0)->text(0), t->topLevelItem(1)->text(0)};
    roots.sort();
    EXPECT_EQ(roots, (QStringList {QStringLiteral("Acme"), QStringLiteral("Club")}));
    struct Case {
        const char* node;
        std::set<std::string> members;
    };
    const Case cases[] = {
        {"Club", {"Ann Archer", "Bob Baker", "Sub-club"}},
        {"Sub-club", {"Carl Cook"}},
        {"Acme", {"Dora Dyer"}},
        {"Carl Cook", {}},  // an account without members empties the list
    };
    Expand(ids[QStringLiteral("Club")]);
    Expand(ids[QStringLiteral("Sub-club")]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Select(ids[QString::fromUtf8(c.node)]);
        EXPECT_EQ(Listed(), c.members);
    }
    // Node texts are the accounts' names.
    Select(ids[QStringLiteral("Club")]);
    QStringList children;
    QTreeWidgetItem* club = tree->Node(ids[QStringLiteral("Club")])->items.front();
    for (int i = 0; i < club->childCount(); ++i)
        children << club->child(i)->text(0);
    children.sort();
    EXPECT_EQ(children, (QStringList {QStringLiteral("Ann Archer"), QStringLiteral("Bob Baker"), QStringLiteral("Sub-club")}));

    // The tree's child query reads the picture as a flag, never its bytes.
    host.Execute("UPDATE ACCOUNT SET PICTURE = x'FFD8FFE000104A464946' WHERE REG_ID = " + std::to_string(ids[QStringLiteral("Ann Archer")]));
    {
        CRecordsetU rs(&host.Database());
        rs.Open(CRecordset::forwardOnly,
                QStringLiteral("SELECT %1 FROM ACCOUNT t WHERE t.REG_ID IN (%2, %3) ORDER BY t.NAME")
                    .arg(Accounts().PrefixedColumns(QStringLiteral("t.")))
                    .arg(ids[QStringLiteral("Ann Archer")])
                    .arg(ids[QStringLiteral("Bob Baker")]),
                CRecordset::readOnly);
        std::vector<int> flags;
        while (!rs.IsEOF()) {
            s_Account row;
            int column = 0;
            Accounts().DB2Row(row, rs, column);
            flags.push_back(row.PICTURE);
            rs.MoveNext();
        }
        EXPECT_EQ(flags, (std::vector<int> {1, 0}));
    }

    // Custom name: "Last, First"; without a first name the last name alone.
    EXPECT_EQ(CellText(*grid, RowOf(QStringLiteral("Ann Archer")), 9), QStringLiteral("Archer, Ann"));
    EXPECT_EQ(CellText(*grid, RowOf(QStringLiteral("Bob Baker")), 9), QStringLiteral("Baker"));
    EXPECT_EQ(CellText(*grid, RowOf(QStringLiteral("Ann Archer")), 8), QStringLiteral("chair"));

    // The view query: the parent, 10405, ACCOUNT and the selection.
    grid->SetCurRow(RowOf(QStringLiteral("Bob Baker")));
    s_DynViewState state {};
    ZqIDList selected;
    EXPECT_EQ(zq::win::sendMsg(list, zq::win::WM_VIEW_QUERY, reinterpret_cast<zq::win::WPARAM>(&state),
                               reinterpret_cast<zq::win::LPARAM>(&selected)),
              1);
    EXPECT_EQ(state.parentRID, ids[QStringLiteral("Club")]);
    EXPECT_EQ(state.relIndex, Members);
    EXPECT_EQ(state.table, 104);
    EXPECT_EQ(state.selCount, 1);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), ids[QStringLiteral("Bob Baker")]);
    if (auto* frame = window->findChild<CDir4Frame*>())
        frame->Splitter()->setSizes({220, 680});
    EXPECT_FALSE(zq::test::Screenshot(window, QStringLiteral("accounts-manager-tree")).isEmpty());
}

TEST_F(AccountManager, SearchesWithinTheNodeOrTheWholeTable)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // No node selected nor bold: Find searches every account, and no node
    // is named beside it.
    auto* scope = list->findChild<QLabel*>(QStringLiteral("searchScope"));
    ASSERT_NE(scope, nullptr);
    Select(0);
    host.Answers().Clear();
    Search(QStringLiteral("Eve"));
    EXPECT_EQ(host.Answers().Count(), 0);
    EXPECT_EQ(Listed(), (std::set<std::string> {"Eve Ember"}));
    EXPECT_FALSE(scope->isVisibleTo(list));

    struct Case {
        const char* what;
        const char* node;  // nullptr: the whole table
        QString typed;
        int column;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"name within Club, members of members too", "Club", QStringLiteral("o"), 1, {"Bob Baker", "Carl Cook"}},
        {"last name within Acme", "Acme", QStringLiteral("Dy"), 2, {"Dora Dyer"}},
        {"the whole table", nullptr, QStringLiteral("E"), 1, {"Eve Ember"}},
        {"a quote matches itself", nullptr, QStringLiteral("'"), 1, {}},
        {"a % matches itself", nullptr, QStringLiteral("%"), 1, {}},
        {"city", nullptr, QStringLiteral("Town"), 3,
         {"Club", "Sub-club", "Acme", "Ann Archer", "Bob Baker", "Carl Cook", "Dora Dyer", "Eve Ember"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.node ? ids[QString::fromUtf8(c.node)] : 0);
        const std::set<std::string> before = Listed();
        host.Answers().Clear();
        Search(c.typed, c.column, c.node == nullptr);
        if (c.expected.empty()) {
            EXPECT_EQ(host.Answers().LastText(), QStringLiteral("No records found"));
            EXPECT_EQ(Listed(), before) << "the previous rows stay";
            continue;
        }
        EXPECT_EQ(host.Answers().Count(), 0);
        EXPECT_EQ(Listed(), c.expected);
        // The node that limited the search is named beside Find.
        EXPECT_EQ(scope->isVisibleTo(list), c.node != nullptr);
        if (c.node) {
            EXPECT_TRUE(scope->text().contains(QString::fromUtf8(c.node))) << scope->text().toStdString();
            // The searched node is bold, no item is selected.
            EXPECT_EQ(tree->GetSelectedRecord(), 0);
            EXPECT_EQ(tree->GetMarkedRecord(), ids[QString::fromUtf8(c.node)]);
            EXPECT_FALSE(Enabled(AddExisting)) << "no parent while a search result is shown";
        }
    }
    // The bold node serves the next search.
    Select(ids[QStringLiteral("Club")]);
    Search(QStringLiteral("Ann"));
    EXPECT_EQ(Listed(), (std::set<std::string> {"Ann Archer"}));
    Search(QStringLiteral("Bob"));
    EXPECT_EQ(Listed(), (std::set<std::string> {"Bob Baker"}));

    // Refresh after a search reloads the listed rows, it does not list the node.
    host.Execute("UPDATE ACCOUNT SET NAME = 'Bob Brewer' WHERE REG_ID = " + std::to_string(ids[QStringLiteral("Bob Baker")]));
    UpdateCacheNow(host.Facade());
    EXPECT_TRUE(list->onCommand(zq::frames::CmdRefresh));
    EXPECT_EQ(Listed(), (std::set<std::string> {"Bob Brewer"}));
}

TEST_F(AccountManager, RowLimitFindRidAndCheckMarks)
{
    ASSERT_NO_FATAL_FAILURE(Open(3));
    host.Answers().Clear();
    Search(QStringLiteral("Town"), 3, true);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("More than 3 records found. Result is truncated"));
    EXPECT_EQ(grid->Data().RowCount(), 4) << "gridmax + 1 rows";

    // Find by RID: an account that is not listed is added and selected; a
    // record of another table is not found.
    Select(ids[QStringLiteral("Acme")]);
    auto* view = static_cast<CItemFormView*>(list);
    EXPECT_EQ(view->Find(1, RidText(ids[QStringLiteral("Eve Ember")])), 1);
    EXPECT_EQ(grid->GetCurRow(), RowOf(QStringLiteral("Eve Ember")));
    const std::string anyLanguage = host.Scratch().attach().queryValue("SELECT FIRST 1 ID FROM REGISTRATION WHERE OID <> 104");
    EXPECT_EQ(view->Find(1, RidText(std::stoll(anyLanguage))), 0);

    // A check mark colours the row and survives a new listing.
    Select(ids[QStringLiteral("Club")]);
    const int ann = RowOf(QStringLiteral("Ann Archer"));
    grid->BeginEdit(ann + 1, grid->Column(0).position + 1, false, 10000, 0);
    EXPECT_EQ(grid->Data().GetRow(RowOf(QStringLiteral("Ann Archer"))).backColor, 0xFFA0A0u);
    // Listed again (the node's members, then a search that finds her too).
    EXPECT_TRUE(list->onCommand(zq::frames::CmdRefresh));
    EXPECT_EQ(grid->Data().GetRow(RowOf(QStringLiteral("Ann Archer"))).backColor, 0xFFA0A0u);
    Search(QStringLiteral("Ann"));
    EXPECT_EQ(grid->Data().GetRow(RowOf(QStringLiteral("Ann Archer"))).backColor, 0xFFA0A0u);
    Select(ids[QStringLiteral("Club")]);
    EXPECT_EQ(grid->Data().GetRow(RowOf(QStringLiteral("Bob Baker"))).backColor, 0xFFFFFFu);
}

// A new profile stores no row limit: a search lists every match, unasked.
TEST_F(AccountManager, ANewProfileListsEveryMatch)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    host.Answers().Clear();
    Search(QStringLiteral("Town"), 3, true);
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
    EXPECT_EQ(grid->Data().RowCount(), 8);
}

// 350 accounts "Street 000" ... "Street 349" (rIDs from 7000000, IDs from
// 8000000), members of the group `group` when one is given: more than the
// first page, so that a list of them is still being read when the user acts.
constexpr int Many = 350;
void SeedStreets(ModuleTestHost& host, std::int64_t group = 0)
{
    const std::string link = group == 0 ? std::string()
                                        : "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) "
                                          "VALUES (9000000 + :I, " + std::to_string(group) + ", :R, 10405); ";
    host.Execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; BEGIN WHILE (I < " + std::to_string(Many)
                 + ") DO BEGIN R = 7000000 + :I; "
                   "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\", DEFAULT_LANGUAGE) "
                   "VALUES (:R, '1' || :R, 'ACCOUNT', 1, 1, 104, 1, 0, 1021); "
                   "INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (8000000 + :I, :R, 'Street ' || LPAD(:I, 3, '0')); "
                 + link + "I = I + 1; END END");
}

TEST_F(AccountManager, LongListsShowTheirFirstRowsWhileTheRestIsRead)
{
    SeedStreets(host);
    ASSERT_NO_FATAL_FAILURE(Open());
    UpdateCacheNow(host.Facade());
    const auto rowsSorted = [&](bool descending) {
        for (int r = 1; r < grid->Data().RowCount(); ++r) {
            const QString a = CellText(*grid, r - 1, 3), b = CellText(*grid, r, 3);
            if (descending ? a.compare(b, Qt::CaseInsensitive) < 0 : a.compare(b, Qt::CaseInsensitive) > 0)
                return false;
        }
        return true;
    };
    const int nameColumn = grid->Column(3).position + 1;

    // Find shows the first page at once; the rest arrives while events are handled.
    Search(QStringLiteral("Street"), 1, true);
    const int first = grid->Data().RowCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, Many) << "only the first page before the user's next event";

    // Before the last row arrives: a sort (descending), and a change notice
    // of a listed record and of one not read yet.
    grid->SortByColumn(nameColumn, true);
    host.Execute("UPDATE ACCOUNT SET NAME = 'Street 000 renamed' WHERE ID = 8000000");
    host.Execute("UPDATE ACCOUNT SET NAME = 'Street 340 renamed' WHERE ID = 8000340");
    UpdateCacheNow(host.Facade());
    host.NotifyRecordChanged(7000000);
    host.NotifyRecordChanged(7000340);

    ASSERT_TRUE(ReadToTheEnd());
    EXPECT_EQ(grid->Data().RowCount(), Many) << "every record once";
    EXPECT_TRUE(rowsSorted(true)) << "rows read after the sort are sorted in";
    EXPECT_EQ(CellText(*grid, 0, 3), QStringLiteral("Street 349"));
    EXPECT_GE(grid->Data().FindRowByRegID(7000000), 0);
    EXPECT_EQ(CellText(*grid, grid->Data().FindRowByRegID(7000000), 3), QStringLiteral("Street 000 renamed"));
    EXPECT_EQ(CellText(*grid, grid->Data().FindRowByRegID(7000340), 3), QStringLiteral("Street 340 renamed"));

    // A view closed while its list is read goes cleanly.
    Search(QStringLiteral("Street"), 1, true);
    EXPECT_LT(grid->Data().RowCount(), Many);
    window->close();
    delete window.data();
    zq::test::HandlePending();
    EXPECT_TRUE(window.isNull());
}

TEST_F(AccountManager, WritesWhileAListIsReadKeepTheirOutcome)
{
    // The list's statement stays open on the connection the user saves on.
    SeedStreets(host);
    ASSERT_NO_FATAL_FAILURE(Open());
    UpdateCacheNow(host.Facade());
    CExtDatabase& db = host.Database();
    Search(QStringLiteral("Street"), 1, true);
    ASSERT_LT(grid->Data().RowCount(), Many);

    // A save: the account writer's own transaction, committed.
    Account(QStringLiteral("Street saved"), 1);
    // A save the database refuses half-way: the caller's transaction takes a
    // new account, then a row with a key in use; everything is rolled back.
    // The user's events are handled in the middle (a question asked while
    // saving): no row is read while the transaction is open.
    ASSERT_TRUE(db.BeginTrans());
    s_Account lost;
    lost.NAME = QStringLiteral("Street lost");
    EXPECT_EQ(Accounts().Add(db, &lost, Language, 1), 0);
    const int before = grid->Data().RowCount();
    // The reading runs on a zero timer, due at every pass of the event loop:
    // in two passes it has met the open transaction.
    ASSERT_TRUE(grid->property("readingRows").toBool());
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(grid->Data().RowCount(), before) << "nothing read inside the user's transaction";
    EXPECT_THROW(db.ExecuteSQL(QStringLiteral("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (8000000, 7000000, 'x')")),
                 CDBException);
    ASSERT_TRUE(db.Rollback());

    // The reading goes on after both and lists every record once.
    ASSERT_TRUE(ReadToTheEnd()) << grid->Data().RowCount();
    const std::set<std::string> names = Listed();
    EXPECT_EQ(static_cast<int>(names.size()), grid->Data().RowCount()) << "no record twice";
    for (int i = 0; i < Many; ++i)
        EXPECT_EQ(names.count(QStringLiteral("Street %1").arg(i, 3, 10, QLatin1Char('0')).toStdString()), 1u) << i;
    EXPECT_EQ(names.count("Street lost"), 0u);
    EXPECT_EQ(Count(host, "ACCOUNT WHERE NAME = 'Street saved'"), 1);
    EXPECT_EQ(Count(host, "ACCOUNT WHERE NAME = 'Street lost'"), 0) << "the refused save left nothing";
    EXPECT_EQ(Count(host, "REGISTRATION WHERE ID = " + std::to_string(lost.REG_ID)), 0);
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();

    // The connection serves the next search as before.
    Search(QStringLiteral("Street saved"), 1, true);
    EXPECT_EQ(Listed(), (std::set<std::string> {"Street saved"}));
}

TEST_F(AccountManager, AListOfANodeReadsItsOwnMembersWhenAnotherSearchFillsTheTemporaryRows)
{
    // A search below a node reads the members the connection's temporary
    // rows hold; another search fills them anew while the first still reads.
    const std::int64_t streets = Account(QStringLiteral("Streets"), 4);
    SeedStreets(host, streets);
    ASSERT_NO_FATAL_FAILURE(Open());
    Link(ids[QStringLiteral("Club")], streets);
    UpdateCacheNow(host.Facade());
    Expand(ids[QStringLiteral("Club")]);
    Select(streets);
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == Many; }, 20000));
    Search(QStringLiteral("Street "), 1, false);
    ASSERT_LT(grid->Data().RowCount(), Many);
    ASSERT_EQ(host.Services()->FillRelTemp(ids[QStringLiteral("Acme")], Members, 0, nullptr, nullptr), 1);
    zq::test::HandlePending();
    EXPECT_FALSE(grid->property("readingRows").toBool()) << "read to its end before the rows were filled anew";
    EXPECT_EQ(grid->Data().RowCount(), Many) << "every member of the node";
}

TEST_F(AccountManager, NewAccountsInANode)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Without a node all four are enabled.
    Select(0);
    for (const unsigned command : {NewSimple, NewCompany, NewPerson, NewGroup})
        EXPECT_TRUE(Enabled(command)) << command;
    // In a company: a person only while its relation is allowed.
    Select(ids[QStringLiteral("Acme")]);
    EXPECT_TRUE(Enabled(NewPerson));
    EXPECT_FALSE(Enabled(NewSimple));
    host.Execute("DELETE FROM OBJECT_RELATION_ALLOW WHERE OID = 104 AND OTYPE = 3 AND LINK_OID = 104 AND LINK_OTYPE = 2 "
                 "AND REL_INDEX = 10405");
    UpdateCacheNow(host.Facade());
    EXPECT_FALSE(Enabled(NewPerson));

    struct Case {
        unsigned command;
        int kind;
        int set0;
    };
    const std::int64_t club = ids[QStringLiteral("Club")];
    for (const Case& c : {Case {NewSimple, 1, 0}, Case {NewCompany, 3, 0}, Case {NewPerson, 2, 16}, Case {NewGroup, 4, 0}}) {
        SCOPED_TRACE(c.kind);
        Select(club);
        const int before = Count(host, "ACCOUNT");
        EXPECT_TRUE(list->onCommand(c.command));
        EXPECT_EQ(Count(host, "ACCOUNT"), before + 1);
        const std::string created = host.Scratch().attach().queryValue("SELECT MAX(REG_ID) FROM ACCOUNT");
        const std::int64_t rID = std::stoll(created);
        EXPECT_EQ(Value(host, "OTYPE", "REGISTRATION WHERE ID = " + created), "=" + std::to_string(c.kind));
        EXPECT_EQ(Value(host, "SET0", "ACCOUNT WHERE REG_ID = " + created), "=" + std::to_string(c.set0));
        EXPECT_EQ(LinkCount(club, rID), 1);
        EXPECT_EQ(grid->GetCurRow(), grid->Data().FindRowByRegID(rID)) << "listed and selected";
    }
}

// An account that becomes a member of the node shown (made or linked in
// another window) is listed with its notice; one that does not stays out.
TEST_F(AccountManager, AMemberMadeElsewhereIsListedUnderItsNode)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::int64_t club = ids[QStringLiteral("Club")];
    Select(club);
    const std::int64_t member = Account(QStringLiteral("Fay Fisher"), 2, QStringLiteral("Fay"), QStringLiteral("Fisher"));
    const std::int64_t outsider = Account(QStringLiteral("Gil Grant"), 2, QStringLiteral("Gil"), QStringLiteral("Grant"));
    Link(club, member);
    UpdateCacheNow(host.Facade());
    host.NotifyRecordChanged(member);
    host.NotifyRecordChanged(outsider);
    EXPECT_TRUE(zq::test::WaitFor([&] { return Listed().count("Fay Fisher") == 1; }));
    EXPECT_EQ(Listed().count("Gil Grant"), 0u);
}

// The members of a node when the program's connection has ended (what a
// lost connection is to it): a notice of a listed member, whose
// registration the cache has forgotten, reads nothing. The member stays
// listed as it shows, and nothing says it is gone.
TEST_F(AccountManager, AMemberWhoseReadFailsStaysListed)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Select(ids[QStringLiteral("Club")]);
    ASSERT_TRUE(zq::test::WaitFor([&] { return Listed().count("Ann Archer") == 1; }));
    const std::set<std::string> before = Listed();
    const std::int64_t ann = ids[QStringLiteral("Ann Archer")];
    CDynDatabase& facade = host.Facade();
    facade.m_tabRegistration.ForgetRow(ann);
    host.EndConnection();

    host.Answers().Clear();
    host.NotifyRecordChanged(ann);
    zq::test::HandlePending();
    EXPECT_EQ(Listed(), before);
    for (const zq::RecordedMessage& m : host.Answers().Messages())
        EXPECT_FALSE(m.text.contains(QStringLiteral("no longer exists"))) << m.text.toStdString();
}

TEST_F(AccountManager, RelationNotesAddExistingAndDelete)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::int64_t club = ids[QStringLiteral("Club")];
    Select(club);
    // The note is written to the membership link only.
    EXPECT_EQ(EditCell(RowOf(QStringLiteral("Bob Baker")), 8, QStringLiteral("treasurer")), 1);
    EXPECT_EQ(NoteOf(club, ids[QStringLiteral("Bob Baker")]), QStringLiteral("treasurer"));
    EXPECT_EQ(NoteOf(club, ids[QStringLiteral("Ann Archer")]), QStringLiteral("chair"));
    // A row listed by a search has no link: refused, no row written.
    const int links = Count(host, "OBJECT_RELATION2");
    Search(QStringLiteral("Eve"), 1, true);
    host.Answers().Clear();
    EXPECT_EQ(EditCell(RowOf(QStringLiteral("Eve Ember")), 8, QStringLiteral("orphan")), 0);
    EXPECT_EQ(host.Answers().Count(), 1);
    EXPECT_EQ(Count(host, "OBJECT_RELATION2"), links);

    // A locked group: note edits, new accounts and Add existing are refused.
    Select(club);
    host.Execute("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + std::to_string(club));
    UpdateCacheNow(host.Facade());
    host.Answers().Clear();
    EXPECT_EQ(EditCell(RowOf(QStringLiteral("Ann Archer")), 8, QStringLiteral("refused")), 0);
    const int accounts = Count(host, "ACCOUNT");
    list->onCommand(NewSimple);
    const std::int64_t pick = ids[QStringLiteral("Eve Ember")];
    dialogs.Choose(pick);
    list->onCommand(AddExisting);
    EXPECT_EQ(host.Answers().Count(), 3);
    EXPECT_EQ(Count(host, "ACCOUNT"), accounts);
    EXPECT_EQ(LinkCount(club, pick), 0);
    EXPECT_EQ(NoteOf(club, ids[QStringLiteral("Ann Archer")]), QStringLiteral("chair"));
    host.Execute("UPDATE REGISTRATION SET UMASK = 1 WHERE ID = " + std::to_string(club));
    UpdateCacheNow(host.Facade());

    // Add existing links the chosen record and lists it.
    EXPECT_TRUE(Enabled(AddExisting));
    EXPECT_TRUE(list->onCommand(AddExisting));
    EXPECT_EQ(LinkCount(club, pick), 1);
    EXPECT_GE(RowOf(QStringLiteral("Eve Ember")), 0);

    // Delete, removing from the group: only the membership goes.
    grid->SetCurRow(RowOf(QStringLiteral("Eve Ember")));
    EXPECT_TRUE(list->onCommand(zq::frames::CmdDelete));
    EXPECT_EQ(LinkCount(club, pick), 0);
    EXPECT_EQ(Count(host, "ACCOUNT WHERE REG_ID = " + std::to_string(pick)), 1);
}

// ---------------------------------------------------------------- the accounts page of a record

// A record window of the record with the "Accounts" page below a stand-in
// upper view (the account forms are not part of this test).
class AccountsPage : public AccountManager
{
protected:
    static constexpr int StandInView = 49911;
    void SetUp() override
    {
        AccountManager::SetUp();
        static const s_DynView standIn =
            zq::dyn::ViewOfClass(StandInView, u"Stand-in", &CRelFormView::staticMetaObject, DYNVIEW_RECORD);
        host.Services()->AddView(&standIn);
        const QVariant limit(100);
        host.Services()->SetOption(u"gridmax", &limit);
        ASSERT_NO_FATAL_FAILURE(Seed());
    }
    // The page of the record's window; null when it does not show.
    CRelFormView* Page(std::int64_t rID)
    {
        auto frame = std::make_unique<CRecordSplitFrame>(rID);
        frame->SetViews({StandInView}, {41507});
        if (!frame->Create())
            return nullptr;
        frame->resize(800, 600);
        frame->show();
        if (!frame->LowerFolder())
            frame->RouteCommand(zq::frames::CmdChildWindow);  // the lower area with its page
        windows.push_back(std::move(frame));
        CRelFormView* page = nullptr;
        zq::test::WaitFor([&] {
            for (CRelFormView* v : windows.back()->findChildren<CRelFormView*>())
                if (zq::win::dlgItem(v, 10000) && !zq::win::dlgItem(v, 10706))
                    page = v;
            return page != nullptr;
        });
        if (page)
            grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(page, 10000));
        list = page;
        return page;
    }
    void TearDown() override
    {
        windows.clear();
        AccountManager::TearDown();
    }
    QMimeData* Drag(std::int64_t record, std::int64_t from, std::int64_t table = 104)
    {
        auto* data = new QMimeData;
        data->setData(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid()), zq::grid::BuildRidBlock({RidText(record)}));
        data->setData(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRidInfo()),
                      zq::grid::BuildRidInfo(from ? RidText(from) : QString(), RidText(record), table, Members, 0, 1, 1));
        return data;
    }
    // Drags the data over the page's grid and drops it; the action taken.
    Qt::DropAction DropOn(QMimeData* data, Qt::KeyboardModifiers modifiers)
    {
        QWidget* target = grid->viewport();
        const QPoint at(10, 10);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        Qt::DropAction action = Qt::IgnoreAction;
        QDragEnterEvent enter(at, offered, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &enter);
        if (enter.isAccepted()) {
            QDropEvent drop(at, offered, data, Qt::LeftButton, modifiers);
            QApplication::sendEvent(target, &drop);
            action = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        }
        delete data;
        return action;
    }

    std::vector<std::unique_ptr<CRecordSplitFrame>> windows;
};

TEST_F(AccountsPage, MembersNotesAndNewAccountCommands)
{
    const std::int64_t club = ids[QStringLiteral("Club")];
    ASSERT_NE(Page(club), nullptr);
    EXPECT_EQ(Listed(), (std::set<std::string> {"Ann Archer", "Bob Baker", "Sub-club"}));
    EXPECT_EQ(CellText(*grid, RowOf(QStringLiteral("Bob Baker")), 9), QStringLiteral("Baker"));
    for (const unsigned command : {NewSimple, NewCompany, NewPerson, NewGroup})
        EXPECT_TRUE(Enabled(command)) << command;

    // A row above goes with a change notice; the note of a later row still
    // goes to its own link.
    const std::int64_t ann = ids[QStringLiteral("Ann Archer")];
    host.Execute("DELETE FROM OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(club) + " AND LINK_REG_ID = "
                 + std::to_string(ann));
    UpdateCacheNow(host.Facade());
    host.NotifyRecordChanged(ann);
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf(QStringLiteral("Ann Archer")) < 0; }));
    EXPECT_EQ(EditCell(RowOf(QStringLiteral("Sub-club")), 8, QStringLiteral("juniors")), 1);
    EXPECT_EQ(NoteOf(club, ids[QStringLiteral("Sub-club")]), QStringLiteral("juniors"));
    EXPECT_EQ(NoteOf(club, ids[QStringLiteral("Bob Baker")]), QString());

    // The name columns open the account and keep the cell.
    host.ClearLog();
    EXPECT_EQ(EditCell(RowOf(QStringLiteral("Bob Baker")), 3, QStringLiteral("typed")), 0);
    EXPECT_EQ(EditCell(RowOf(QStringLiteral("Bob Baker")), 9, QStringLiteral("typed")), 0);
    EXPECT_EQ(host.CountLogged(QStringLiteral("record %1 not opened").arg(ids[QStringLiteral("Bob Baker")])), 0);
    EXPECT_TRUE(zq::host::views::ViewWindows().IsRecordOpen(ids[QStringLiteral("Bob Baker")], 0));
    EXPECT_EQ(CellText(*grid, RowOf(QStringLiteral("Bob Baker")), 3), QStringLiteral("Bob Baker"));

    // A new member from the page.
    const int before = Count(host, "OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(club));
    EXPECT_TRUE(list->onCommand(NewPerson));
    EXPECT_EQ(Count(host, "OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(club)), before + 1);
    EXPECT_EQ(grid->Data().RowCount(), 3);

    // On a record that is not an account the commands are disabled.
    const std::string other = host.Scratch().attach().queryValue("SELECT FIRST 1 ID FROM REGISTRATION WHERE OID <> 104");
    ASSERT_NE(Page(std::stoll(other)), nullptr);
    for (const unsigned command : {NewSimple, NewCompany, NewPerson, NewGroup})
        EXPECT_FALSE(Enabled(command)) << command;
    EXPECT_TRUE(Listed().empty());
}

TEST_F(AccountsPage, DropsCopyOrMoveMembershipsAndRefuseTheRecordItself)
{
    const std::int64_t club = ids[QStringLiteral("Club")];
    const std::int64_t sub = ids[QStringLiteral("Sub-club")];
    const std::int64_t acme = ids[QStringLiteral("Acme")];
    const std::int64_t carl = ids[QStringLiteral("Carl Cook")];
    const std::int64_t dora = ids[QStringLiteral("Dora Dyer")];
    ASSERT_NE(Page(club), nullptr);
    host.Answers().SetAnswer(IDYES);
    EXPECT_EQ(DropOn(Drag(club, 0), Qt::NoModifier), Qt::IgnoreAction) << "the group onto its own list";
    EXPECT_EQ(DropOn(Drag(carl, sub, 35), Qt::ShiftModifier), Qt::IgnoreAction) << "from a list of another table";
    EXPECT_EQ(LinkCount(club, carl), 0);

    EXPECT_EQ(DropOn(Drag(carl, sub), Qt::NoModifier), Qt::CopyAction);
    EXPECT_EQ(LinkCount(club, carl), 1);
    EXPECT_EQ(LinkCount(sub, carl), 1);
    EXPECT_EQ(DropOn(Drag(dora, acme), Qt::ShiftModifier), Qt::MoveAction);
    EXPECT_EQ(LinkCount(club, dora), 1);
    EXPECT_EQ(LinkCount(acme, dora), 0);
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf(QStringLiteral("Dora Dyer")) >= 0 && RowOf(QStringLiteral("Carl Cook")) >= 0; }));
    EXPECT_FALSE(zq::test::Screenshot(windows.back().get(), QStringLiteral("accounts-manager-group-page")).isEmpty());
}

} // namespace
