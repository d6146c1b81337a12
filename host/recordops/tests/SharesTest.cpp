// The shares of records and the share information: routed databases as
// columns, hidden rows until "All databases", deleted rows, the walk to
// referencing records with its truncation question, the share information
// of a cell, and the saved grid layout.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/CRecordDetailsDlg.h"
#include "host/recordops/CShareInfoDlg.h"
#include "host/recordops/CSharesDlg.h"
#include "host/recordops/RecordInfo.h"
#include "host/recordops/RecordShares.h"

#include "ui/CExtCombo.h"
#include "ui/frames/FrameData.h"
#include "ui/grid/CExtGrid.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace zq::recopstest;
using zq::host::recordops::ShowShares;

namespace {

// Raised before each use, so the first TRANSFER row gets ID 700001. It is kept outside the fixture
// because gtest builds a new fixture object per test; a member would start over and hand out the
// same IDs again.
std::int64_t g_nextTransfer = 700000;

// Each test starts from a known routing table: this database alone, with no parent. Tests then
// write bases and transfers by plain SQL, open the windows through ShowShares or directly, and
// read the grid back. Nested modal dialogs are examined from the prepareDialog hook, because they
// are finished by the time the call that opened them returns.
class SharesTest : public RecordOpsTest {
protected:
    void SetUp() override
    {
        RecordOpsTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_savedIni = zq::host::Context().guiIniPath;
        // The path is redirected before a test can open a window, so the saved grid layout goes
        // into the temporary directory and not into the real settings.
        // ModelessDialogsAreIndependentAndSaveTheirLayout reads the file back from here.
        zq::host::Context().guiIniPath = m_dir.filePath(QStringLiteral("gui.ini"));
        CDynDatabase& f = Facade();
        // The fixture owns this object and SetFrameData receives a bare pointer to it. TearDown
        // therefore sets the pointer to null before the member is destroyed with the fixture.
        m_frameData = std::make_unique<zq::frames::SqlFrameData>(&f.m_database);
        m_frameData->SetThisDatabase(f.m_DBID);
        m_frameData->SetCurrentUser(f.m_currentUserID);
        zq::frames::SetFrameData(m_frameData.get());
        // Only this database to begin with: each test adds the ones it needs.
        Execute("DELETE FROM ABASE WHERE DB_ID <> " + std::to_string(f.m_DBID));
        Execute("UPDATE ABASE SET ROUTING_DB = 0 WHERE DB_ID = " + std::to_string(f.m_DBID));
        // The two statements above go past the facade, so its cache is brought up to date before a
        // test relies on it. AddBase does the same after its insert.
        UpdateCacheNow(f);
    }
    void TearDown() override
    {
        // Remaining windows go first, while the frame data and the ini path they were opened with
        // are still in place. topLevelWidgets() returns a list of its own, so deleting a window
        // does not disturb the loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CSharesDlg*>(w))
                delete w;
        zq::frames::SetFrameData(nullptr);
        zq::host::Context().guiIniPath = m_savedIni;
        RecordOpsTest::TearDown();
    }

