// The envelope fill: the expressions of the data file's second line asked for
// every selected record, one merge line per answered record written to the
// merge data file, and the template merged with it into a new document.
#include "modules/export/word/fill/WordFills.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/word/fill/EnvelopeMerge.h"
#include "modules/export/word/fill/FillGuard.h"
#include "modules/export/word/fill/FillReport.h"
#include "modules/export/word/fill/MergeDataFile.h"

#include <QDir>
#include <QTemporaryFile>

namespace zq::word {

namespace {

// The merge data file lives only while the merge reads it.
class MergeDataTempFile
{
public:
    explicit MergeDataTempFile(const QString& folder)
        : m_file(QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(QStringLiteral("merge-XXXXXX.txt")))
    {
    }
    ~MergeDataTempFile() { m_file.remove(); }

    // False with the report in error when the file cannot be written whole.
    bool Write(const QByteArray& bytes, QString& error)
    {
        if (m_file.open() && m_file.write(bytes) == bytes.size() && m_file.flush()) {
            m_file.close();
            return true;
        }
        error = FillReport(m_file.fileName(), QStringLiteral("The merge data cannot be written: %1").arg(m_file.errorString()));
        return false;
    }
    QString Path() const { return m_file.fileName(); }

private:
    QTemporaryFile m_file;
};

bool FillEnvelope(zq::docx::DocxDocument& document, const WordFillInput& input)
{
    const std::optional<EnvelopeDataLines> lines = ReadEnvelopeData(input.dataFilePath);
    if (!lines)
        return ShowFillReport(FillReport(input.dataFilePath, QStringLiteral("The data file cannot be read.")));
    if (lines->header.trimmed().isEmpty())
        return ShowFillReport(FillReport(input.dataFilePath, QStringLiteral("The data file names no merge fields.")));

    QString error;
    const std::optional<QByteArray> bytes = BuildMergeData(*lines, input, error);
    if (!bytes)
        return ShowFillReport(error);
    MergeDataTempFile file(input.privateDir);
    if (!file.Write(*bytes, error))
        return ShowFillReport(error);
    // The merge reads back the file just written, as a merge of its data.
    document = document.merged(zq::docx::MergeData::fromFile(file.Path()));
    return true;
}

} // namespace

WordFill MakeEnvelopeFill()
{
    return [](zq::docx::DocxDocument& document, const WordFillInput& input) {
        return GuardedFill([&] { return FillEnvelope(document, input); });
    };
}

} // namespace zq::word
