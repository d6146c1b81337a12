// The guard at every place where the window layer calls code it does not own
// (a command stage, a window procedure, a posted or thread message, an event
// handler): an exception that leaves such code is caught there and handed to
// the program's reporter, so it never unwinds through Qt's event loop.
#pragma once

#include <exception>
#include <functional>

namespace zq::win {

// Tells the user and the log about an exception caught at `where` (a short
// name of the dispatch point). Without one the exception is written to stderr.
using ExceptionReporter = std::function<void(std::exception_ptr error, const char* where)>;
void setExceptionReporter(ExceptionReporter reporter);
void reportException(std::exception_ptr error, const char* where);

// Where an exception of a question asked again and again (whether a menu
// item is enabled) goes: the log only, never a message box. Without one the
// exception is written to stderr.
void setExceptionLogger(ExceptionReporter logger);
void logException(std::exception_ptr error, const char* where);

// Runs `fn`; an exception is reported and `fallback` is returned instead.
template <typename R, typename F>
R guarded(const char* where, R fallback, F&& fn) noexcept
{
    try {
        return fn();
    } catch (...) {
        reportException(std::current_exception(), where);
        return fallback;
    }
}

// Runs `fn`; an exception is only logged and `fallback` is returned instead.
template <typename R, typename F>
R guardedQuietly(const char* where, R fallback, F&& fn) noexcept
{
    try {
        return fn();
    } catch (...) {
        logException(std::current_exception(), where);
        return fallback;
    }
}

template <typename F>
void guarded(const char* where, F&& fn) noexcept
{
    try {
        fn();
    } catch (...) {
        reportException(std::current_exception(), where);
    }
}

} // namespace zq::win
