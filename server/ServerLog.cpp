// Appending text to the server log file of the function libraries.
#include "server/ServerLog.h"

#include "server/WriteAll.h"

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
    const int written = writeAll(fd, text);
    const int closed = ::close(fd);
    return written == 0 && closed == 0 ? 0 : -1;
}

} // namespace zq::server
