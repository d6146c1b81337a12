// CIniFile: a settings file with the behaviour of the private-profile files the
// system was written for: sections and keys found without regard to case, keys
// kept in the order written, values stored as given (no escaping, no
// reordering). Files are written as UTF-8; files that are not valid UTF-8 are
// read in the ANSI code page. Only regular files up to a size limit are read
// (a FIFO, a device or a file of junk is refused and logged, never written).
#pragma once

#include "core/ExtArrays.h"

#include <QString>

class CIniFile
{
public:
    // Far above any settings file the program writes; a larger one is not ours.
    static constexpr qint64 DefaultMaxFileSize = 8 * 1024 * 1024;

    explicit CIniFile(QString path = {}, qint64 maxFileSize = DefaultMaxFileSize)
        : m_path(std::move(path)), m_maxFileSize(maxFileSize)
    {
    }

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

    // A section handed over whole holds at most this many characters: its
    // lines, each with a terminator, and one terminator more.
    static constexpr int SectionBufferChars = 33000;
    // Replaces `lines` with the non-blank lines of the section as stored
    // ("key=value"), in file order; the section is read whole, however long.
    // An empty or missing section (or file) gives an empty array.
    bool ReadSection(const QString& section, CExtStringArray& lines) const;
    // Writes `lines` as the whole section, replacing what it held. Lines that
    // need more than SectionBufferChars raise CMemoryException and nothing is
    // written; a line break in a line is refused (logged, FALSE).
    bool WriteSection(const QString& section, const CExtStringArray& lines);
    QString GetFileName() const { return m_path; }

    static constexpr int MaxValueLength = 32999;

private:
    bool ReadLines(QStringList& lines) const;
    bool WriteLines(const QStringList& lines);

    QString m_path;
    qint64 m_maxFileSize;
};
