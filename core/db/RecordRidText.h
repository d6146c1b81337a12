// A record's RID text read by its number, for messages the program words
// from a server error that names the record by number only.
#pragma once

#include <QString>

#include <sql.h>

namespace zq::db {

// The RID text of the record numbered `number` (digits), read over the
// connection `dbc` in its current transaction; empty when `number` is not a
// number or no registration of it can be read. Calls ODBC directly and
// throws nothing, so an error's own wording may use it.
QString RecordRidText(SQLHDBC dbc, const QString& number);

} // namespace zq::db
