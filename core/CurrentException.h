// The text of the exception being handled, one way for every catch-all: a
// CException gives its message, any other std::exception its what() (UTF-8).
#pragma once

#include "core/CAppLog.h"

#include <QString>

namespace zq {

// Call inside a catch block only. `fallback` stands in for an exception
// that carries no text (or is no std::exception).
QString DescribeCurrentException(const QString& fallback = QStringLiteral("Unknown exception"));

// The same text, logged under `source` at `level`; answers the text.
QString LogCurrentException(const QString& source, LogLevel level, CAppLog& log = RootLog(),
                            const QString& fallback = QStringLiteral("Unknown exception"));

} // namespace zq
