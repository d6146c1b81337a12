// Reading the arguments of console commands and showing switch states: the
// rules every built-in command shares.
#pragma once

#include <QString>

#include <optional>

namespace zq::host {

// "%i" as the console reads it from `pos`: optional blanks, an optional sign
// and digits, nothing else read. On success `pos` is moved past the number.
// A number outside the range of int is refused with a logged message.
std::optional<int> ReadConsoleInt(const QString& text, qsizetype& pos);
// The same from the start of the text.
std::optional<int> ReadConsoleInt(const QString& text);

// "ON" or "OFF".
QString OnOff(bool on);

} // namespace zq::host
