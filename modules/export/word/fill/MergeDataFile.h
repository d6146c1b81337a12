// The envelope export's files: the data file the user writes (the merge field
// names, then one expression per field, ";"-separated) and the merge data the
// export writes for the merge (UTF-16 little-endian with its byte-order mark,
// lines ending CR LF, one line per record).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zq::word {

struct EnvelopeDataLines {
    QString header;       // the merge field names, copied unchanged
    QString expressions;  // one expression per field
};

// The first two lines of the data file, each without its line break; a
// missing line reads empty. UTF-8 unless the file starts with a UTF-16
// byte-order mark. None when the file cannot be read.
std::optional<EnvelopeDataLines> ReadEnvelopeData(const QString& path);
EnvelopeDataLines EnvelopeDataFromBytes(const QByteArray& bytes);

// A value made fit for one field of a merge line: ";" becomes "_" and every
// line break a single CR, so a record stays one line.
QString CleanMergeValue(QString value);

// The merge data: byte-order mark, the header and one line per record of
// cleaned values, each line in UTF-16 little-endian and ending CR LF.
class MergeDataWriter
{
public:
    explicit MergeDataWriter(const QString& header);
    void AddRecord(const QStringList& values);
    const QByteArray& Bytes() const { return m_bytes; }

private:
    void AddLine(const QString& line);

    QByteArray m_bytes;
};

} // namespace zq::word
