// CIniFile: a settings file with the behaviour of the private-profile files the
// system was written for: sections and keys found without regard to case, keys
// kept in the order written, values stored as given (no escaping, no
// reordering). Files are written as UTF-8; files that are not valid UTF-8 are
// read in the ANSI code page.
#pragma once

#include "core/ExtArrays.h"

#include <QString>

class CIniFile
{
public:
    explicit CIniFile(QString path = {}) : m_path(std::move(path)) {}

    // FALSE when the key is missing (text then holds "ERROR") or holds "ERROR".
    bool GetString(const QString& key, QString& text, const QString& section = QStringLiteral("GLOBAL")) const;
    // A null value deletes the key.
    bool WriteString(const QString& key, const QString* value, const QString& section = QStringLiteral("GLOBAL"));
    bool WriteString(const QString& key, const QString& value, const QString& section = QStringLiteral("GLOBAL"))
    {
        return WriteString(key, &value, section);
    }
    bool DeleteKey(const QString& key, const QString& section = QStringLiteral("GLOBAL"));
    int GetInt(const QString& key, const QString& section = QStringLiteral("GLOBAL")) const;
    bool WriteInt(const QString& key, int value, const QString& section = QStringLiteral("GLOBAL"));
    // Keys of any section whose line begins with prefix, prefix removed, in file order.
    bool GetKeys(const QString& prefix, CExtStringArray& keys) const;
    QString GetFileName() const { return m_path; }

    static constexpr int MaxValueLength = 32999;

private:
    bool ReadLines(QStringList& lines) const;
    bool WriteLines(const QStringList& lines);

    QString m_path;
};
