// The process-wide reporter of exceptions caught at the dispatch points.
#include "platform/qtlayer/ExceptionGuard.h"

#include <cstdio>
#include <mutex>

namespace zq::win {

namespace {

std::mutex g_mutex;
ExceptionReporter g_reporter;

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

} // namespace

void setExceptionReporter(ExceptionReporter reporter)
{
    std::lock_guard lock(g_mutex);
    g_reporter = std::move(reporter);
}

void reportException(std::exception_ptr error, const char* where)
{
    ExceptionReporter reporter;
    {
        std::lock_guard lock(g_mutex);
        reporter = g_reporter;
    }
    // The reporter itself must not let anything escape either.
    try {
        if (reporter) {
            reporter(error, where);
            return;
        }
    } catch (...) {
        error = std::current_exception();
    }
    WriteToStderr(error, where);
}

} // namespace zq::win
