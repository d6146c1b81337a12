// The refusals of the database's record rules (schema/960_record_triggers.sql)
// as the program words them.
#pragma once

#include <QString>

namespace zq::db {

// The text of a refusal by the database's record rules (the exceptions
// ZQ_RECORD_RIGHTS and ZQ_RECORD_CHANGED): the message the rule raised,
// which is the text the program shows for the same refusal; empty for any
// other error.
QString RecordRuleRefusal(const QString& error);

} // namespace zq::db
