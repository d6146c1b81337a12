// Reading merge data.
#include "platform/docx/MergeData.h"

#include "platform/docx/DocxError.h"

#include <QFile>
#include <QStringDecoder>

namespace zq::docx {

MergeData MergeData::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocxError(QStringLiteral("The merge data %1 cannot be read: %2").arg(path, file.errorString()));
    return fromBytes(file.readAll(), path);
}

MergeData MergeData::fromBytes(const QByteArray& bytes, const QString& displayName)
{
    // The encoding is told from the byte-order mark. The check for errors has to follow the
    // decoding, since the decoder only knows of bad bytes once it has met them.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw DocxError(QStringLiteral("The merge data %1 is not readable text").arg(displayName));

    QStringList lines = text.split(QStringLiteral("\r\n"));
    // A CR LF after the last record leaves one empty string at the end of the list, which is no
    // record. Just one is dropped.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.front().trimmed().isEmpty())
        throw DocxError(QStringLiteral("The merge data %1 names no fields").arg(displayName));

    MergeData data;
    data.m_fields = lines.front().split(u';');
    // Empty values keep their place: "A;;C" gives three values, the second empty. There is no
    // quoting, so a value cannot contain ";".
    for (qsizetype i = 1; i < lines.size(); ++i)
        data.m_records.push_back(lines[i].split(u';'));
    return data;
}

// When two fields have the same name the first one wins.
std::optional<int> MergeData::fieldIndex(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return std::nullopt;
}

// An index out of range gives an empty string instead of failing. Merging relies on this when a
// NEXT field has moved past the last record.
QString MergeData::value(int record, int field) const
{
    if (record < 0 || record >= recordCount())
        return {};
    const QStringList& values = m_records[size_t(record)];
    return field >= 0 && field < values.size() ? values[field] : QString();
}

} // namespace zq::docx
