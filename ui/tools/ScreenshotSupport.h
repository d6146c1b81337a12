// What the screenshot programs share: the offscreen platform, the output
// folder named on the command line, and writing a picture with its path
// printed (or the failure told).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QPixmap>
#include <QString>

#include <cstdio>

namespace zq::shots {

// Before the application is made: offscreen unless the environment names a platform.
inline void PreferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The first argument, or "screenshots"; the folder is made when missing.
inline QString OutputDir(int argc, char** argv)
{
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(dir);
    return dir;
}

// Writes <dir>/<name>.png and prints its path; false (told on stderr) when it cannot be written.
inline bool SavePng(const QPixmap& shot, const QString& dir, const QString& name)
{
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace zq::shots
