// The process-wide reporter and logger of exceptions caught at the dispatch points.
#include "platform/qtlayer/ExceptionGuard.h"

#include <cstdio>
#include <mutex>

namespace zq::win {

namespace {

std::mutex g_mutex;
ExceptionReporter g_reporter;
ExceptionReporter g_logger;

void WriteToStderr(std::exception_ptr error, const char* where)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Exception in %s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception in %s\n", where);
    }
}

ExceptionReporter Current(const ExceptionReporter& handler)
{
    std::lock_guard lock(g_mutex);
    return handler;
}

// Hands the exception to `handler` (which must not let anything escape
// either), else to stderr.
void Deliver(const ExceptionReporter& handler, std::exception_ptr error, const char* where)
{
    try {
        if (handler) {
            handler(error, where);
            return;
        }
    } catch (...) {
        error = std::current_exception();
    }
    WriteToStderr(error, where);
}

} // namespace

void setExceptionReporter(ExceptionReporter reporter)
{
    std::lock_guard lock(g_mutex);
    g_reporter = std::move(reporter);
}

void setExceptionLogger(ExceptionReporter logger)
{
    std::lock_guard lock(g_mutex);
    g_logger = std::move(logger);
}

void reportException(std::exception_ptr error, const char* where)
{
    Deliver(Current(g_reporter), error, where);
}

void logException(std::exception_ptr error, const char* where)
{
    Deliver(Current(g_logger), error, where);
}

} // namespace zq::win