    // Two numbers identify a base and must not be mixed up: transfers refer to the row's ID
    // (5001), routing refers to DB_ID (11). A base gets a column at once when its type is 1 and
    // its routing is this database's DB_ID. The name is placed in the statement as it is, so it
    // must not contain a quote.
    void AddBase(std::int64_t id, const std::string& name, int dbID, int type, int routing)
    {
        Execute("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (" + std::to_string(id) + ", '" + name
                + "', " + std::to_string(dbID) + ", " + std::to_string(type) + ", " + std::to_string(routing) + ")");
        UpdateCacheNow(Facade());
    }
    // The operations are character codes passed as numbers, so 'S' is stored as 83, and 0 stands
    // for no operation. An empty shareRid is stored as NULL. The fixed time, the 77 and the owner
    // 0 are what the share information test expects to read back.
    std::int64_t AddTransfer(std::int64_t rID, std::int64_t remote, const std::string& shareRid, int type, int op,
                             int remoteOp)
    {
        // Returned to the caller because the grid cells carry this ID as their key.
        const std::int64_t id = ++g_nextTransfer;
        Execute("INSERT INTO TRANSFER (ID, REG_ID, REMOTE_DB, SHARE_RID, \"TYPE\", OPERATION, REMOTE_OPERATION, "
                "\"TIMESTAMP\", EXPORT_TRANS_ID, OWNER) VALUES (" + std::to_string(id) + ", " + std::to_string(rID) + ", "
                + std::to_string(remote) + ", " + (shareRid.empty() ? std::string("NULL") : "'" + shareRid + "'") + ", "
                + std::to_string(type) + ", " + std::to_string(op) + ", " + std::to_string(remoteOp)
                + ", '2026-01-02 03:04:05', 77, 0)");
        return id;
    }
    // Two databases routed through this one, one routed through the first.
    void AddRoutedBases()
    {
        // Far and Sleeping each miss one condition for a column of their own: Far is routed
        // through DB_ID 11, which is North, and Sleeping has type 0. Both appear only once "All
        // databases" is on.
        AddBase(5001, "North", 11, 1, Facade().m_DBID);
        AddBase(5002, "South", 12, 1, Facade().m_DBID);
        AddBase(5003, "Far", 13, 1, 11);
        AddBase(5004, "Sleeping", 14, 0, Facade().m_DBID);
    }
    // Hidden windows are left out, so a closed window no longer counts even if its object still
    // exists. The order is whatever Qt returns; tests with two windows must not depend on it.
    static std::vector<CSharesDlg*> Windows()
    {
        std::vector<CSharesDlg*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CSharesDlg*>(w); d && d->isVisible())
                out.push_back(d);
        return out;
    }
    // The result counts from 0 and is -1 when no column has the title. Columns 0 and 1 are the
    // fixed ones, so the tests check for at least 2 to prove that a database column was found.
    static int ColumnOf(const CExtGrid& grid, const QString& title)
    {
        for (int i = 0; i < grid.ColumnCount(); ++i)
            if (grid.Column(i).Title() == title)
                return i;
        return -1;
    }
    // GetCellText counts rows and columns from 1, while Data() and Column() count from 0. The
    // shift is made here, so Cell(grid, 0, 2) reads GetCellText(1, 3), the first database column.
    static QString Cell(const CExtGrid& grid, int row, int column) { return grid.GetCellText(row + 1, column + 1); }

    // QTemporaryDir removes the directory with its contents when the fixture is destroyed, so no
    // layout is carried from one test to the next.
    QTemporaryDir m_dir;
    QString m_savedIni;
    std::unique_ptr<zq::frames::SqlFrameData> m_frameData;
};

