// CDynCmd: the console command registry (names compared exactly, hashed) and
// the runner of script files (one command line per line).
#pragma once

#include "protocol/DynProtocol.h"

#include <QString>

#include <unordered_map>
#include <vector>

class CDynCmd
{
public:
    // Nested "load" scripts deeper than this are refused (a script that loads
    // itself would never end).
    static constexpr int MaxScriptDepth = 16;

    void Add(const s_DynCmd* command);
    int Find(const QString& name) const;
    // Raises CResourceException for an unknown name.
    s_DynCmd Get(const QString& name) const;
    // TRUE when a handler was called; raises for an unknown command name.
    bool Execute(const QString& line);
    void List() const;
    void RemoveAll();

    int GetSize() const { return static_cast<int>(m_commands.size()); }
    const s_DynCmd& GetAt(int index) const { return m_commands.at(static_cast<std::size_t>(index)); }

    // Runs a script file: 0, or -1 when the file cannot be opened, is refused
    // (not a regular file, or larger than CTextFile's limit; logged) or the
    // nesting is too deep. An unknown command stops the script; the error
    // names the file and line and passes on to the caller.
    int RunScript(const QString& path);

private:
    std::vector<s_DynCmd> m_commands;
    std::unordered_map<QString, int> m_index;
    int m_depth = 0;
};

namespace zq::host {
s_DynCmd MakeCommand(QStringView name, QStringView description, DynCmdHandler handler);
}
