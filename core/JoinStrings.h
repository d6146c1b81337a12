// JoinStrings: texts joined with a separator into one line of a list cell.
#pragma once

#include <QString>

#include <vector>

// Every text followed by the separator, then every character that occurs in
// the separator is removed from the end ("a", "b" with "; " give "a; b";
// trailing semicolons and blanks of the last text go as well). Empty for none.
QString JoinStrings(const std::vector<QString>& texts, const QString& separator);
