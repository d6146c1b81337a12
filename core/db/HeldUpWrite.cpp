// Telling a write held up by another connection's lock.
#include "core/db/HeldUpWrite.h"

#include "core/db/RecordRuleRefusal.h"

namespace zq::db {

QString HeldUpWriteText()
{
    return QStringLiteral("The record is in use by another connection's unfinished work. Try again in a moment.");
}

QString HeldUpWrite(const QString& sqlState, const QString& error)
{
    if (sqlState == QLatin1String("40001") || !RaisedMessage(error, QLatin1String("ZQ_RECORD_HELD")).isEmpty())
        return HeldUpWriteText();
    return {};
}

} // namespace zq::db
