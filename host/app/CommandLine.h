// The program's command line: -f, -pfile, -pname, -autoexec, -dbconnect,
// -console (exact, case matters; later options overwrite earlier ones).
#pragma once

#include <QString>
#include <QStringList>

namespace zq::app {

struct CommandLine {
    int startCache = 0;
    QString profilePath;  // absolute; empty when not given
    QString profileName;
    QString autoexec;     // unchanged; empty when not given
    QString dbconnect;
    bool console = false;
};

// FALSE for an unknown token, an option without its argument or an unclosed
// quote. `text` is the command line after the program name.
bool ReadCommandLine(const QString& text, CommandLine& out);
// The same over an argument vector (already split by the system).
bool ReadCommandLine(const QStringList& arguments, CommandLine& out);

} // namespace zq::app
