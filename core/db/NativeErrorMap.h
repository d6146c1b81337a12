// The native error numbers the system treats specially are SQL Anywhere's.
// On Firebird the same conditions arrive with Firebird's own numbers; this
// one table maps them, so that the quiet-error set and the callers that
// compare numbers work unchanged for both database types.
#pragma once

#include <QString>

namespace zq::db {

struct NativeErrorMapping {
    int systemNumber;    // SQL Anywhere's number, as the system uses it
    int firebirdNumber;  // the Firebird SQLCODE the driver reports as native error
    long long gdsCode;   // 0: any; else the Firebird status code that must appear in the text
    const char* meaning;
};

// For database type 3, the system number of a Firebird error (native, text
// as the driver reports it); the native number unchanged when no row fits.
// Other database types are returned unchanged.
int MapNativeError(int dbType, int native, const QString& errorText);

} // namespace zq::db
