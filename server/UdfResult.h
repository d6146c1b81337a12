// Text results handed to the database server, which frees them after the call.
#pragma once

#include <string_view>

namespace zq::server {

// A zero-terminated copy allocated with the server's allocator (ib_util);
// null (an SQL NULL) only when memory runs out.
char* udfString(std::string_view text);

} // namespace zq::server