TEST_F(SharesTest, RoutedDatabasesAreColumnsAndOthersWaitForAllDatabases)
{
    AddRoutedBases();
    const std::int64_t rID = AddItem("shared");
    // The three transfers differ on purpose: one with a share RID and a local operation, one
    // without a RID but with both operations, and one for a base that has no column yet.
    const std::int64_t north = AddTransfer(rID, 5001, "81000001", 1, 'S', 0);
    const std::int64_t south = AddTransfer(rID, 5002, "", 0, 'P', 'C');
    AddTransfer(rID, 5003, "83000003", 1, 0, 'N');
    ZqIDList records;
    records.Add(rID);
    ZqIDList databases;
    // Called through the host's service table, where the other tests call the function directly.
    // The window is still open after the call, so it can be looked up afterwards.
    zq::host::Services()->ShowShares(&records, &databases, 1);
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    CSharesDlg& dlg = *windows[0];
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Shares"));
    EXPECT_EQ(databases.size(), 0u) << "the caller's list is copied, not filled";
    const CExtGrid& grid = *dlg.Grid();
    ASSERT_EQ(grid.ColumnCount(), 4) << "two fixed columns and the two active routed databases";
    EXPECT_EQ(grid.Column(0).Title(), QStringLiteral("Write permission"));
    EXPECT_EQ(grid.Column(1).Title(), QStringLiteral("Name"));
    EXPECT_EQ(grid.Column(2).Title(), QStringLiteral("North"));
    EXPECT_EQ(grid.Column(3).Title(), QStringLiteral("South"));
    ASSERT_EQ(grid.Data().RowCount(), 1);
    EXPECT_EQ(Cell(grid, 0, 1), QStringLiteral("shared"));
    // The parts are share RID, Y or N for type 1 or 0, operation and remote operation. For North,
    // type 1 with 'S' and 0 gives C:Y, O:S and a blank after R:, since a code of 0 is shown as a
    // space.
    EXPECT_EQ(Cell(grid, 0, 2), QStringLiteral("S:81000001,C:Y,O:S,R: "));
    // A NULL share RID leaves nothing after S:, yet the cell is still filled, because the transfer
    // itself exists.
    EXPECT_EQ(Cell(grid, 0, 3), QStringLiteral("S:,C:N,O:P,R:C"));
    // The key is the ID of the TRANSFER row behind the cell, the same number that
    // CShareInfoDlg::DoModal takes as its second argument.
    EXPECT_EQ(grid.Data().GetRow(0).cells.at(2).key, north);
    EXPECT_EQ(grid.Data().GetRow(0).cells.at(3).key, south);
    EXPECT_EQ(grid.Data().GetRow(0).rID, rID);
    EXPECT_EQ(grid.Data().GetRow(0).key, rID) << "the record's ID in its data table";

    dlg.AllDatabases()->click();
    // Looked up by title because the test does not fix where the additional columns are inserted
    // among the others.
    const int far = ColumnOf(grid, QStringLiteral("Far"));
    ASSERT_GE(far, 2);
    EXPECT_EQ(Cell(grid, 0, far), QStringLiteral("S:83000003,C:Y,O: ,R:N"));
    EXPECT_GE(ColumnOf(grid, QStringLiteral("Sleeping")), 2);
    EXPECT_EQ(Cell(grid, 0, ColumnOf(grid, QStringLiteral("North"))), QStringLiteral("S:81000001,C:Y,O:S,R: "));
    // The column is there but the record has no transfer to this base, so the cell stays empty
    // instead of showing the pattern with blanks.
    EXPECT_EQ(Cell(grid, 0, ColumnOf(grid, QStringLiteral("Sleeping"))), QString());

    // The button works as a switch: a second click takes the additional columns away again.
    dlg.AllDatabases()->click();
    EXPECT_EQ(grid.ColumnCount(), 4);
    EXPECT_EQ(ColumnOf(grid, QStringLiteral("Far")), -1);
}

TEST_F(SharesTest, DeletedRecordsAreLightRedAndKeepTheirStateMark)
{
    const std::int64_t deleted = AddItem("deleted");
    const std::int64_t plain = AddItem("plain");
    const std::int64_t other = AddItem("other", 424242);
    // Type 1 is what turns the row light red and gives it the "!" mark below. The change is made
    // in the table directly, so the cache has to be refreshed before the window is opened.
    Execute("UPDATE REGISTRATION SET \"TYPE\" = 1, UMASK = 0 WHERE ID = " + std::to_string(deleted));
    UpdateCacheNow(Facade());
    ZqIDList records;
    records.Add(deleted);
    records.Add(plain);
    records.Add(other);
    ShowShares(&records, nullptr, 1);
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    const CExtGrid& grid = *windows[0]->Grid();
    ASSERT_EQ(grid.Data().RowCount(), 3);
    EXPECT_EQ(grid.ColumnCount(), 2) << "no routed databases";
    // Rows are found by record ID, so the test holds whatever order the grid puts them in.
    std::map<std::int64_t, int> rowOf;
    for (int r = 0; r < 3; ++r)
        rowOf[grid.Data().GetRow(r).rID] = r;
    EXPECT_EQ(grid.Data().GetRow(rowOf[deleted]).backColor, zq::win::rgb(255, 128, 128));
    EXPECT_EQ(Cell(grid, rowOf[deleted], 0), QStringLiteral("!"));
    EXPECT_EQ(grid.Data().GetRow(rowOf[plain]).backColor, zq::win::rgb(255, 255, 255));
    EXPECT_EQ(Cell(grid, rowOf[plain], 0), QString());
    EXPECT_EQ(Cell(grid, rowOf[other], 0), QStringLiteral("#"));
}

