// Regular files of a bounded size.
#include "core/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq {
namespace {

// The reason st is refused, empty when it is fine.
QString Judge(const struct stat& st, qint64 maxBytes)
{
    // The type is judged first, as the size of a FIFO or device says nothing about how much can be
    // read.
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("is not a regular file");
    if (st.st_size > maxBytes)
        return QStringLiteral("is larger than %1 bytes").arg(maxBytes);
    return {};
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

FileOpen OpenRegularFile(const QString& path, qint64 maxBytes, int& fd, QString& problem)
{
    // Both outputs are reset first, so a failure leaves fd at -1 and no reason from an earlier
    // call remains.
    fd = -1;
    problem.clear();
    const QByteArray native = QFile::encodeName(path);
    // A device is judged before it is opened: opening some has effects.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        problem = SystemReason(errno);
        return FileOpen::CannotOpen;
    }
    problem = Judge(st, maxBytes);
    if (!problem.isEmpty())
        return FileOpen::Refused;
    // O_NONBLOCK: a FIFO put in place meanwhile does not wait for a writer.
    const int opened = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (opened < 0) {
        problem = SystemReason(errno);
        return FileOpen::CannotOpen;
    }
    // The path may name another file since stat ran, so the opened descriptor is judged again;
    // this second verdict counts.
    if (::fstat(opened, &st) != 0) {
        problem = SystemReason(errno);
        ::close(opened);
        return FileOpen::CannotOpen;
    }
    problem = Judge(st, maxBytes);
    if (!problem.isEmpty()) {
        ::close(opened);
        return FileOpen::Refused;
    }
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    // Set only after every check has passed: on any other result the caller has nothing to close.
    fd = opened;
    return FileOpen::Opened;
}

FileOpen ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& problem)
{
    bytes.clear();
    int fd = -1;
    const FileOpen opened = OpenRegularFile(path, maxBytes, fd, problem);
    if (opened != FileOpen::Opened)
        return opened;
    struct stat st {};
    ::fstat(fd, &st);
    // The size is just a hint that saves reallocations; the loop reads to the end of the file
    // whatever it says.
    bytes.reserve(static_cast<qsizetype>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // errno is read before close, which could overwrite it.
            problem = SystemReason(errno);
            ::close(fd);
            bytes.clear();
            return FileOpen::CannotOpen;
        }
        if (n == 0)
            break;
        // Tested before appending: with a limit of 100 and 90 bytes held, a read of 20 makes 110
        // and is refused. The partial content is dropped.
        if (bytes.size() + n > maxBytes) {
            problem = QStringLiteral("is larger than %1 bytes").arg(maxBytes);
            ::close(fd);
            bytes.clear();
            return FileOpen::Refused;
        }
        bytes.append(chunk, static_cast<qsizetype>(n));
    }
    ::close(fd);
    return FileOpen::Opened;
}

QString CheckRegularFile(const QString& path, qint64 maxBytes)
{
    struct stat st {};
    // Any failure of stat gives the empty reason, so empty means "not refused" rather than
    // "readable"; the later open reports the real error.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return Judge(st, maxBytes);
}

} // namespace zq
