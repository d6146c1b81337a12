// Telling a write held up by another connection's lock.
#include "core/db/HeldUpWrite.h"

namespace zq::db {

QString HeldUpWriteText()
{
    return QStringLiteral("The record is in use by another connection's unfinished work. Try again in a moment.");
}

QString HeldUpWrite(const QString& sqlState)
{
    return sqlState == QLatin1String("40001") ? HeldUpWriteText() : QString();
}

} // namespace zq::db