// The loop runs i from 0 to 1499 and writes links from records 9000000 to 9001499, so the 1500
// links also stand for 1500 different referencing records, well over the limit of 1000.
TEST_F(SharesTest, RefUpAsksBeforeTruncatingLongLists)
{
    const std::int64_t target = AddItem("popular");
    // 1500 link rows from distinct records to the target, in one statement.
    Execute("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 1500) DO BEGIN "
            "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(8000000)
            + " + :i, " + std::to_string(9000000) + " + :i, " + std::to_string(target) + ", 77); i = i + 1; END END");
    ZqIDList records;
    records.Add(target);
    ShowShares(&records, nullptr, 1);
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    CSharesDlg& dlg = *windows[0];
    // OnRefUp starts from the current row; without one it would only ask for a row and the
    // question about truncating would never appear.
    ASSERT_EQ(dlg.Grid()->GetCurRow(), 0) << "the first row is current";

    // Cancel does not stop the walk. It declines the truncation, so the nested window opens with
    // all 1500 rows, while OK opens it with 1000.
    for (const int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        // Cleared in each pass so that the count of exactly one message also holds for the second
        // answer.
        messages.Clear();
        messages.SetAnswer(answer);
        // With -1 as the start value, a nested window that never opened can be told from one with
        // an empty grid.
        int rows = -1;
        // The rows are counted while the nested window is open, since OnRefUp returns only after
        // it is finished.
        prepareDialog = [&](QDialog& nested) {
            if (auto* shares = qobject_cast<CSharesDlg*>(&nested))
                rows = shares->Grid()->Data().RowCount();
        };
        dlg.OnRefUp();
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.LastText(), QStringLiteral("More than 1000 referencing RIDs found. Truncate to first 1000 ?"));
        EXPECT_EQ(rows, answer == IDOK ? 1000 : 1500);
    }
    // The link target is the one value all 1500 rows share, so it is enough to remove them again.
    Execute("DELETE FROM OBJECT_RELATION2 WHERE LINK_REG_ID = " + std::to_string(target));
}

TEST_F(SharesTest, RefUpAndDownFollowTheLinks)
{
    const std::int64_t from = AddItem("from");
    const std::int64_t to = AddItem("to");
    AddLink(from, to);
    // The link runs from "from" to "to". Walking up from the shown record looks for records that
    // refer to it, walking down for records it refers to, so the two cases start at opposite ends
    // of the same link.
    struct Case {
        std::int64_t shown;
        bool up;
        std::int64_t expected;
    };
    for (const Case& c : {Case{to, true, from}, Case{from, false, to}}) {
        SCOPED_TRACE(c.up ? "up" : "down");
        ZqIDList records;
        records.Add(c.shown);
        // Shown directly rather than through ShowShares, so the test holds the window itself and
        // does not have to search for it.
        CSharesDlg dlg;
        dlg.ShowModeless(records, ZqIDList());
        std::vector<std::int64_t> rows;
        prepareDialog = [&](QDialog& nested) {
            auto* shares = qobject_cast<CSharesDlg*>(&nested);
            // A failed ASSERT leaves only this lambda, not the test. The list of rows then stays
            // empty and the search after the call fails as well.
            ASSERT_NE(shares, nullptr);
            for (int r = 0; r < shares->Grid()->Data().RowCount(); ++r)
                rows.push_back(shares->Grid()->Data().GetRow(r).rID);
        };
        c.up ? dlg.OnRefUp() : dlg.OnRefDown();
        // Only the presence of the linked record is checked; the nested window may list other rows
        // too.
        EXPECT_NE(std::find(rows.begin(), rows.end(), c.expected), rows.end());
        // A single reference is below the limit, so the question about truncating must not come
        // up.
        EXPECT_EQ(messages.Count(), 0);
    }
}

TEST_F(SharesTest, RefWithoutACurrentRowAsksForOne)
{
    // A null record list is accepted and gives an empty window, which is the way to get a grid
    // without a current row.
    ShowShares(nullptr, nullptr, 1);
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    bool opened = false;
    prepareDialog = [&](QDialog&) { opened = true; };
    for (const bool up : {true, false}) {
        messages.Clear();
        up ? windows[0]->OnRefUp() : windows[0]->OnRefDown();
        EXPECT_EQ(messages.LastText(), QStringLiteral("Select a row first !"));
    }
    // For the information button the test only requires that no dialog opens; its message is not
    // checked.
    windows[0]->OnInfo();
    EXPECT_FALSE(opened);
}

