// The shared run of the word-processor exporters (see WordRun.h).
#include "modules/export/word/WordRun.h"

#include "platform/docx/DocxDocument.h"
#include "platform/docx/DocxError.h"

#include "core/CException.h"
#include "core/CurrentException.h"
#include "core/FileHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace zq::word {

namespace {

// The kept folder is used only when it is a real folder of this user (not a
// link someone placed in a shared temporary area); it is made private.
bool PrepareKeptFolder(const QString& folder)
{
    QDir().mkpath(folder);
    struct stat st {};
    const QByteArray name = QFile::encodeName(folder);
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return ::chmod(name.constData(), 0700) == 0;
}

// No template is larger than a document the layer opens: the size is
// checked before anything is copied, and the copy stops there.
qint64 TemplateSizeLimit()
{
    return zq::docx::PackageLimits {}.maxInflatedSize;
}

QString TooLargeTemplate(const QString& path)
{
    return QStringLiteral("The template '%1' is larger than %2 MB").arg(path).arg(TemplateSizeLimit() / (1024 * 1024));
}

QString TemplateProblem(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("No template is set for this export");
    if (QDir::isRelativePath(path))
        return QStringLiteral("The template path '%1' is not complete").arg(path);
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The template '%1' does not exist").arg(path);
    if (!info.isFile())
        return QStringLiteral("The template '%1' is not a file").arg(path);
    if (info.size() > TemplateSizeLimit())
        return TooLargeTemplate(path);
    return {};
}

WordRunResult Failed(QString message)
{
    WordRunResult r;
    r.message = std::move(message);
    return r;
}

} // namespace

QString KeptFolder(const QString& tempArea)
{
    const QString base = tempArea.isEmpty() ? QDir::tempPath() : tempArea;
    return QDir(base).filePath(QStringLiteral("Exported documents"));
}

QString DocumentName(const QString& folder, const QString& templatePath)
{
    QString base = QFileInfo(templatePath).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("Document");
    base = MakeSafeFileName(base + QLatin1Char(' ') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")),
                            QLatin1Char('_'), false);
    const QDir dir(folder);
    QString name = dir.filePath(base + QStringLiteral(".docx"));
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = dir.filePath(QStringLiteral("%1 (%2).docx").arg(base).arg(n));
    return name;
}

WordRunResult RunWordExport(const WordRunRequest& request, const WordFill& fill,
                            const zq::docx::TemplateConverter& converter)
{
    if (QString problem = TemplateProblem(request.templatePath); !problem.isEmpty())
        return Failed(problem);

    const QString area = request.tempArea.isEmpty() ? QDir::tempPath() : request.tempArea;
    QDir().mkpath(area);
    // Removed with everything in it when the run ends, however it ends.
    QTemporaryDir privateDir(QDir(area).filePath(QStringLiteral("zqWriter-XXXXXX")));
    if (!privateDir.isValid())
        return Failed(QStringLiteral("Cannot create a temporary folder in '%1': %2").arg(area, privateDir.errorString()));
    QFile::setPermissions(privateDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString suffix = QFileInfo(request.templatePath).suffix().toLower();
    const QString copy = privateDir.filePath(QStringLiteral("template.") + (suffix.isEmpty() ? QStringLiteral("docx") : suffix));
    if (!Duplicate(request.templatePath, copy, TemplateSizeLimit()))
        return Failed({});  // Duplicate has shown its message

    WordRunResult result;
    try {
        zq::docx::DocxDocument document = zq::docx::DocxDocument::open(copy, converter);
        WordFillInput input = request.fill;
        input.privateDir = privateDir.path();
        if (!fill || !fill(document, input))
            return Failed({});  // the fill has shown its report
        const QString folder = KeptFolder(request.tempArea);
        if (!PrepareKeptFolder(folder))
            return Failed(QStringLiteral("Cannot keep the document in the folder '%1'").arg(folder));
        result.document = DocumentName(folder, request.templatePath);
        document.save(result.document);
    } catch (const zq::docx::DocxError& e) {
        return Failed(e.message());
    } catch (const std::exception&) {
        return Failed(zq::DescribeCurrentException(QString()));
    }
    result.ok = true;
    return result;
}

} // namespace zq::word
