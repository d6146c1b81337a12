// File helpers for documents (see FileHelpers.h).
#include "core/FileHelpers.h"

#include "core/AppMessageBox.h"
#include "core/RegularFile.h"

#include "platform/crunch/CZqCrunch.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Wraps POSIX calls that check, copy, protect and delete files by path, and cleans or splits file
// names as plain text. The two functions that read contents, GetFileCRC32 and Duplicate, go
// through the regular-file checks of zq with kAnySize, which leaves only the type check in force
// there. Duplicate applies its own size limit on top and shows its failures through Report; the
// others just hand back a result. No state is kept between calls.
constexpr qint64 kAnySize = std::numeric_limits<qint64>::max();

bool IsForbiddenInName(char16_t c)
{
    switch (c) {
    case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
        return true;
    default:
        // C0 and C1 control characters and DEL.
        return c < 0x20 || (c >= 0x7F && c <= 0x9F);
    }
}

void Report(const QString& text)
{
    AppMessageBox(text, MB_OK, 1);
}

} // namespace

std::uint32_t GetFileCRC32(const QString& path, bool* ok)
{
    if (ok)
        *ok = false;
    // CheckRegularFile also gives an empty reason for a missing file, so such a path passes here
    // and *ok then depends on the error text of the CRC object.
    if (path.isEmpty() || !zq::CheckRegularFile(path, kAnySize).isEmpty())
        return 0;
    CZqCrunch crunch("");
    const std::uint32_t crc = crunch.CRC32(QFile::encodeName(path).constData());
    // The error text decides, not the value: 0 is also a possible CRC.
    if (ok)
        *ok = *crunch.GetErrorText() == 0;
    return crc;
}

QString MakeSafeFileName(const QString& name, QChar replacement, bool asciiOnly)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c == u'\r' && i + 1 < name.size() && name[i + 1] == u'\n') {
            out += replacement;
            ++i;
        } else if (QChar::isHighSurrogate(c) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
            // A pair is two code units but one character, so it gives one replacement, or is
            // copied whole.
            if (asciiOnly)
                out += replacement;
            else
                out += name.mid(i, 2);
            ++i;
        } else if (IsForbiddenInName(c) || QChar::isSurrogate(c) || (asciiOnly && c > 128)) {
            // A surrogate that gets here has no partner, so it is replaced even without asciiOnly.
            out += replacement;
        } else {
            out += QChar(c);
        }
    }
    // The length is kept: ".." gives two replacements, an empty name gives one.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        out = QString(std::max<qsizetype>(1, out.size()), replacement);
    return out;
}

int Duplicate(const QString& source, const QString& target, qint64 maxBytes)
{
    int in = -1;
    QString problem;
    if (zq::OpenRegularFile(source, kAnySize, in, problem) != zq::FileOpen::Opened) {
        Report(QStringLiteral("Duplicate: Cannot open input file %1").arg(source));
        return 0;
    }
    const auto tooLarge = [&] {
        Report(QStringLiteral("Duplicate: Input file %1 is larger than %2 bytes").arg(source).arg(maxBytes));
        return 0;
    };
    // The size first: nothing is written for a file that is too large.
    struct stat st {};
    // The size is taken from the open descriptor, and before the target is opened with O_TRUNC, so
    // a refused copy leaves an existing target untouched.
    if (::fstat(in, &st) != 0 || st.st_size > maxBytes) {
        ::close(in);
        return tooLarge();
    }
    const QByteArray targetName = QFile::encodeName(target);
    const int out = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        Report(QStringLiteral("Duplicate: Cannot open output file %1").arg(target));
        return 0;
    }
    bool good = true;
    bool over = false;
    qint64 copied = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            good = n == 0;
            break;
        }
        // A file that grows while it is copied is stopped at the limit.
        copied += n;
        // Tested before the write, so the target never receives more than maxBytes.
        if (copied > maxBytes) {
            good = false;
            over = true;
            break;
        }
        // write may take only part of the block: after 4096 of 65536 bytes the next call starts at
        // buffer + 4096.
        for (ssize_t done = 0; good && done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            good = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!good)
            break;
    }
    ::close(in);
    // close comes first in the expression so that it runs even after a failure; its own error can
    // be a late write error and counts too.
    good = ::close(out) == 0 && good;
    if (!good) {
        ::unlink(targetName.constData());
        if (over)
            return tooLarge();
        Report(QStringLiteral("Duplicate: Cannot write output file %1").arg(target));
        return 0;
    }
    return 1;
}

int SetFileReadOnly(const QString& path, bool readOnly)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return 0;
    // Clearing does not undo setting: 0664 becomes 0444, and then 0644, as only the owner's bit
    // returns.
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    // st_mode also holds the file type; the mask keeps just the permission, set-id and sticky
    // bits.
    return ::chmod(name.constData(), mode & 07777) == 0 ? 1 : 0;
}

bool IsFileReadOnly(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

QString FileNameFromPath(const QString& path)
{
    // A missing separator gives -1, so the maximum is the later of the two: "a/b\c" gives 3 and
    // the name "c". A path that ends in a separator gives an empty name.
    const qsizetype at = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return at < 0 ? path : path.mid(at + 1);
}

int RemoveFile(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? 1 : 0;
}