TEST_F(SharesTest, InfoOpensTheCellsShareWithItsDatabaseSelected)
{
    AddRoutedBases();
    // This database routes through a parent, which is offered last.
    AddBase(5010, "Parent", 20, 1, 0);
    Execute("UPDATE ABASE SET ROUTING_DB = 20 WHERE DB_ID = " + std::to_string(Facade().m_DBID));
    UpdateCacheNow(Facade());
    const std::int64_t rID = AddItem("informed");
    AddTransfer(rID, 5001, "81000001", 1, 'S', 0);
    // The ID is kept because the information dialog must show this transfer and not North's, which
    // belongs to the same record.
    const std::int64_t south = AddTransfer(rID, 5002, "82000002", 1, 'P', 'C');
    ZqIDList records;
    records.Add(rID);
    ShowShares(&records, nullptr, 1);
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    CSharesDlg& dlg = *windows[0];
    const int southColumn = ColumnOf(*dlg.Grid(), QStringLiteral("South"));
    ASSERT_GE(southColumn, 2);
    EXPECT_GE(ColumnOf(*dlg.Grid(), QStringLiteral("Parent")), 2);

    // The values are copied out while the dialog is open and compared after OnInfo has returned.
    struct Seen {
        std::vector<QString> bases;
        std::int64_t selected = 0;
        QString id, operation, remoteOperation, type, shareRid, rid, time, owner, transId;
        bool shareButton = false;
        QString afterChange;
    };
    Seen seen;
    prepareDialog = [&](QDialog& d) {
        auto* info = qobject_cast<CShareInfoDlg*>(&d);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->windowTitle(), QStringLiteral("Share information"));
        CExtCombo* combo = info->Databases();
        for (int i = 0; i < combo->count(); ++i)
            seen.bases.push_back(combo->itemText(i));
        // The selection key is the ID of the ABASE row, so South is 5002 here and not its DB_ID
        // 12.
        seen.selected = combo->GetSelKey();
        seen.id = info->Field(1305)->text();
        seen.operation = info->Field(1296)->text();
        seen.remoteOperation = info->Field(1304)->text();
        seen.type = info->Field(1303)->text();
        seen.shareRid = info->Field(1022)->text();
        seen.rid = info->Field(1177)->text();
        seen.time = info->Field(1306)->text();
        seen.owner = info->Field(1190)->text();
        seen.transId = info->Field(1235)->text();
        seen.shareButton = info->ShareRidButton()->isEnabled();
        // Another database: refilled at once with its (missing) row.
        combo->SelectItem(5010);
        // The record has no transfer to Parent, so the ID field falls back to "0", the time is
        // emptied and the button for the shared record is switched off.
        seen.afterChange = info->Field(1305)->text();
        EXPECT_FALSE(info->ShareRidButton()->isEnabled());
        EXPECT_EQ(info->Field(1306)->text(), QString());
    };
    // ColumnOf counts from 0 and SetCol from 1, so index 3 has to be passed as 4.
    dlg.Grid()->SetCol(southColumn + 1);
    dlg.OnInfo();

    EXPECT_EQ(seen.bases, (std::vector<QString>{QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("Parent")}));
    EXPECT_EQ(seen.selected, 5002);
    EXPECT_EQ(seen.id, QString::number(south));
    // The dialog spells out the codes stored by AddTransfer: 'P' becomes "chown", 'C' becomes
    // "cancel", and type 1 becomes "can share".
    EXPECT_EQ(seen.operation, QStringLiteral("chown"));
    EXPECT_EQ(seen.remoteOperation, QStringLiteral("cancel"));
    EXPECT_EQ(seen.type, QStringLiteral("can share"));
    EXPECT_EQ(seen.shareRid, QStringLiteral("82000002"));
    // A RID is shown as the record ID plus 10000000, so record 123 would read 10000123.
    EXPECT_EQ(seen.rid, QString::number(10000000 + rID));
    EXPECT_EQ(seen.time, QStringLiteral("02.01.2026 03:04:05"));
    EXPECT_EQ(seen.owner, QString()) << "owner 0 shows empty";
    EXPECT_EQ(seen.transId, QStringLiteral("77"));
    EXPECT_TRUE(seen.shareButton);
    EXPECT_EQ(seen.afterChange, QStringLiteral("0"));

    // A fixed column has no share: the first database is offered.
    seen = Seen();
    prepareDialog = [&](QDialog& d) {
        auto* info = qobject_cast<CShareInfoDlg*>(&d);
        ASSERT_NE(info, nullptr);
        seen.selected = info->Databases()->GetSelKey();
        seen.id = info->Field(1305)->text();
    };
    // Column 2 counted from 1 is "Name", one of the two fixed columns.
    dlg.Grid()->SetCol(2);
    dlg.OnInfo();
    EXPECT_EQ(seen.selected, 5001);
    // The first database is North, and this record has a transfer to it, so a real ID must appear
    // even though no share cell was current.
    EXPECT_NE(seen.id, QStringLiteral("0"));
}

