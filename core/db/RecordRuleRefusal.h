// The refusals of the database's record rules (schema/960_record_triggers.sql)
// as the program words them.
#pragma once

#include <QLatin1String>
#include <QString>

namespace zq::db {

// The text of a refusal by the database's record rules (the exceptions
// ZQ_RECORD_RIGHTS and ZQ_RECORD_CHANGED): the message the rule raised,
// which is the text the program shows for the same refusal; empty for any
// other error.
QString RecordRuleRefusal(const QString& error);

// The message of the database's exception `name` in a server error (its
// status item after the exception's name), empty when the error is not it.
QString RaisedMessage(const QString& error, QLatin1String name);

} // namespace zq::db
