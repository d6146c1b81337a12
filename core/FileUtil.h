// Paths, folders and processes.
#pragma once

#include <QString>
#include <QStringList>

// With add, appends one path separator unless the path already ends with one
// ('/' or '\'); without, removes one final separator. An empty path stays empty.
void SetTrailingBackslash(QString& path, bool add);
bool FileExists(const QString& path);
// Lets the user choose a folder; FALSE (folder unchanged) when cancelled.
bool SelectFolder(QString& folder);

// Starts program with its arguments (never through a shell). Without wait: TRUE
// once started. With wait: TRUE only when the process ends normally with exit code 0.
bool RunProcess(const QString& program, const QStringList& arguments, bool wait);
// A command line split into program and arguments by GetNextToken (blanks,
// double quotes); no shell interprets it.
bool RunProcess(const QString& commandLine, bool wait);

namespace zq {
// Program first; empty when a quote is not closed.
QStringList SplitCommandLine(const QString& commandLine);
}