// Kept at file level because OpenRecord is a plain function pointer, which cannot hold a lambda
// with captures.
std::vector<std::int64_t> g_opened;
// Notes the requested record and opens nothing, so the caller gets a null window back.
QWidget* CaptureOpen(std::int64_t rID)
{
    g_opened.push_back(rID);
    return nullptr;
}

TEST_F(SharesTest, ShareInformationButtonsOpenTheSharedRecordAndTheDetails)
{
    AddRoutedBases();
    const std::int64_t rID = AddItem("original");
    const std::int64_t copy = AddItem("copy");
    // The share RID is the copy's ID plus 10000000, stored as text. The button has to turn it back
    // into the plain ID, which is what g_opened is compared with.
    const std::int64_t transfer = AddTransfer(rID, 5002, std::to_string(10000000 + copy), 1, 'S', 0);
    // The service table is shared by the whole process, so the real function is saved here and put
    // back right after the dialog.
    auto* const open = zq::host::Services()->OpenRecord;
    zq::host::Services()->OpenRecord = CaptureOpen;
    g_opened.clear();
    zq::host::Context().developer = true;
    CShareInfoDlg dlg;
    prepareDialog = [&](QDialog&) {
        EXPECT_EQ(dlg.Databases()->GetSelKey(), 5002);
        ASSERT_TRUE(dlg.ShareRidButton()->isEnabled());
        dlg.ShareRidButton()->click();
        qobject_cast<QPushButton*>(zq::win::dlgItem(&dlg, 1333))->click();
    };
    dlg.DoModal(rID, transfer);
    zq::host::Services()->OpenRecord = open;
    zq::host::Context().developer = false;
    EXPECT_EQ(g_opened, std::vector<std::int64_t>{copy});
    CRecordDetailsDlg* details = zq::host::recordops::ExistingRecordDetailsDialog();
    ASSERT_NE(details, nullptr) << "the record's details, in the reused window";
    EXPECT_EQ(details->Field(1189)->text(), QString::number(rID));
    // The details window is kept for reuse and outlives the dialog that opened it, so the test has
    // to release it.
    zq::host::recordops::ReleaseRecordInfoDialogs();
}

TEST_F(SharesTest, ShareInformationWithoutRoutedDatabasesShowsAnEmptyRow)
{
    const std::int64_t rID = AddItem("lonely");
    AddTransfer(rID, 5001, "81000001", 1, 'S', 0);  // a database that is not there
    CShareInfoDlg dlg;
    // The start values of count, shareButton and okCloses are the opposite of what is expected, so
    // the test fails if the hook never runs.
    int count = -1;
    std::map<int, QString> fields;
    bool shareButton = true;
    bool okCloses = true;
    prepareDialog = [&](QDialog&) {
        count = dlg.Databases()->count();
        for (int id : {1305, 1303, 1296, 1304, 1306, 1299, 1307, 1297, 1300, 1235, 1237, 1301, 1302, 1190, 1150,
                       1193, 1194, 1022})
            fields[id] = dlg.Field(id)->text();
        shareButton = dlg.ShareRidButton()->isEnabled();
        // accept() is called as the OK button would do it; the result must not become Accepted,
        // because OK only fills the fields again.
        dlg.accept();
        okCloses = dlg.result() == QDialog::Accepted;
    };
    dialogAnswer = QDialog::Rejected;
    dlg.DoModal(rID, 0);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(shareButton);
    EXPECT_FALSE(okCloses) << "OK fills again and leaves the dialog open";
    for (const auto& [id, text] : fields) {
        SCOPED_TRACE(id);
        // Three of the fields hold numbers and show "0" without a transfer; the others are empty.
        const bool number = id == 1305 || id == 1235 || id == 1237;
        EXPECT_EQ(text, number ? QStringLiteral("0") : QString());
    }
}

