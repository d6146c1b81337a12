// The readable text of a Firebird status vector: every message of the vector,
// joined by "; ". Shared by the direct sessions, the ODBC driver and the user
// administration.
#pragma once

#include <ibase.h>

#include <string>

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

} // namespace zq::fb
