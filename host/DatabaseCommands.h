// What the host does with the connected database for the console and the
// modules: the commands dbusage, dbrefresh, dblog, ropen, vopen and uplist, the
// "DB updater" state shown by info, and the database users of slots 91-95
// (the one user manager of the program).
#pragma once

#include <cstdint>

#include <QString>

class CZQDynDBUserManager;

namespace zq::host {

int CmdDbUsage(const char16_t* args);
int CmdDbRefresh(const char16_t* args);
int CmdDbLog(const char16_t* args);
int CmdROpen(const char16_t* args);
int CmdVOpen(const char16_t* args);
int CmdUPList(const char16_t* args);

// "ON" while the watchdog runs and its refresh is not suspended, else "OFF".
QString UpdaterState();
// The connection lines of `info`: the database, its lock, the login, the
// program's user and the database number.
void LogConnectionInfo();

// The program's one user manager; its statements are cleared at disconnect.
CZQDynDBUserManager& DbUsers();

int AddPermissionStatement(const char16_t* sql);
void GrantPermissions(const char16_t* user);
void CreateDBUser(const char16_t* user, const char16_t* password);
void DropDBUser(const char16_t* user);
int DBUserExists(const char16_t* user);

} // namespace zq::host
