// CDynOptions: the named values the host and the modules share, either shared
// variables in memory or persistent options written back to a settings file.
// Names are compared without regard to case (hashed on the case-folded name).
// An option of the defaults table (protocol/OptionDefaults.h) always holds a
// valid value: a missing or invalid one, read from the file or set, is
// replaced by its default (and the default is what a set writes back).
#pragma once

#include <QString>
#include <QVariant>

#include <unordered_map>
#include <vector>

struct s_DynOption {
    QString name;
    QString iniFile;
    QString section;
    QVariant value;
    int persistent = 0;
};

class CDynOptions
{
public:
    int Find(const QString& name) const;
    // A copy of the value (so later Set calls cannot invalidate it); raises
    // CResourceException for an unknown name.
    QVariant Get(const QString& name) const;
    void Set(const QString& name, const QVariant& value);
    void InitOption(const QString& name, const QString* iniFile, const QString* section);
    void Info() const;
    void RemoveAll();

    int GetSize() const { return static_cast<int>(m_options.size()); }
    const s_DynOption& GetAt(int index) const { return m_options.at(static_cast<std::size_t>(index)); }

    // The settings file used when InitOption names none.
    void SetDefaultFile(const QString& path) { m_defaultFile = path; }
    QString DefaultFile() const { return m_defaultFile; }

    static QString ValueText(const QVariant& value);

private:
    static QString Key(const QString& name) { return name.toCaseFolded(); }
    void Append(s_DynOption option);

    std::vector<s_DynOption> m_options;
    std::unordered_map<QString, int> m_index;
    QString m_defaultFile;
};
