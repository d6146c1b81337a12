// CTabAUserView: the user list (view 43500). Every AUSER row with its rights,
// local database user, home database, account and groups; marks, a new user
// of a unique name, the user's record window, and the local database users
// (logins of the same name on the database server) with their permissions.
// Only the database administrator changes anything here (AdminRule.h).
#pragma once

#include "modules/access/LocalLogins.h"
#include "modules/access/UserListRow.h"
#include "modules/access/UserListTexts.h"

#include "ui/frames/CItemFormView.h"
#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_set>

class CExtGrid;
class QPushButton;
struct s_AUser;
struct s_RecordChange;

namespace zq::grid {
struct s_GridCellChange;
}

class CTabAUserView : public CItemFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabAUserView(QWidget* parent = nullptr);

    // Columns of the grid (definition indexes).
    enum Column { ColCheck, ColLocalAccess, ColSecurity, ColName, ColNote, ColHomeDB, ColMask, ColAccount, ColGroups };

    // Creates the login of the user's name with a password typed twice and
    // gives it the installation's permissions. 1 when done, 0 otherwise
    // (refused, cancelled, or a failure that was reported).
    static int LocalUserCreate(std::int64_t userID);
    // Takes the login's permissions in this database and drops the login,
    // after asking. 1 when done, 0 otherwise.
    static int LocalUserDrop(std::int64_t userID);

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;

protected:
    void OnInitialUpdate() override;

private:
    void Refresh();
    // Fills the grid row from its user and listed row; FALSE when the user is
    // gone (the row and its mark are removed then).
    bool FillRow(int row);
    // Writes the cells of a user's row; the groups from `groups` when given
    // (every user's, read once for a whole list), else read for the user.
    void WriteRow(int row, const s_AUser& user, const zq::guard::s_UserListRow& listed,
                  const zq::guard::GroupsByUser* groups);
    void InsertRow(std::int64_t userID);
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    int OnLocalAccessChanged(int row, bool allow);
    void OnRecordChanged(const s_RecordChange& change) override;
    // Asks the server again whether the user's login exists.
    void RecheckLogin(const s_AUser& user);
    void NewUser();
    void UpdatePermissions();
    void HideSelection();
    // The host's delete of the selected users, unless one has a local database user.
    void DeleteSelected();

    CExtGrid* m_grid = nullptr;
    QPushButton* m_updatePermissions = nullptr;
    // The users shown (key: the user's ID, listed under their rIDs) with the
    // registration fields their rows show and their marks, in the order of
    // their IDs; rows are written when first shown.
    zq::frames::CListedRows<zq::guard::s_UserListRow> m_listed;
    std::unique_ptr<zq::frames::CListedRowsStream<zq::guard::s_UserListRow>> m_stream;
    zq::guard::CLocalLogins m_logins;
    // Users whose notice came while their rows were not drawn yet: their
    // login and groups are read again when the row is first drawn, instead
    // of for every notice of a long list.
    std::unordered_set<std::int64_t> m_noticed;
};
