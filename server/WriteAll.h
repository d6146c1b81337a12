// Writing a whole buffer to an open file, shared by the log and the file
// functions.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string_view>
#include <unistd.h>

namespace zq::server {

// 0 when every byte is written (short writes and interrupts are resumed),
// else the errno value of the failing write.
inline int writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO; // nothing taken: stop rather than spin
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace zq::server
