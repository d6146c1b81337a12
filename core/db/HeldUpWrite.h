// A write held up by another connection's unfinished work (a row or a table
// its open transaction has locked): how the program tells it from other
// database errors, a change that connection committed among them, and how
// it words it for the user.
#pragma once

#include <QString>

namespace zq::db {

// "The record is in use by another connection's unfinished work. Try again
// in a moment.", or with the record's RID text "The record 1000012345 is in
// use ..." (as the database words it where it knows the record).
QString HeldUpWriteText(const QString& record = {});

// That text for an error of a write held up by another connection's lock,
// empty for any other error. The server ends a wait for a row with "update
// conflicts with concurrent update" both when the other transaction is
// still at work and when it has committed a change (SQL state 40001, as its
// lock time-out, its lock conflict on a table another transaction reserved
// and a deadlock are). Where a record's writes meet, at its registration,
// the database tells the two apart itself: ZQ_RECORD_HELD for unfinished
// work, taken here, and a refusal "The record was changed by LOGIN at
// TIME." (ZQ_RECORD_CHANGED, RecordRuleRefusal) for a committed change,
// which is not; its text names the record held. A 40001 the database did
// not word (a wait for a row of the record's data or links, "deadlock;
// update conflicts with concurrent update") is read as held up, naming the
// record a HeldUpRecord names: trying again is right for both.
QString HeldUpWrite(const QString& sqlState, const QString& error);

// The record a unit of work writes (a record form's save, the work of a
// record operation on one record), named while one lives on this thread
// where the database names none: the server's own lock errors do not know
// the record a row belongs to. The innermost one counts.
class HeldUpRecord
{
public:
    explicit HeldUpRecord(const QString& record);
    ~HeldUpRecord();
    HeldUpRecord(const HeldUpRecord&) = delete;
    HeldUpRecord& operator=(const HeldUpRecord&) = delete;

private:
    QString m_outer;  // what an enclosing one named
};

} // namespace zq::db
