// Firebird status vectors turned into ODBC diagnostics: the SQLSTATE chosen
// from the GDS codes, the native error is Firebird's SQLCODE and the text
// carries every message of the vector and the first GDS code.
#pragma once

#include "platform/odbc/Diagnostics.h"

#include "platform/odbc/FbApi.h"

namespace zq::odbc {

// True when the vector reports an error.
inline bool failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

// The diagnostic for a failed call; `context` is put in front of the text.
OdbcError statusError(const ISC_STATUS* status, const char* context = nullptr);

// The SQLSTATE for a failed call (exposed for the tests of the mapping).
const char* sqlStateFor(const ISC_STATUS* status);

// True when the status says that the attachment is gone (SQLSTATE 08S01).
bool isConnectionLost(const ISC_STATUS* status);
// True when the server ended the attachment itself ("connection shutdown":
// an administrator deleted it from the monitoring tables, or shut the
// database down).
bool isEndedByServer(const ISC_STATUS* status);

// Throws statusError when the vector reports an error.
inline void check(const ISC_STATUS* status, const char* context = nullptr)
{
    if (failed(status))
        throw statusError(status, context);
}

} // namespace zq::odbc
