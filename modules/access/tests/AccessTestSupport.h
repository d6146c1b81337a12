// Test support for the access administration module: users seeded with their
// registrations, and the user list opened through the host with its grid.
#pragma once

#include "tests/support/ModuleTestHost.h"

#include "platform/fbcreate/FbSession.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace zq::accesstest {

inline constexpr int UserList = 43500;

// Columns of the user list (definition order).
enum Column { ColCheck, ColLocalAccess, ColSecurity, ColName, ColNote, ColHomeDB, ColMask, ColAccount, ColGroups };

// A user row with its REGISTRATION row (RID 1000 + ID; deleted when asked),
// of this database's owner and the user's home database number `abase`.
void SeedUser(zq::fb::FbSession& s, std::int64_t id, const std::string& name, const std::string& abase, int umask,
              bool deleted = false, const std::string& accountRid = {});
// A group with its registration, and memberships.
void SeedGroup(zq::fb::FbSession& s, std::int64_t id, const std::string& name);
void SeedMembership(zq::fb::FbSession& s, std::int64_t id, std::int64_t user, std::int64_t group);
// The registration ID (rID) SeedUser gives a user.
inline std::int64_t SeededRID(std::int64_t userID) { return userID + 5000000; }
// The home database number in SQL: this database's own.
inline const std::string ThisDatabase = "(SELECT CAST(\"VALUE\" AS INTEGER) FROM AOPTION WHERE NAME = 'DBID')";

// The user list as the host opens it.
struct UserListWindow {
    QWidget* window = nullptr;
    CItemFormView* view = nullptr;
    CExtGrid* grid = nullptr;

    bool Open(zq::test::ModuleTestHost& host);
    // The data row of a user, -1 when it is not listed.
    int Row(std::int64_t userID) const;
    QString Text(std::int64_t userID, int column) const;
    int Check(std::int64_t userID, int column) const;
    // Toggles a check cell as a click does (the grid asks the list).
    void Toggle(std::int64_t userID, int column);
    bool Command(unsigned id);
};

// A list of the administration (groups, databases, options) as the host
// opens it, with its grid.
struct AdminListWindow {
    QWidget* window = nullptr;
    CFrameView* view = nullptr;
    CExtGrid* grid = nullptr;

    bool Open(zq::test::ModuleTestHost& host, int viewID);
    int Row(std::int64_t key) const { return grid->Data().FindRow(key); }
    QString Text(std::int64_t key, int column) const;
    std::vector<std::int64_t> Keys() const;
    bool Command(unsigned id);
    // Types into a cell as the user does: the editor, the text, Enter.
    void Type(std::int64_t key, int column, const QString& text);
};

} // namespace zq::accesstest
