// A save that asks its user about another user's change itself (a record
// form's "Record changed" question: reload, overwrite, back to editing)
// while its writers run: the database's refusal of a write because the
// record was changed ("The record was changed by LOGIN at TIME.") is then
// not shown where a writer reports its failure, so that the user gets the
// one question, not a message and then the question.
#pragma once

#include <QString>

namespace zq::db {

class RecordChangeAsked
{
public:
    RecordChangeAsked();
    ~RecordChangeAsked();
    RecordChangeAsked(const RecordChangeAsked&) = delete;
    RecordChangeAsked& operator=(const RecordChangeAsked&) = delete;

    // The refusal held back on this thread while this one lived (empty:
    // none), for a caller that finds nothing to ask about after all.
    QString HeldBack() const;

    // For the reporter of a refused write: true when one lives on this
    // thread, which then keeps `refusal` instead of it being shown.
    static bool HoldBack(const QString& refusal);

private:
    QString m_outer;  // what an enclosing one held back
};

} // namespace zq::db
