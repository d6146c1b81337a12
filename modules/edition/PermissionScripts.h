// The permission statements for local database users: one GRANT per table
// listed in ATABLE (full rights on user-space tables, reading elsewhere) and
// one per stored procedure and function of the database administrator, with
// reading the journal and using CONNTMP on Firebird. "%user%" stands
// for the login; the host puts in a validated login when it grants.
#pragma once

#include <QString>

#include <functional>

class CDynDatabase;

namespace zq::edition {

// Quotes an SQL identifier ("name", inner quotes doubled). Firebird catalogue
// names arrive padded with blanks: they are trimmed first.
QString QuoteIdentifier(const QString& name);

// Hands every statement to `add` as it is made. Database errors are thrown on.
// An administrator (DBADMIN) that is not a valid login name gets no
// statements for its procedures, functions or group (logged).
void AddPermissionScripts(CDynDatabase& facade, const std::function<void(const QString&)>& add);

} // namespace zq::edition
