// Reading the command line.
#include "host/app/CommandLine.h"

#include "core/TextUtil.h"

#include <QDir>
#include <QFileInfo>

namespace zq::app {

// Turns the program's arguments into a CommandLine. The text overload splits its string into
// tokens and hands them to the list overload, which matches the options and stores their values.
// Fields of options not given keep what the caller had in them, and after a failure the options
// read before it remain stored.
bool ReadCommandLine(const QStringList& arguments, CommandLine& out)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == u"-console") {
            out.console = true;
            continue;
        }
        const bool takesArgument = option == u"-f" || option == u"-pfile" || option == u"-pname"
                                || option == u"-autoexec" || option == u"-dbconnect";
        if (!takesArgument || i + 1 >= arguments.size())
            return false;
        // The next token is taken whatever it looks like: "-pname -console" sets the profile name
        // to "-console" and leaves the console flag alone.
        const QString argument = arguments[++i];
        if (option == u"-f") {
            bool ok = false;
            const int n = argument.toInt(&ok);
            // Text that is no int, or is out of its range, gives 0 and does not fail the command
            // line.
            out.startCache = ok ? n : 0;
        } else if (option == u"-pfile") {
            out.profilePath = QFileInfo(argument).absoluteFilePath().left(4096);
        } else if (option == u"-pname") {
            out.profileName = argument;
        } else if (option == u"-autoexec") {
            out.autoexec = argument;
        } else {
            out.dbconnect = argument;
        }
    }
    return true;
}

bool ReadCommandLine(const QString& text, CommandLine& out)
{
    QStringList tokens;
    qsizetype cursor = 0;
    QString token;
    for (;;) {
        const int rc = GetNextToken(text, cursor, token);
        // A negative result ends the reading with failure, 0 means the text is used up, and a
        // positive one delivers a token.
        if (rc < 0)
            return false;
        if (rc == 0)
            break;
        tokens << token;
    }
    return ReadCommandLine(tokens, out);
}

} // namespace zq::app
