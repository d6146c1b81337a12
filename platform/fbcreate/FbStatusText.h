// The readable text of a Firebird status vector: every message of the vector,
// joined by "; ", and its error codes. Shared by the direct sessions, the ODBC driver and the user
// administration.
#pragma once

#include <ibase.h>

#include <string>
#include <vector>

namespace zq::fb {

inline std::string statusText(const ISC_STATUS* status)
{
    std::string text;
    char buf[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.empty())
            text += "; ";
        text += buf;
    }
    return text;
}

// Every error code of a status vector (its isc_arg_gds items), in order:
// the first, then the causes the server gave after it.
inline std::vector<long> statusCodes(const ISC_STATUS* status)
{
    std::vector<long> codes;
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = p[0];
        if (kind == isc_arg_gds)
            codes.push_back(static_cast<long>(p[1]));
        // An interpreted text has a length before its pointer.
        p += kind == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

} // namespace zq::fb
