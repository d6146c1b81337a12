// CDynOptions: lookup, setting with write-back, persistent registration, listing.
#include "host/CDynOptions.h"

#include "host/HostErrors.h"

#include "core/CAppLog.h"
#include "core/CIniFile.h"
#include "core/TextUtil.h"
#include "protocol/OptionDefaults.h"

using namespace zq::host;

namespace {

// The value in force of an option of the defaults table: a missing value
// gives the default quietly, a value that is not valid gives it with a
// warning. Options the table does not hold keep what they were given.
QVariant InForce(const QString& source, const QString& name, const QVariant& value)
{
    const zq::dyn::s_OptionDefault* entry = zq::dyn::FindOptionDefault(name);
    // Only table entries of a kind other than Text are checked; a Text entry passes through as it
    // came, like a name the table does not hold.
    if (!entry || entry->kind == zq::dyn::OptionKind::Text)
        return value;
    // The check runs on the text form, so a number and a string that read the same are judged
    // alike.
    const QString text = CDynOptions::ValueText(value);
    // A valid value without outer blanks keeps its QVariant type; one with blanks is stored as
    // trimmed text.
    if (zq::dyn::IsValidOptionText(*entry, text))
        return text == text.trimmed() ? value : QVariant(text.trimmed());
    const QString fallback = zq::dyn::DefaultText(*entry);
    if (!text.trimmed().isEmpty())
        zq::RootLog().LogSource(source, LogLevel::Warning, u"Option '%s': '%s' is not %s; the default %s is used", name, text,
                                zq::dyn::OptionRule(*entry), fallback);
    return QVariant(fallback);
}

} // namespace

// The result is a position in m_options, or -1. It stays right until RemoveAll, because options
// are only ever appended.
int CDynOptions::Find(const QString& name) const
{
    const auto it = m_index.find(Key(name));
    return it == m_index.end() ? -1 : it->second;
}

QVariant CDynOptions::Get(const QString& name) const
{
    const int i = Find(name);
    if (i < 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynOptions::Get"), LogLevel::Error, u"Option '%s' does not exist", name);
        ThrowResource(FormatString(u"Option '%s' does not exist", name));
    }
    return m_options[static_cast<std::size_t>(i)].value;
}

QString CDynOptions::ValueText(const QVariant& value)
{
    // Variant2String converts its argument in place, so it gets a copy and the caller's value
    // keeps its type.
    QVariant copy = value;
    Variant2String(copy);
    return copy.toString();
}

void CDynOptions::Set(const QString& name, const QVariant& value)
{
    const int i = Find(name);
    const QVariant inForce = InForce(QStringLiteral("CDynOptions::Set"), name, value);
    if (i < 0) {
        // An unknown name becomes a shared variable: no file, no section, persistent 0. Later Set
        // calls therefore change it in memory only.
        Append({name, {}, {}, inForce, 0});
        return;
    }
    s_DynOption& option = m_options[static_cast<std::size_t>(i)];
    option.value = inForce;
    if (option.persistent)
        CIniFile(option.iniFile).WriteString(option.name, ValueText(inForce), option.section);
}

// Registers a persistent option with the value its settings file holds. A null or empty iniFile or
// section selects the default. The default file is resolved here and stored with the option, so a
// later SetDefaultFile does not move options already registered.
void CDynOptions::InitOption(const QString& name, const QString* iniFile, const QString* section)
{
    const QString sec = section && !section->isEmpty() ? *section : QStringLiteral("DYNOPTIONS");
    const QString file = iniFile && !iniFile->isEmpty() ? *iniFile : m_defaultFile;
    QString text;
    if (!CIniFile(file).GetString(name, text, sec))
        text.clear(); // missing, or the stored text "ERROR"
    // A name that is already known, even as a shared variable, keeps its value and its
    // persistence; the text just read is dropped.
    if (Find(name) >= 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynOptions::InitOption"), LogLevel::Warning, u"Option '%s' already exists", name);
        return;
    }
    Append({name, file, sec, InForce(QStringLiteral("CDynOptions::InitOption"), name, QVariant(text)), 1});
}

void CDynOptions::Info() const
{
    int n = 0;
    for (const auto& option : m_options) {
        // D marks a persistent option, S a shared variable.
        zq::RootLog().LogSource(QStringLiteral("CDynOptions::Info"), LogLevel::Info, u"%03i:\t%c %s = %s", ++n,
                                QChar(option.persistent ? u'D' : u'S'), option.name, ValueText(option.value));
    }
}

void CDynOptions::RemoveAll()
{
    // Both containers must go together: an index entry left behind would send Find to a position
    // that no longer exists.
    m_options.clear();
    m_index.clear();
}

void CDynOptions::Append(s_DynOption option)
{
    // The size before the push is the position the option will take: with three options stored,
    // the fourth gets 3. emplace does not replace an existing key, so callers first make sure with
    // Find that the name is new.
    m_index.emplace(Key(option.name), static_cast<int>(m_options.size()));
    m_options.push_back(std::move(option));
}
