// A write held up by another connection's open transaction (a row or a table
// that transaction has locked): how the program tells it from other database
// errors and how it words it for the user.
#pragma once

#include <QString>

namespace zq::db {

// "The record is in use by another connection's unfinished work. Try again
// in a moment."
QString HeldUpWriteText();

// That text for an error of a write that met another connection's lock and
// gave up (SQL state 40001: the lock time-out, a lock conflict, a deadlock,
// an update conflict), empty for any other error. The server's own words
// ("deadlock", "update conflicts with concurrent update") read as if the
// record had been changed; it need not have been.
QString HeldUpWrite(const QString& sqlState);

} // namespace zq::db
