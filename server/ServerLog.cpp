// Appending text to the server log file of the function libraries.
#include "server/ServerLog.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zq::server {

int appendToLog(const std::string& logFile, std::string_view text)
{
    if (logFile.empty())
        return -1;
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
    if (fd < 0)
        return -1;
    int result = 0;
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            result = -1;
            break;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    if (::close(fd) != 0)
        result = -1;
    return result;
}

} // namespace zq::server
