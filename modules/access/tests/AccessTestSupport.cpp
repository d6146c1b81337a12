// Test support for the access administration module.
#include "AccessTestSupport.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CFrameView.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace zq::accesstest {

// Seeds access rows with plain SQL and drives the administration windows through their grids. The
// user and group seeders insert the REGISTRATION row first and then the row that refers to it, and
// a membership reuses its user's registration. Each window struct has to be opened through the
// host first, because its other methods rely on the pointers that Open stored. Rows are looked up
// by record key, and the grid's cell coordinates are one higher than the data's, for rows and
// columns alike.
void SeedUser(zq::fb::FbSession& s, std::int64_t id, const std::string& name, const std::string& abase, int umask,
              bool deleted, const std::string& accountRid)
{
    const std::string rID = std::to_string(SeededRID(id));
    // RDB$DATABASE holds exactly one row, so this inserts one record while the SELECT can still
    // evaluate the ThisDatabase subquery.
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") SELECT " + rID +
              ", '" + std::to_string(1000000000 + id) + "', 'AUSER', " + ThisDatabase + ", 1, 110, 1, " +
              (deleted ? "1" : "0") + " FROM RDB$DATABASE");
    // abase goes in as SQL text, so a number and the ThisDatabase subquery both work; an empty
    // accountRid is stored as NULL.
    s.execute("INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK, ACCOUNT_RID) SELECT " +
              std::to_string(id) + ", " + rID + ", '" + name + "', 'note of " + name + "', 0, " + abase + ", " +
              std::to_string(umask) + ", " + (accountRid.empty() ? "NULL" : "'" + accountRid + "'") +
              " FROM RDB$DATABASE");
}

void SeedGroup(zq::fb::FbSession& s, std::int64_t id, const std::string& name)
{
    // The same offset as in SeededRID: group 951001 gets registration 5951001, so a user and a
    // group must not share an id.
    const std::string rID = std::to_string(id + 5000000);
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") SELECT " + rID +
              ", '" + std::to_string(1000000000 + id) + "', 'AGROUP', " + ThisDatabase + ", 1, 111, 1, 0 FROM RDB$DATABASE");
    s.execute("INSERT INTO AGROUP (ID, REG_ID, NAME) VALUES (" + std::to_string(id) + ", " + rID + ", '" + name + "')");
}

void SeedMembership(zq::fb::FbSession& s, std::int64_t id, std::int64_t user, std::int64_t group)
{
    // The membership carries the registration ID of its user, not of the group.
    s.execute("INSERT INTO AUSER_GROUP (ID, REG_ID, AGROUP, AUSER) VALUES (" + std::to_string(id) + ", " +
              std::to_string(SeededRID(user)) + ", " + std::to_string(group) + ", " + std::to_string(user) + ")");
}

bool UserListWindow::Open(zq::test::ModuleTestHost& host)
{
    window = host.OpenView(UserList);
    if (!window)
        return false;
    view = qobject_cast<CItemFormView*>(zq::frames::FirstViewIn(window));
    grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(window, 10001));
    return view && grid;
}

int UserListWindow::Row(std::int64_t userID) const
{
    return grid->Data().FindRow(userID);
}

QString UserListWindow::Text(std::int64_t userID, int column) const
{
    // A missing row gives a marker text, so it can't pass for an empty cell. Data cell (0, 3) is
    // read as grid cell (1, 4).
    const int row = Row(userID);
    return row < 0 ? QStringLiteral("<not listed>") : grid->TextMatrix(row + 1, grid->Column(column).position + 1);
}

int UserListWindow::Check(std::int64_t userID, int column) const
{
    // Reads the stored value, so the coordinates are not shifted; -1 keeps an unlisted user apart
    // from a stored 0.
    const int row = Row(userID);
    return row < 0 ? -1 : grid->Data().GetCell(row, grid->Column(column).position).value.Int();
}

void UserListWindow::Toggle(std::int64_t userID, int column)
{
    const int row = Row(userID);
    if (row >= 0)
        grid->BeginEdit(row + 1, grid->Column(column).position + 1, false, 10001, zq::grid::EditBySpace);
}

bool UserListWindow::Command(unsigned id)
{
    return zq::win::sendMsg(view, zq::win::WM_COMMAND_ID, id, 0) != 0;
}

bool AdminListWindow::Open(zq::test::ModuleTestHost& host, int viewID)
{
    window = host.OpenView(viewID);
    // A null window leaves view and grid null as well, so testing the grid covers all three steps.
    view = window ? zq::frames::FirstViewIn(window) : nullptr;
    grid = view ? qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10001)) : nullptr;
    return grid != nullptr;
}

QString AdminListWindow::Text(std::int64_t key, int column) const
{
    const int row = Row(key);
    return row < 0 ? QStringLiteral("<not listed>") : grid->TextMatrix(row + 1, grid->Column(column).position + 1);
}

std::vector<std::int64_t> AdminListWindow::Keys() const
{
    std::vector<std::int64_t> keys;
    for (int row = 0; row < grid->Data().RowCount(); ++row)
        keys.push_back(grid->Data().GetRow(row).key);
    return keys;
}

bool AdminListWindow::Command(unsigned id) { return zq::win::sendMsg(view, zq::win::WM_COMMAND_ID, id, 0) != 0; }

void AdminListWindow::Type(std::int64_t key, int column, const QString& text)
{
    grid->BeginEdit(Row(key) + 1, grid->Column(column).position + 1, false, 10001, zq::grid::EditByEnter);
    QWidget* editor = grid->Editor();
    if (!editor) {
        // This failure is not fatal: the test is marked as failed but goes on after the return.
        ADD_FAILURE() << "no editor in column " << column;
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(editor))
        edit->setPlainText(text);
    grid->EndEdit();
    grid->CancelEdit();  // an editor a refusal left open
}

} // namespace zq::accesstest
