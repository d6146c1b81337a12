// CIniFile: reading and rewriting settings files line by line.
#include "core/CIniFile.h"

#include "core/AnsiCodePage.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/RegularFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

namespace {

// Reads a settings file into a list of lines, finds sections and keys in that list and writes the
// whole list back after a change. No content is cached between calls, so each call sees the file
// as it is on disk. Single keys are found through Locate, whole sections through FindSection.
// Because edits touch only the lines concerned, comments, blank lines and order elsewhere survive
// a rewrite, though line ends become CR LF.
QString SectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']')))
        return t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
    return {};
}

// Needed beside SectionName, whose empty result can mean either "[]" or a line that is no header.
bool IsSection(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'));
}

// The key of a "key=value" line, or a null string for other lines.
QString KeyOf(const QString& line)
{
    const auto eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return {};
    return line.left(eq).trimmed();
}

// An index of -1 means not found.
struct Located {
    qsizetype section = -1; // index of the section line
    qsizetype end = -1;     // index behind the section's last key line
    qsizetype key = -1;     // index of the key line
};

// For the lines "[A]", "x=1", "", "[B]" and key x in section A this gives section 0, key 1 and end
// 2, so a new key goes in at 2, ahead of the blank line.
Located Locate(const QStringList& lines, const QString& section, const QString& key)
{
    Located at;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (IsSection(lines[i])) {
            if (at.section >= 0)
                break; // the first matching section is the one used
            if (SectionName(lines[i]).compare(section, Qt::CaseInsensitive) == 0) {
                at.section = i;
                at.end = i + 1;
            }
            continue;
        }
        if (at.section < 0)
            continue;
        const QString k = KeyOf(lines[i]);
        // Only key lines move the end, which leaves trailing blank lines and comments behind an
        // inserted key. The scan goes on after a match because the end is still needed.
        if (!k.isNull()) {
            at.end = i + 1;
            // Of duplicate keys, the first one counts.
            if (at.key < 0 && k.compare(key, Qt::CaseInsensitive) == 0)
                at.key = i;
        }
    }
    return at;
}

} // namespace

bool CIniFile::ReadLines(QStringList& lines) const
{
    lines.clear();
    QByteArray bytes;
    QString problem;
    const zq::FileOpen read = zq::ReadRegularFile(m_path, m_maxFileSize, bytes, problem);
    // Only a refusal is logged; every other failure just returns false.
    if (read == zq::FileOpen::Refused)
        zq::RootLog().LogSource(QStringLiteral("CIniFile"), LogLevel::Error, u"Settings file '%s' %s: not read", m_path, problem);
    if (read != zq::FileOpen::Opened)
        return false;
    // Stateless, so that a multi-byte character cut off at the end of the file also counts as an
    // error and leads to the ANSI reading.
    auto decoder = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = AnsiToWide(bytes);
    // A byte order mark left in place would keep a header on the first line from being recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines = text.split(QLatin1Char('\n'));
    // The final line end yields an empty last piece. Kept, it would add a blank line to the file
    // with every rewrite.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return true;
}

// QSaveFile writes to a temporary file and replaces the real one only on commit. A failed write
// makes commit return false, and the old file stays as it was.
bool CIniFile::WriteLines(const QStringList& lines)
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    file.write(text.toUtf8());
    return file.commit();
}

bool CIniFile::GetString(const QString& key, QString& text, const QString& section) const
{
    text = QStringLiteral("ERROR");
    QStringList lines;
    if (ReadLines(lines)) {
        const Located at = Locate(lines, section, key);
        if (at.key >= 0) {
            const QString& line = lines[at.key];
            // Only the first equals sign separates: "a=b=c" gives the value "b=c". Surrounding
            // blanks are lost, and longer values are cut.
            text = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed().left(MaxValueLength);
        }
    }
    return text != QLatin1String("ERROR");
}

bool CIniFile::WriteString(const QString& key, const QString* value, const QString& section)
{
    if (!value)
        return DeleteKey(key, section);
    // A line break would end the line and start keys of its own.
    if (key.trimmed().isEmpty() || key.contains(QLatin1Char('=')) || key.contains(QLatin1Char('\n')) || key.contains(QLatin1Char('\r'))
        || value->contains(QLatin1Char('\n')) || value->contains(QLatin1Char('\r')) || section.contains(QLatin1Char(']'))
        || section.contains(QLatin1Char('\n')) || section.contains(QLatin1Char('\r'))) {
        zq::RootLog().LogSource(QStringLiteral("CIniFile::WriteString"), LogLevel::Error, u"Refused key '%s' in section '%s' of %s", key, section, m_path);
        return false;
    }
    QStringList lines;
    // A missing file starts as an empty list and is created. One that exists but cannot be read
    // stops here, as writing would replace its content with this single key.
    if (!ReadLines(lines) && QFile::exists(m_path))
        return false;
    const QString newLine = key + QLatin1Char('=') + *value;
    const Located at = Locate(lines, section, key);
    if (at.key >= 0)
        lines[at.key] = KeyOf(lines[at.key]) + QLatin1Char('=') + *value; // the key keeps its written form
    else if (at.section >= 0)
        lines.insert(at.end, newLine);
    else {
        // A new section goes at the end of the file.
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(newLine);
    }
    return WriteLines(lines);
}

