// zqDbFiles: the file and text functions the database server calls from SQL.
// Every entry catches everything: an exception must never reach the server.
#include "server/zqDbFiles.h"

#include "server/DateTimeFormat.h"
#include "server/NumberFormat.h"
#include "server/ServerFiles.h"
#include "server/ServerSettings.h"
#include "server/TextFunctions.h"
#include "server/UdfResult.h"

#include <cerrno>
#include <new>
#include <string_view>

namespace {

// Adapts the server's C calls to the C++ functions behind them. Each entry turns its text pointers
// into views and passes a lambda to one of two wrappers: fileCall supplies the configured base
// folder and returns an int code, textCall turns a string into a result the server frees. Null
// text becomes an empty view here, because building a string_view from a null pointer is
// undefined. Pointers to numbers and timestamps get no such default, so their entries test them
// before the wrapper runs.
std::string_view text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

template <typename F>
int fileCall(F&& f)
{
    try {
        // Read inside the try, so that a failure to get the settings also ends as a return code.
        const auto& settings = zq::server::currentSettings();
        return f(settings.filesBase);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    } catch (...) {
        // Any other exception loses its detail here: the caller sees the same EIO whatever was
        // thrown.
        return EIO;
    }
}

template <typename F>
char* textCall(F&& f)
{
    try {
        // The temporary string from f() lives until udfString returns; an exception from either
        // call ends as NULL.
        return zq::server::udfString(f());
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" {

ZQ_UDF_EXPORT int File_write(const char* name, const char* line)
{
    return fileCall([&](const std::string& base) { return zq::server::files::writeText(base, text(name), text(line), false); });
}

ZQ_UDF_EXPORT int File_writeln(const char* name, const char* line)
{
    return fileCall([&](const std::string& base) { return zq::server::files::writeText(base, text(name), text(line), true); });
}

ZQ_UDF_EXPORT int File_create(const char* name)
{
    return fileCall([&](const std::string& base) { return zq::server::files::create(base, text(name)); });
}

ZQ_UDF_EXPORT int File_delete(const char* name)
{
    return fileCall([&](const std::string& base) { return zq::server::files::remove(base, text(name)); });
}

ZQ_UDF_EXPORT int File_rename(const char* from, const char* to)
{
    return fileCall([&](const std::string& base) { return zq::server::files::rename(base, text(from), text(to)); });
}

ZQ_UDF_EXPORT int File_concat(const char* list, const char* target)
{
    return fileCall([&](const std::string& base) { return zq::server::files::concat(base, text(list), text(target)); });
}

ZQ_UDF_EXPORT char* Strformat(const char* pattern, const char* values, const char* separator)
{
    return textCall([&] { return zq::server::strFormat(text(pattern), text(values), text(separator)); });
}

ZQ_UDF_EXPORT char* Numberformat(const char* pattern, const char* number)
{
    return textCall([&] { return zq::server::formatNumber(text(pattern), zq::server::parseNumberText(text(number))); });
}

// A missing timestamp gives NULL.
ZQ_UDF_EXPORT char* Datetimeformat(const char* pattern, const ISC_TIMESTAMP* stamp)
{
    // Tested before the lambda dereferences it: a null dereference is no C++ exception, so
    // textCall could not catch it.
    if (!stamp)
        return nullptr;
    return textCall([&] {
        return zq::server::formatDateTime(text(pattern),
                                          zq::server::decodeTimestamp(stamp->timestamp_date, stamp->timestamp_time));
    });
}

// A missing width gives NULL.
ZQ_UDF_EXPORT char* Padleft(const char* s, const int* width)
{
    if (!width)
        return nullptr;
    return textCall([&] { return zq::server::padLeft(text(s), *width); });
}

ZQ_UDF_EXPORT char* Padright(const char* s, const int* width)
{
    // Only a null width gives NULL at this point; a null s goes on as empty text.
    if (!width)
        return nullptr;
    return textCall([&] { return zq::server::padRight(text(s), *width); });
}

ZQ_UDF_EXPORT char* Nonull(const char* s)
{
    // A null s comes back as an empty string, so NULL results only when textCall catches an
    // exception.
    return textCall([&] { return std::string(text(s)); });
}

ZQ_UDF_EXPORT char* Squotedstr(const char* s)
{
    return textCall([&] { return zq::server::quoted(text(s), '\''); });
}

ZQ_UDF_EXPORT char* Dquotedstr(const char* s)
{
    return textCall([&] { return zq::server::quoted(text(s), '"'); });
}

} // extern "C"
