// CDynOptions: lookup, setting with write-back, persistent registration, listing.
#include "host/CDynOptions.h"

#include "host/HostErrors.h"

#include "core/CAppLog.h"
#include "core/CIniFile.h"
#include "core/TextUtil.h"

using namespace zq::host;

int CDynOptions::Find(const QString& name) const
{
    const auto it = m_index.find(Key(name));
    return it == m_index.end() ? -1 : it->second;
}

QVariant CDynOptions::Get(const QString& name) const
{
    const int i = Find(name);
    if (i < 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynOptions::Get"), LevelError, u"Option '%s' does not exist", name);
        ThrowResource(FormatString(u"Option '%s' does not exist", name));
    }
    return m_options[static_cast<std::size_t>(i)].value;
}

QString CDynOptions::ValueText(const QVariant& value)
{
    QVariant copy = value;
    Variant2String(copy);
    return copy.toString();
}

void CDynOptions::Set(const QString& name, const QVariant& value)
{
    const int i = Find(name);
    if (i < 0) {
        Append({name, {}, {}, value, 0});
        return;
    }
    s_DynOption& option = m_options[static_cast<std::size_t>(i)];
    option.value = value;
    if (option.persistent)
        CIniFile(option.iniFile).WriteString(option.name, ValueText(value), option.section);
}

void CDynOptions::InitOption(const QString& name, const QString* iniFile, const QString* section)
{
    const QString sec = section && !section->isEmpty() ? *section : QStringLiteral("DYNOPTIONS");
    const QString file = iniFile && !iniFile->isEmpty() ? *iniFile : m_defaultFile;
    QString text;
    if (!CIniFile(file).GetString(name, text, sec))
        text.clear(); // missing, or the stored text "ERROR"
    if (Find(name) >= 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynOptions::InitOption"), LevelWarning, u"Option '%s' already exists", name);
        return;
    }
    Append({name, file, sec, QVariant(text), 1});
}

void CDynOptions::Info() const
{
    int n = 0;
    for (const auto& option : m_options) {
        zq::RootLog().LogSource(QStringLiteral("CDynOptions::Info"), LevelInfo, u"%03i:\t%c %s = %s", ++n,
                                QChar(option.persistent ? u'D' : u'S'), option.name, ValueText(option.value));
    }
}

void CDynOptions::RemoveAll()
{
    m_options.clear();
    m_index.clear();
}

void CDynOptions::Append(s_DynOption option)
{
    m_index.emplace(Key(option.name), static_cast<int>(m_options.size()));
    m_options.push_back(std::move(option));
}
