// The message box that says why a fill stopped.
#include "modules/export/word/fill/FillReport.h"

#include "modules/export/CParserError.h"

#include "core/AppMessageBox.h"

namespace zq::word {

bool ShowFillReport(const QString& report)
{
    AppMessageBox(report, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

QString FillReport(const QString& expression, const QString& message)
{
    return CParserError::Report(expression, message);
}

QString DirectiveNotAllowed(const QString& expression)
{
    return FillReport(expression, QStringLiteral("A directive is not allowed in a list row."));
}

} // namespace zq::word