// Succeeds when the key is gone afterwards, so a missing key or file also returns true, without
// any write.
bool CIniFile::DeleteKey(const QString& key, const QString& section)
{
    QStringList lines;
    if (!ReadLines(lines))
        return !QFile::exists(m_path);
    const Located at = Locate(lines, section, key);
    if (at.key < 0)
        return true;
    lines.removeAt(at.key);
    return WriteLines(lines);
}

// A missing key gives 0, which callers cannot tell from a stored 0.
int CIniFile::GetInt(const QString& key, const QString& section) const
{
    QString text;
    if (!GetString(key, text, section))
        return 0;
    return static_cast<int>(TextToInt64(text));
}

bool CIniFile::WriteInt(const QString& key, int value, const QString& section)
{
    return WriteString(key, QString::number(value), section);
}

// Unlike the other lookups, this one compares the prefix with regard to case and from the very
// start of the line. New keys are added to what the array already holds.
bool CIniFile::GetKeys(const QString& prefix, CExtStringArray& keys) const
{
    QStringList lines;
    if (!ReadLines(lines))
        return false;
    for (const QString& line : lines) {
        if (!line.startsWith(prefix))
            continue;
        QString key = line.mid(prefix.size());
        const auto eq = key.indexOf(QLatin1Char('='));
        // With prefix "Col", the line "Col1<tab>=5" is first cut to "1<tab>=" and then, by the
        // loop below, to "1". A matching line without an equals sign adds an empty string.
        key = eq < 0 ? QString() : key.left(eq + 1);
        while (!key.isEmpty() && (key.back() == QLatin1Char('=') || key.back() == QLatin1Char('\t')))
            key.chop(1);
        keys.Add(key);
    }
    return true;
}

namespace {

// The lines of the first section named `section`: [first, end) behind its header.
struct SectionLines {
    qsizetype header = -1;
    qsizetype end = -1;
};

// Here the end is the next header or the end of the file, not the last key as in Locate, because
// the section is handled whole. For the four lines in the example there, section A has header 0
// and end 3.
SectionLines FindSection(const QStringList& lines, const QString& section)
{
    SectionLines at;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!IsSection(lines[i]))
            continue;
        if (at.header >= 0) {
            at.end = i;
            return at;
        }
        if (SectionName(lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            at.header = i;
    }
    // The last section has no header after it to close it.
    if (at.header >= 0)
        at.end = lines.size();
    return at;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

// False means that the file could not be read; a section that is not there still returns true.
bool CIniFile::ReadSection(const QString& section, CExtStringArray& lines) const
{
    lines.RemoveAll();
    QStringList all;
    if (!ReadLines(all))
        return false;
    const SectionLines at = FindSection(all, section);
    for (qsizetype i = at.header + 1; at.header >= 0 && i < at.end; ++i)
        if (!all[i].trimmed().isEmpty())
            lines.Add(all[i]);
    return true;
}

bool CIniFile::WriteSection(const QString& section, const CExtStringArray& lines)
{
    // The lines "a=1" and "b=2" need 4 characters each with their terminators, plus 1, which makes
    // 9.
    qsizetype needed = 1;  // the terminator behind the last line
    for (const QString& line : lines)
        needed += line.size() + 1;
    // Tested before the file is read or written, so the exception leaves it unchanged.
    if (needed > SectionBufferChars)
        throw CMemoryException();
    // A closing bracket in the name would end it early when the header is read back, and the
    // section would not be found again.
    bool refused = section.trimmed().isEmpty() || section.contains(QLatin1Char(']')) || HasLineBreak(section);
    for (const QString& line : lines)
        refused = refused || HasLineBreak(line);
    if (refused) {
        zq::RootLog().LogSource(QStringLiteral("CIniFile::WriteSection"), LogLevel::Error, u"Refused lines for section '%s' of %s",
                                section, m_path);
        return false;
    }
    QStringList all;
    // As in WriteString, an existing file that cannot be read is not overwritten.
    if (!ReadLines(all) && QFile::exists(m_path))
        return false;
    const SectionLines at = FindSection(all, section);
    if (at.header < 0) {
        all.append(QLatin1Char('[') + section + QLatin1Char(']'));
        all.append(QStringList(lines.begin(), lines.end()));
    } else {
        all.remove(at.header + 1, at.end - at.header - 1);
        for (qsizetype i = 0; i < lines.GetSize(); ++i)
            all.insert(at.header + 1 + i, lines[static_cast<std::size_t>(i)]);
    }
    return WriteLines(all);
}
