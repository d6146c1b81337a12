// MergeData: the records a form letter is merged with. The file is text with
// a byte-order mark (UTF-16 as the envelope export writes it; UTF-8 is read as
// well, and is assumed without a mark): its first line names the fields, each
// further line is one record; values are separated by ";" and lines end with
// CR LF. A lone CR inside a value is a line break within the value.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zq::docx {

class MergeData
{
public:
    // Throws DocxError when the file cannot be read or names no field.
    static MergeData fromFile(const QString& path);
    static MergeData fromBytes(const QByteArray& bytes, const QString& displayName);

    const QStringList& fields() const { return m_fields; }
    int recordCount() const { return int(m_records.size()); }

    // The index of a field, compared without case and surrounding blanks.
    std::optional<int> fieldIndex(const QString& name) const;
    // The value of a field in a record; empty when the record's line is short.
    QString value(int record, int field) const;

private:
    QStringList m_fields;
    std::vector<QStringList> m_records;
};

} // namespace zq::docx
