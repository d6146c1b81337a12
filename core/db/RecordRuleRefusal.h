// The refusals of the database's record rules (schema/960_record_triggers.sql)
// as the program words them.
#pragma once

#include <QLatin1String>
#include <QString>

#include <functional>

namespace zq::db {

// A record the server names by a number alone, as the program reads it
// when it words the error: its RID text (empty: the number names it), and
// whether it is there as committed now (registered, not marked deleted;
// for a task, its row of TASK too).
struct NamedRecord {
    QString text;
    bool there = false;
};
// What the number is: the record's own (its registration), or the row of
// TASK that is a task's data (the key of an occurrence's own task).
enum class NumberOf { Record, TaskRow };
using RecordNamer = std::function<NamedRecord(const QString& number, NumberOf of)>;

// The text of a refusal by the database's record rules (the exceptions
// ZQ_RECORD_RIGHTS, ZQ_RECORD_CHANGED and ZQ_RECORD_TAKEN, and the keys
// ZQ_LINK_TARGET and ZQ_OCCURRENCE_TASK): the message the rule raised, which
// is the text the program shows for the same refusal; empty for any other
// error.
QString RecordRuleRefusal(const QString& error, const RecordNamer& name = {});

// The refusal by the key through which a link names an existing record
// (ZQ_LINK_TARGET), whose error gives the record's number: a record's
// deletion that met a link a colleague was making to it ("A colleague's
// unfinished link names the record 1000012345: it is not deleted. ..."), or
// a link to a record whose deletion it met. The server says the same for a
// deletion committed while the link waited and for one still at work when
// its wait ended; what `name` reads of the record now tells them apart: a
// record still there is held up by that work ("The linked record
// 1000012345 is in use by another connection's unfinished work. Try again
// in a moment."), one gone does not exist ("The linked record 1000012345
// does not exist."). Empty for any other error.
QString LinkTargetRefusal(const QString& error, const RecordNamer& name = {});

// The refusal by the key through which an occurrence of a recurrent task
// names its own task (ZQ_OCCURRENCE_TASK, TASK_RECURRENCE.TASK_OVERRIDE to
// a row of TASK), whose error gives the task's row: a task's deletion that
// met a colleague's tie of an occurrence to it ("A colleague's unfinished
// tie of an occurrence names the task 1000012345: it is not deleted. Try
// again in a moment."), or a tie that met the task's deletion. As for a
// link, the server says the same whether that deletion committed or was
// still at work when the tie's wait ended: a task still there is held up
// by that work (HeldUpWriteText, "The record 1000012345 is in use by
// another connection's unfinished work. ..."), one gone is refused as the
// database refuses a tie of a task row that does not exist ("The row 98228
// of TASK this occurrence names as its task does not exist."). Empty for
// any other error.
QString OccurrenceTaskRefusal(const QString& error, const RecordNamer& name = {});

// Whether the error is the database's refusal of a new record's number or
// RID text that an earlier record had (ZQ_RECORD_TAKEN): the writer takes
// the next number then.
bool RecordKeyTaken(const QString& error);

// The message of the database's exception `name` in a server error (its
// status item after the exception's name), empty when the error is not it.
QString RaisedMessage(const QString& error, QLatin1String name);

} // namespace zq::db
