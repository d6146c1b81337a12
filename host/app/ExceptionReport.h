// How the program answers an exception caught at a dispatch point (a command,
// a window message, an event handler): a user exception ends the action
// quietly (the user has been told already), any other is logged and shown
// once; the program runs on.
#pragma once

#include <exception>

namespace zq::app {

void ReportException(std::exception_ptr error, const char* where);
// An exception of a question the program asks again and again (whether a
// menu item is enabled): one log line, not repeated for the same text within
// a minute; nothing is shown.
void LogException(std::exception_ptr error, const char* where);

} // namespace zq::app
