// A connection the server has ended: how the program tells it from other
// database errors and how it words it for the user.
#pragma once

#include <QString>

class CDBException;
class CExtDatabase;

namespace zq::db {

// True when the error says that the connection's link to the database is
// gone (SQL state 08S01): nothing more goes through it, and nothing is tried
// again on it.
bool IsConnectionEnded(const CDBException& e);

// The user's text for an error of an ended connection; empty for any other
// error. An attachment the server ended ("connection shutdown", what the
// database administrator's removal of a login does to its running programs)
// says that the access was removed; a link lost otherwise says so.
QString ConnectionEndedText(const QString& sqlState, const QString& error);

// The user's text when the connection's link is gone (the driver says so
// without asking the server), empty while it lives: for the places that
// took a failed read for a missing row and would say so.
QString EndedConnectionText(CExtDatabase& db);

} // namespace zq::db
