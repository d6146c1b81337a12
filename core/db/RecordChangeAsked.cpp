// Holding back the refusal of a write of a changed record for a caller that asks about it.
#include "core/db/RecordChangeAsked.h"

namespace zq::db {

namespace {

thread_local int t_depth = 0;
thread_local QString t_heldBack;

} // namespace

RecordChangeAsked::RecordChangeAsked() : m_outer(t_heldBack)
{
    ++t_depth;
    t_heldBack.clear();
}

RecordChangeAsked::~RecordChangeAsked()
{
    --t_depth;
    t_heldBack = m_outer;
}

QString RecordChangeAsked::HeldBack() const
{
    return t_heldBack;
}

bool RecordChangeAsked::HoldBack(const QString& refusal)
{
    if (t_depth == 0)
        return false;
    t_heldBack = refusal;
    return true;
}

} // namespace zq::db
