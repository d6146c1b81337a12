// zqDbFuncs: the log and blob functions the database server calls from SQL
// (Zqlog, IFNULL, BLENGTH). Nothing here may throw into the server.
#include "server/zqDbFuncs.h"

#include "server/ServerLog.h"
#include "server/ServerSettings.h"

#include <cstdio>

namespace {

// A blob argument is absent when the server hands no blob behind it.
bool blobPresent(const blobcallback* blob)
{
    return blob && blob->blob_handle;
}

} // namespace

extern "C" {

ZQ_UDF_EXPORT int Zqlog(const char* text)
{
    try {
        const auto& settings = zq::server::currentSettings();
        return zq::server::appendToLog(settings.logFile, text ? text : "");
    } catch (...) {
        return -1;
    }
}

ZQ_UDF_EXPORT int IFNULL(const blobcallback* blob, const int* a, const int* b)
{
    const int whenAbsent = a ? *a : 0;
    const int whenPresent = b ? *b : 0;
    const bool present = blobPresent(blob);
    try {
        const auto& settings = zq::server::currentSettings();
        if (settings.logIfnull) {
            char line[1000];
            std::snprintf(line, sizeof line, "\r\nLen: %i, r1: %i, r2: %i",
                          present ? static_cast<int>(blob->blob_total_length) : 0, whenAbsent, whenPresent);
            zq::server::appendToLog(settings.logFile, line);
        }
    } catch (...) {
        // The log is a diagnostic aid; the answer does not depend on it.
    }
    return present ? whenPresent : whenAbsent;
}

ZQ_UDF_EXPORT int BLENGTH(const blobcallback* blob)
{
    return blobPresent(blob) ? static_cast<int>(blob->blob_total_length) : 0;
}

} // extern "C"
