// Files written by the layer: created private, removed again when the write fails.
#include "platform/mailclient/OutputFile.h"

#include "platform/mailclient/MailError.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zq::mailclient {
namespace {

// An error number of 0 would read as success, so it is reported as an input/output error.
MailError WriteError(const QString& what, const QString& path, int error)
{
    return MailError(QStringLiteral("%1 cannot be written to '%2': %3")
                         .arg(what, path, QString::fromLocal8Bit(std::strerror(error ? error : EIO))));
}

} // namespace

OutputFile::OutputFile(const QString& path, const QString& what)
    : m_path(path), m_what(what)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw WriteError(m_what, m_path, errno);
}

OutputFile::~OutputFile()
{
    // A descriptor still held here means that neither commit nor fail has run, so the file is
    // unfinished and goes.
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(QFile::encodeName(m_path).constData());
    }
}

bool OutputFile::write(const char* data, qsizetype size)
{
    // The system may take less than it was given: of 100 bytes it may write 60, and the next round
    // offers the other 40.
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

void OutputFile::commit()
{
    const int fd = m_fd;
    // Given up before closing, so that the destructor neither closes it again nor removes the
    // finished file.
    m_fd = -1;
    if (::close(fd) != 0) {
        // Saved at once, since unlink may overwrite errno.
        const int error = errno;
        ::unlink(QFile::encodeName(m_path).constData());
        throw WriteError(m_what, m_path, error);
    }
}

void OutputFile::fail(int error)
{
    ::close(m_fd);
    // The throw below may run the destructor, which then finds nothing left to do.
    m_fd = -1;
    ::unlink(QFile::encodeName(m_path).constData());
    throw WriteError(m_what, m_path, error);
}

} // namespace zq::mailclient
