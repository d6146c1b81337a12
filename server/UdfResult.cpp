// Text results handed to the database server, which frees them after the call.
#include "server/UdfResult.h"

#include <cstring>
#include <ib_util.h>

namespace zq::server {

char* udfString(std::string_view text)
{
    auto* out = static_cast<char*>(ib_util_malloc(static_cast<long>(text.size() + 1)));
    if (!out)
        return nullptr;
    if (!text.empty())
        std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

} // namespace zq::server
