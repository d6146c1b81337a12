// Telling a write held up by another connection's lock.
#include "core/db/HeldUpWrite.h"

#include "core/db/RecordRuleRefusal.h"

namespace zq::db {

namespace {

// One per thread, so the name set by work on one thread never shows up in another's errors.
thread_local QString t_record;

} // namespace

// m_outer takes the enclosing name before the body replaces it; the destructor puts it back, so
// nested objects must end in reverse order.
HeldUpRecord::HeldUpRecord(const QString& record) : m_outer(t_record)
{
    t_record = record.trimmed();
}

HeldUpRecord::~HeldUpRecord()
{
    t_record = m_outer;
}

QString HeldUpWriteText(const QString& record)
{
    return QStringLiteral("The record %1is in use by another connection's unfinished work. Try again in a moment.")
        .arg(record.isEmpty() ? QString() : record + QLatin1Char(' '));
}

QString HeldUpWrite(const QString& sqlState, const QString& error)
{
    // Comes first, whatever the SQL state, because this message can name the record itself.
    if (QString raised = RaisedMessage(error, QLatin1String("ZQ_RECORD_HELD")); !raised.isEmpty())
        return raised;
    if (sqlState == QLatin1String("40001"))
        return HeldUpWriteText(t_record);
    return {};
}

} // namespace zq::db
