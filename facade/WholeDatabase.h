// The program's refusal of a database that is no whole zqDesk database (a
// creation of it cut short, an engine's empty database): told as the
// command tells it (platform/fbcreate/WholeDatabase.h), by a connect that
// fails as on such a file or by what the database connected to holds.
#pragma once

#include <QString>

class CDBException;
class CExtDatabase;

namespace zq::facade {

// The text that tells the user what `database` (the file or server path the
// profile names) is and how to start again; `profileFile` is the profile's.
QString NoWholeDatabaseText(const QString& database, const QString& profileFile);

// Whether a failed connect met no whole database (its server error codes).
bool ConnectMetNoWholeDatabase(const CDBException& e);

// Reads at connect, before anything else is: throws CZQException with
// NoWholeDatabaseText where the database is no whole one. Firebird only.
void RefuseUnlessWhole(CExtDatabase& db, const QString& database, const QString& profileFile);

} // namespace zq::facade