TEST_F(SharesTest, ModelessDialogsAreIndependentAndSaveTheirLayout)
{
    const std::int64_t a = AddItem("one");
    ZqIDList records;
    records.Add(a);
    ShowShares(&records, nullptr, 1);
    ShowShares(&records, nullptr, 1);
    auto windows = Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_NE(windows[0], windows[1]);

    // Control 1 is the standard OK button (IDOK).
    auto* ok = qobject_cast<QPushButton*>(zq::win::dlgItem(windows[0], 1));
    ASSERT_NE(ok, nullptr);
    ok->click();
    // Qt carries out a deferred deletion in the event loop, which does not run here, so the
    // pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Fetched again because the old list still holds the pointer to the window that has just been
    // deleted.
    windows = Windows();
    ASSERT_EQ(windows.size(), 1u) << "the other window stays";
    // This count includes hidden windows, unlike Windows(), so it proves that the closed dialog
    // was destroyed and not merely hidden.
    int left = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        left += qobject_cast<CSharesDlg*>(w) ? 1 : 0;
    EXPECT_EQ(left, 1) << "a closed modeless dialog frees itself";

    QFile file(zq::host::Context().guiIniPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the grid saved its layout";
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("[GRID-TRANSFER_DLG]")));
}

} // namespace

namespace {

QString ShotPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("ZQ_BINARY_DIR") + QStringLiteral("/screenshots");
    // Saving a picture does not create directories, so the folder must exist first.
    QDir().mkpath(dir);
    return dir + QStringLiteral("/recordinfo-") + name + QStringLiteral(".png");
}

// Offscreen pictures of the dialogs for a person to look at
// (build-dir/screenshots/recordinfo-*.png).
TEST_F(SharesTest, Screenshots)
{
    AddRoutedBases();
    const std::int64_t rID = AddItem("Quarterly report");
    const std::int64_t other = AddItem("Supplier contract");
    const std::int64_t transfer = AddTransfer(rID, 5001, "81000001", 1, 'S', 0);
    AddTransfer(other, 5002, "", 0, 'P', 'C');
    ZqIDList records;
    records.Add(rID);
    records.Add(other);
    ShowShares(&records, nullptr, 1);
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 1u);
    windows[0]->resize(760, 300);
    // Lets the resize and the repaint take effect before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(windows[0]->grab().save(ShotPath(QStringLiteral("shares"))));

    // Builds a prepareDialog hook for one picture. The name is captured by value because the hook
    // runs after shoot has returned.
    auto shoot = [](const QString& name) {
        return [name](QDialog& d) {
            d.show();
            QApplication::processEvents();
            EXPECT_TRUE(d.grab().save(ShotPath(name)));
            d.hide();
        };
    };
    prepareDialog = shoot(QStringLiteral("share-information"));
    CShareInfoDlg info;
    info.DoModal(rID, transfer);

    prepareDialog = shoot(QStringLiteral("details"));
    zq::host::recordops::ShowRecordInfo(rID, 0);
    zq::host::Context().developer = true;
    // The same record is shown again with the developer flag on, under another file name so that
    // both pictures are kept.
    prepareDialog = shoot(QStringLiteral("developer-details"));
    zq::host::recordops::ShowRecordInfo(rID, 0);
    zq::host::Context().developer = false;
    zq::host::recordops::ReleaseRecordInfoDialogs();
}

} // namespace
