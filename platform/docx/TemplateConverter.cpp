// Converting documents with LibreOffice.
#include "platform/docx/TemplateConverter.h"

#include "platform/docx/DocxError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace zq::docx {

namespace {

// Large documents take LibreOffice a while; a hung converter must not hang
// the caller for ever.
constexpr int ConversionLimitMs = 5 * 60 * 1000;

} // namespace

// Stores the name without checking it. The lookup happens anew in each call of available() and
// convert(), so an object can be made before the program is installed.
TemplateConverter::TemplateConverter(QString program) : m_program(std::move(program)) {}

// Judges by the last suffix alone, in any case, without opening the file: "Letter.DOC" gives true,
// "a.doc.docx" gives false.
bool TemplateConverter::needsConversion(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("doc") || suffix == QLatin1String("odt");
}

bool TemplateConverter::available() const
{
    return !QStandardPaths::findExecutable(m_program).isEmpty();
}

QByteArray TemplateConverter::convert(const QString& path, const QString& format) const
{
    const QString program = QStandardPaths::findExecutable(m_program);
    if (program.isEmpty())
        throw DocxError(QStringLiteral("LibreOffice (%1) is not installed").arg(m_program));
    const QFileInfo source(path);
    if (!source.isFile())
        throw DocxError(QStringLiteral("%1 cannot be read: the file does not exist").arg(path));

    // Declared before the process and the output file, so it is destroyed after them: its
    // destructor removes the profile and the output on return and on every throw.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zqdocx-XXXXXX"));
    if (!folder.isValid())
        throw DocxError(QStringLiteral("No temporary folder for converting %1: %2").arg(path, folder.errorString()));
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString outFolder = folder.filePath(QStringLiteral("out"));
    QDir().mkpath(outFolder);

    // A profile of its own keeps soffice from handing the job to a running
    // LibreOffice of the user (which would return before converting).
    const QStringList arguments{
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString(),
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--convert-to"),
        format,
        QStringLiteral("--outdir"),
        outFolder,
        source.absoluteFilePath(),
    };
    QProcess process;
    // Error output joins standard output, so the one readAll() in the failure message below holds
    // both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw DocxError(QStringLiteral("LibreOffice could not be started: %1").arg(process.errorString()));
    if (!process.waitForFinished(ConversionLimitMs)) {
        // The second wait reaps the killed process before the folder it writes to is removed.
        process.kill();
        process.waitForFinished();
        throw DocxError(QStringLiteral("LibreOffice did not finish converting %1").arg(path));
    }

    // soffice names its output after the source with the last suffix replaced: "offer.v2.doc" to
    // "docx" becomes "offer.v2.docx". The format doubles as that suffix, so it must be a bare one.
    QFile converted(QDir(outFolder).filePath(source.completeBaseName() + u'.' + format));
    // Exit code 0 alone does not prove success, since soffice can end normally without writing a
    // file; opening the output settles it.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !converted.open(QIODevice::ReadOnly))
        throw DocxError(QStringLiteral("LibreOffice could not convert %1 to .%2: %3")
                            .arg(path, format, QString::fromLocal8Bit(process.readAll()).trimmed()));
    return converted.readAll();
}

} // namespace zq::docx
