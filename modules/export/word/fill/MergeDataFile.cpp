// The envelope export's data file read and its merge data written.
#include "modules/export/word/fill/MergeDataFile.h"

#include <QFile>
#include <QStringDecoder>

namespace zq::word {

namespace {

QString DecodeEnvelopeData(const QByteArray& bytes)
{
    // The mark is cut off before decoding so that it cannot become part of the first field name.
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    // The UTF-8 decoder drops a leading byte-order mark itself.
    return QStringDecoder(QStringDecoder::Utf8).decode(bytes);
}

// The line starting at `from` without its LF or CR LF; `from` moves past it.
QString NextLine(const QString& text, qsizetype& from)
{
    // A file with one line reaches this on the second call, which gives empty expressions.
    if (from >= text.size())
        return {};
    qsizetype end = text.indexOf(QLatin1Char('\n'), from);
    // Taken before end is adjusted, because a negative end is the sign of a last line without LF.
    // For "a;b\r\nx" from 0, end is 4 and next is 5, and the line loses its CR to become "a;b".
    const qsizetype next = end < 0 ? text.size() : end + 1;
    if (end < 0)
        end = text.size();
    QString line = text.mid(from, end - from);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    from = next;
    return line;
}

} // namespace

EnvelopeDataLines EnvelopeDataFromBytes(const QByteArray& bytes)
{
    const QString text = DecodeEnvelopeData(bytes);
    qsizetype from = 0;
    EnvelopeDataLines lines;
    lines.header = NextLine(text, from);
    lines.expressions = NextLine(text, from);
    return lines;
}

std::optional<EnvelopeDataLines> ReadEnvelopeData(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first two lines count: read until they are complete.
    QByteArray bytes;
    // Line breaks are counted in decoded text, since in UTF-16 a 0x0A byte can be half of another
    // character. All bytes so far are decoded again each time because a chunk may end inside a
    // character.
    while (!file.atEnd() && DecodeEnvelopeData(bytes).count(QLatin1Char('\n')) < 2) {
        const QByteArray chunk = file.read(64 * 1024);
        // A failed read also gives an empty chunk; leaving here avoids an endless loop, and the
        // error check below tells failure from a normal end.
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return EnvelopeDataFromBytes(bytes);
}

QString CleanMergeValue(QString value)
{
    value.replace(QLatin1Char(';'), QLatin1Char('_'));
    // The order matters: "a\r\nb" becomes "a\n\rb", then "a\rb". Replacing single LFs first would
    // turn one CR LF into two CRs.
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n\r"));
    value.replace(QStringLiteral("\n\r"), QStringLiteral("\r"));
    value.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return value;
}

MergeDataWriter::MergeDataWriter(const QString& header)
{
    m_bytes.append("\xFF\xFE", 2);
    // The header skips CleanMergeValue, which would turn its separators into "_".
    AddLine(header);
}

void MergeDataWriter::AddRecord(const QStringList& values)
{
    QStringList cleaned;
    cleaned.reserve(values.size());
    // Cleaning comes before joining, so the only ";" left in the line are those between fields.
    for (const QString& v : values)
        cleaned.push_back(CleanMergeValue(v));
    AddLine(cleaned.join(QLatin1Char(';')));
}

void MergeDataWriter::AddLine(const QString& line)
{
    const QString withEnd = line + QStringLiteral("\r\n");
    m_bytes.reserve(m_bytes.size() + withEnd.size() * 2);
    for (const QChar ch : withEnd) {
        // Low byte first, whatever the machine's own byte order: U+20AC is stored as AC 20. A
        // surrogate pair passes as two units.
        const char16_t u = ch.unicode();
        m_bytes.append(static_cast<char>(u & 0xFF));
        m_bytes.append(static_cast<char>(u >> 8));
    }
}

} // namespace zq::word
