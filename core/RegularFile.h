// Opening and reading files that the program takes from outside (settings,
// profiles, scripts): only regular files of a bounded size. A FIFO, a device
// or an endless file would hang the reader or fill the memory; they are
// refused with the reason, and a FIFO is refused without blocking.
#pragma once

#include <QByteArray>
#include <QString>

namespace zq {

enum class FileOpen {
    Opened,     // a regular file within the size limit
    CannotOpen, // missing or not readable (the system's reason in `problem`)
    Refused,    // not a regular file, or too large (the reason in `problem`)
};

// The reason reads after the file's name: "is not a regular file", "is larger
// than 1048576 bytes". On Opened, fd is a descriptor the caller closes.
FileOpen OpenRegularFile(const QString& path, qint64 maxBytes, int& fd, QString& problem);

// The whole file, with the same rules; a file that grows past the limit while
// it is read is refused too.
FileOpen ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& problem);

// The reason a file that exists would be refused; empty when it is a regular
// file within the limit or does not exist.
QString CheckRegularFile(const QString& path, qint64 maxBytes);

} // namespace zq
