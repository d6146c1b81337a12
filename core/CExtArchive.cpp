// Scratch file names (see CExtArchive.h).
#include "core/CExtArchive.h"

#include "core/AppMessageBox.h"
#include "core/FileUtil.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Creates scratch files under numbered names, taking the numbers from this process-wide atomic
// counter. The counter keeps threads apart, and the exclusive open settles any clash with files
// already on disk.
std::atomic<int> s_nextName {0};

} // namespace

QString CExtArchive::GenerateTempFile(const QString& directory, const QString& extension, QString* problem, unsigned mode)
{
    QString dir = directory;
    SetTrailingBackslash(dir, true);
    // Starts as "name taken" so that the loop is entered; it goes on only while that remains the
    // reason for failing.
    int error = EEXIST;
    for (int tries = 0; tries < 32 && error == EEXIST; ++tries) {
        const QString candidate = dir + QString::number(s_nextName++) + extension;
        // O_EXCL makes the check and the creation one step, so a file that exists is never opened
        // or truncated.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Any other error, such as a missing directory, ends the loop at once, as another number
        // would not help.
        error = errno;
    }
    const QString text = QStringLiteral("CExtArchive::GenerateTempFile failed (%1: %2)")
                             .arg(directory, QString::fromLocal8Bit(std::strerror(error)));
    if (problem)
        *problem = text;
    else
        AppMessageBox(text, MB_OK, 1);
    return QString();
}
