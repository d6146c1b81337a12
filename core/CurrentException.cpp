// Describing the exception being handled (see CurrentException.h).
#include "core/CurrentException.h"

#include "core/CException.h"

#include <exception>

namespace zq {

// Rethrows the exception in flight so that the catch clauses can sort it by type and take its
// text. The logging variant passes this text to the log and hands it back.
QString DescribeCurrentException(const QString& fallback)
{
    QString text;
    const std::exception_ptr current = std::current_exception();
    // Outside a catch block there is nothing to rethrow, and rethrowing a null exception_ptr is
    // undefined.
    if (!current)
        return fallback;
    try {
        std::rethrow_exception(current);
    } catch (const CException& e) {
        text = e.GetMessage();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return text.isEmpty() ? fallback : text;
}

QString LogCurrentException(const QString& source, LogLevel level, CAppLog& log, const QString& fallback)
{
    const QString text = DescribeCurrentException(fallback);
    log.LogSource(source, level, u"%s", text);
    return text;
}

} // namespace zq
