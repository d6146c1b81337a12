// The file functions of zqDbFiles, confined beneath one base directory.
#include "server/ServerFiles.h"

#include "server/TextFunctions.h"
#include "server/WriteAll.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zq::server::files {
namespace {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    Fd& operator=(Fd&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_fd = std::exchange(o.m_fd, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports a failing close (a write may fail only there).
    int close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
};

// The directory that holds a name's last component, opened beneath the base
// without following any link, and that last component.
struct Location {
    Fd dir;
    std::string leaf;
};

int locate(const std::string& base, std::string_view name, Location& out)
{
    if (base.empty())
        return EPERM;
    if (name.empty() || name.front() == '/' || name.back() == '/')
        return EACCES;
    std::vector<std::string_view> parts;
    for (std::string_view part : splitList(name, '/')) {
        if (part == "..")
            return EACCES;
        if (!part.empty() && part != ".")
            parts.push_back(part);
    }
    if (parts.empty())
        return EACCES;
    Fd dir(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return errno;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string part(parts[i]);
        Fd next(::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            const int err = errno;
            struct stat st {};
            if (::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return ELOOP;
            return err;
        }
        dir = std::move(next);
    }
    out.dir = std::move(dir);
    out.leaf = std::string(parts.back());
    return 0;
}

// Opens a regular file beneath the base; O_NONBLOCK keeps a FIFO from
// stalling the server before it is refused.
int openFile(const std::string& base, std::string_view name, int flags, Fd& out)
{
    Location loc;
    if (const int err = locate(base, name, loc))
        return err;
    Fd fd(::openat(loc.dir.get(), loc.leaf.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid())
        return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    out = std::move(fd);
    return 0;
}

// The entry itself must be a regular file (not a link, not a directory).
int checkRegularEntry(const Location& loc)
{
    struct stat st {};
    if (::fstatat(loc.dir.get(), loc.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : EINVAL;
}

// Copies the lines of an open file to the target, each ended by CR LF (a
// line may end in LF or CR LF; a last line without an end counts). Reads no
// more than the file held when opened, so a source that is the target itself
// cannot grow without end.
int copyLines(int from, int to)
{
    struct stat st {};
    if (::fstat(from, &st) != 0)
        return errno;
    off_t left = st.st_size;
    std::string out;
    bool inLine = false;    // characters of a line not yet ended
    bool pendingCr = false; // a CR that may belong to a CR LF
    char buf[65536];
    while (left > 0) {
        const ssize_t n = ::read(from, buf, static_cast<std::size_t>(std::min<off_t>(left, sizeof buf)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        left -= n;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            if (c == '\n') {
                out.append("\r\n");
                inLine = pendingCr = false;
                continue;
            }
            if (pendingCr)
                out.push_back('\r');
            pendingCr = c == '\r';
            if (!pendingCr)
                out.push_back(c);
            inLine = true;
        }
        if (out.size() >= sizeof buf) {
            if (const int err = writeAll(to, out))
                return err;
            out.clear();
        }
    }
    if (inLine)
        out.append("\r\n");
    return writeAll(to, out);
}

} // namespace

int writeText(const std::string& base, std::string_view name, std::string_view text, bool lineEnd)
{
    Fd fd;
    if (const int err = openFile(base, name, O_WRONLY | O_APPEND | O_CREAT, fd))
        return err;
    std::string data(text);
    if (lineEnd)
        data.append("\r\n");
    if (const int err = writeAll(fd.get(), data))
        return err;
    return fd.close();
}

int create(const std::string& base, std::string_view name)
{
    Fd fd;
    if (const int err = openFile(base, name, O_WRONLY | O_CREAT | O_TRUNC, fd))
        return err;
    return fd.close();
}

int remove(const std::string& base, std::string_view name)
{
    Location loc;
    if (const int err = locate(base, name, loc))
        return err;
    if (const int err = checkRegularEntry(loc))
        return err;
    return ::unlinkat(loc.dir.get(), loc.leaf.c_str(), 0) == 0 ? 0 : errno;
}

int rename(const std::string& base, std::string_view from, std::string_view to)
{
    Location src;
    if (const int err = locate(base, from, src))
        return err;
    Location dst;
    if (const int err = locate(base, to, dst))
        return err;
    if (const int err = checkRegularEntry(src))
        return err;
    if (::renameat2(src.dir.get(), src.leaf.c_str(), dst.dir.get(), dst.leaf.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the no-replace move: a hard link refuses an
    // existing target just the same.
    if (::linkat(src.dir.get(), src.leaf.c_str(), dst.dir.get(), dst.leaf.c_str(), 0) != 0)
        return errno;
    return ::unlinkat(src.dir.get(), src.leaf.c_str(), 0) == 0 ? 0 : errno;
}

int concat(const std::string& base, std::string_view list, std::string_view target)
{
    if (base.empty())
        return EPERM;
    const std::vector<std::string_view> names = splitList(list, ',');
    if (names.empty())
        return 0;
    Fd out;
    if (const int err = openFile(base, target, O_WRONLY | O_APPEND | O_CREAT, out))
        return err;
    for (std::string_view name : names) {
        Fd in;
        const int err = openFile(base, name, O_RDONLY, in);
        if (err == ENOENT)
            continue;
        if (err)
            return err;
        if (const int copyErr = copyLines(in.get(), out.get()))
            return copyErr;
    }
    return out.close();
}

} // namespace zq::server::files
