// How the fill steps tell the user why a fill stopped: one message box with
// the report text ("<expression> - Error: message").
#pragma once

#include <QString>

namespace zq::word {

// Shows the report to the user and returns false, so a step can end with
// `return ShowFillReport(error);`.
bool ShowFillReport(const QString& report);

// The report text for a failure of an expression or of a template.
QString FillReport(const QString& expression, const QString& message);

// The report when a TABLE1 / TABLE2 directive stands where only values may:
// in a cell of a template row, or in an envelope's expression line.
QString DirectiveNotAllowed(const QString& expression);

} // namespace zq::word
