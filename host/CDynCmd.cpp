// CDynCmd: registration, execution of one command line, listing, scripts.
#include "host/CDynCmd.h"

#include "host/HostErrors.h"

#include "core/CAppLog.h"
#include "core/CSortedTextList.h"
#include "core/CTextFile.h"

using namespace zq::host;

// Keeps the console commands in a vector, with a hash index from name to position, and runs them.
// MakeCommand builds a record and Add files a copy of it. Execute splits a line into name and
// arguments, finds the record through Get and calls its handler. RunScript feeds a file's lines to
// Execute one by one, and m_depth counts the scripts running inside each other.
s_DynCmd zq::host::MakeCommand(QStringView name, QStringView description, DynCmdHandler handler)
{
    s_DynCmd cmd {};
    zq::dyn::CopyText(cmd.name, 32, name);
    zq::dyn::CopyText(cmd.description, 1024, description);
    cmd.handler = handler;
    return cmd;
}

// The first command of a name wins: a second one is logged and dropped. Positions in the index
// stay valid because commands are only appended, or cleared together with the index.
void CDynCmd::Add(const s_DynCmd* command)
{
    const QString name = zq::dyn::Text(command->name);
    if (Find(name) >= 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynCmd::Add"), LogLevel::Warning, u"Command '%s' already exists", name);
        return;
    }
    m_index.emplace(name, static_cast<int>(m_commands.size()));
    m_commands.push_back(*command);
}

int CDynCmd::Find(const QString& name) const
{
    const auto it = m_index.find(name);
    return it == m_index.end() ? -1 : it->second;
}

s_DynCmd CDynCmd::Get(const QString& name) const
{
    const int i = Find(name);
    if (i < 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynCmd::Get"), LogLevel::Error, u"Command '%s' does not exist", name);
        // Must not return: the -1 in `i` would become a huge index below.
        ThrowResource(FormatString(u"Command '%s' does not exist", name));
    }
    return m_commands[static_cast<std::size_t>(i)];
}

bool CDynCmd::Execute(const QString& line)
{
    zq::RootLog().Log(LogLevel::Info, u"%s", line);
    // Only the first blank splits: "load a b" gives the name "load" and the arguments "a b". A
    // line that starts with a blank would give an empty name, which is why ScriptLine strips the
    // indent first.
    const qsizetype blank = line.indexOf(u' ');
    const QString name = blank < 0 ? line : line.left(blank);
    const QString args = blank < 0 ? QString() : line.mid(blank + 1);
    const s_DynCmd cmd = Get(name);
    if (!cmd.handler)
        return false;
    // The handler's pointer is valid only during the call, as it points into this local. Without
    // arguments it gets an empty string, not null.
    const std::u16string text = args.toStdU16String();
    cmd.handler(text.c_str());
    return true;
}

void CDynCmd::List() const
{
    CSortedTextList sorted;
    for (std::size_t i = 0; i < m_commands.size(); ++i)
        sorted.Add(static_cast<std::int64_t>(i), zq::dyn::Text(m_commands[i].name));
    for (int i = 0; i < sorted.GetSize(); ++i) {
        const s_DynCmd& cmd = m_commands[static_cast<std::size_t>(sorted[i].key)];
        zq::RootLog().LogSource(QStringLiteral("CDynCmd::List"), LogLevel::Info, u"%s (%s)", zq::dyn::Text(cmd.name),
                                zq::dyn::Text(cmd.description));
    }
}

void CDynCmd::RemoveAll()
{
    m_commands.clear();
    m_index.clear();
}

namespace {

QString ScriptLine(const QString& raw)
{
    qsizetype i = 0;
    while (i < raw.size() && (raw[i] == u' ' || raw[i] == u'\t'))
        ++i;
    return raw.mid(i);
}

} // namespace

int CDynCmd::RunScript(const QString& path)
{
    // The outermost script sees m_depth 0 and the sixteenth sees 15; a seventeenth is refused
    // before its file is opened.
    if (m_depth >= MaxScriptDepth) {
        zq::RootLog().LogSource(QStringLiteral("CDynCmd::RunScript"), LogLevel::Error,
                                u"Script '%s' not run: scripts nested deeper than %i", path, MaxScriptDepth);
        return -1;
    }
    CTextFile file;
    QString refusal;
    if (file.Open(path, CTextFile::DefaultMaxFileSize, &refusal) != 0) {
        // A script that is missing or refused (no regular file, too large) says why.
        if (!refusal.isEmpty())
            zq::RootLog().LogSource(QStringLiteral("CDynCmd::RunScript"), LogLevel::Error, u"Script '%s' %s: not run", path, refusal);
        else
            zq::RootLog().LogSource(QStringLiteral("CDynCmd::RunScript"), LogLevel::Error, u"Script file '%s' cannot be opened", path);
        return -1;
    }
    // Lowers the depth on a throw too, so a stopped script doesn't use up a level for later ones.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_depth);

    QString raw;
    int lineNo = 0;
    while (file.ReadLine(raw) == 1) {
        // Counts skipped lines as well, so the number logged matches the file.
        ++lineNo;
        const QString line = ScriptLine(raw);
        if (line.isEmpty() || line.startsWith(u"//"))
            continue;
        try {
            Execute(line);
        } catch (const CException& e) {
            zq::RootLog().LogSource(QStringLiteral("CDynCmd::RunScript"), LogLevel::Error, u"Script '%s' stopped at line %i: %s",
                                    path, lineNo, e.GetMessage());
            throw;
        }
    }
    return 0;
}
