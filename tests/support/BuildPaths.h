// Where the build put things, for tests: the build directory, the program
// directory (zqDesk, its libraries and every module library) and the file of
// a module library.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace zq::test {

// The build directory: ZQ_BINARY_DIR (set by ctest), else the folder above
// the test program's.
inline QString BinaryDir()
{
    const QByteArray binary = qgetenv("ZQ_BINARY_DIR");
    if (!binary.isEmpty())
        return QString::fromLocal8Bit(binary);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

// The program directory, ending with '/'.
inline QString ProgramDir()
{
    return BinaryDir() + QStringLiteral("/bin/");
}

// "zqAdmin" -> <program directory>/libzqAdmin.so; a name with a '/' is a path
// and stays as it is.
inline QString ModulePath(const QString& name)
{
    if (name.contains(u'/'))
        return name;
    return ProgramDir() + QStringLiteral("lib") + name + QStringLiteral(".so");
}

} // namespace zq::test
