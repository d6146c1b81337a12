// The schema step of the database the program connects to, compared with
// the step of the program's own schema scripts: a database behind (not yet
// brought up to date) or ahead (made by a newer program) is refused, with
// what to do.
#pragma once

#include <QString>

#include <optional>

class CExtDatabase;

namespace zq::facade {

// The database's schema step: the highest row of SCHEMA_STEP, 0 when it has
// none (made before steps were numbered); empty when this login may not
// read it (a login made before the table was granted to the program's
// logins: the database was not brought up to date by this program since).
std::optional<int> ReadSchemaLevel(CExtDatabase& db);

// Whether an upgrade of the database began and has not finished (it is
// running, or stopped half-way): the row zqCreateDb --upgrade keeps in
// SCHEMA_STEP until it is done. False where the login may not read it or
// the database has no table of steps.
bool UpgradeUnfinished(CExtDatabase& db);

// The refusal of a database whose upgrade has not finished.
QString UnfinishedUpgradeRefusal();

// Empty when a database at `database` works with a program at `program`;
// otherwise the text that tells the user why not and what to do.
QString SchemaLevelRefusal(int database, int program);

// Reads and compares at connect: throws CZQException with the refusal (a
// database whose upgrade has not finished is refused as such, whatever step
// it stopped at); a step that cannot be read is logged and not checked.
// Firebird only.
void CheckSchemaLevel(CExtDatabase& db);

} // namespace zq::facade
