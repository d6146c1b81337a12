// A record the server names by its number alone, read by that number for
// the messages the program words from such an error: its RID text, and
// whether it is there as committed now.
#pragma once

#include "core/db/RecordRuleRefusal.h"

#include <QString>

#include <sql.h>

namespace zq::db {

// The record numbered `number` (digits), read over the connection `dbc` in
// its current transaction: its RID text as the transaction sees it, and
// whether it is registered and not marked deleted as committed now (a
// snapshot looks in a transaction of its own). For NumberOf::TaskRow, the
// task whose row of TASK that is, whose row must be there too; a row the
// transaction deleted itself is named as committed now (not in table
// stability, which keeps its own view). Nothing is read when `number` is
// not a number, and what cannot be read is left empty (not there). Calls
// ODBC directly and throws nothing, so an error's own wording may use it.
NamedRecord NamedRecordNow(SQLHDBC dbc, const QString& number, NumberOf of = NumberOf::Record);

} // namespace zq::db
