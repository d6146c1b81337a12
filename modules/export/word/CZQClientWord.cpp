// The word-processor export process: settings, query and run.
#include "modules/export/word/CZQClientWord.h"

#include "modules/export/word/CWordOptionsDlg.h"
#include "modules/export/word/WordRun.h"

#include "ui/WindowHelpers.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/DesktopOpen.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace zq::word {

namespace {

const QString RunSource = QStringLiteral("CZQClientWord::Start");
const QString QuerySource = QStringLiteral("CZQClientWord::Run");
// How long a run waits for the desktop to say whether it opened the document,
// so that a failure is told in the run's last message.
constexpr int OpenerWaitMs = 3000;

const char16_t* Chars(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

QString DamagedSettings()
{
    return QStringLiteral("The settings of this job are damaged. Open the job's options and store them again.");
}

} // namespace

CZQClientWord::CZQClientWord(WordProcessKind kind, WriterContext context, WordFill fill)
    : m_kind(std::move(kind)), m_context(context), m_fill(std::move(fill))
{
    id = m_kind.id;
    unused = 0;
    name = m_kind.name;
    flags = 1;  // jobs of this process may start on their own
}

CZQClientWord::~CZQClientWord() = default;

int CZQClientWord::GetDataSize()
{
    return SettingsSize(m_kind.envelope);
}

int CZQClientWord::Configure(unsigned char* data, int* size)
{
    if (!data) {
        if (size)
            *size = GetDataSize();
        return 1;
    }
    const int given = size ? *size : 0;
    WordSettings settings;
    if (!ReadSettings(data, given, m_kind.envelope, settings)) {
        Report(DamagedSettings());
        return 2;
    }
    CExtStringArray translators;
    if (m_context.services && m_context.services->ListTranslators)
        m_context.services->ListTranslators(&translators);
    QStringList names;
    for (const QString& t : translators)
        names.append(t);
    // The examples lie in the program directory (relative paths are taken from it).
    CWordOptionsDlg dialog(m_kind, settings, names, QDir::cleanPath(Absolute(QStringLiteral("."))), QApplication::activeWindow());
    const int answer = CWordOptionsDlg::Answer(dialog.exec());
    if (answer == 1)
        WriteSettings(data, given, m_kind.envelope, dialog.Settings());
    return answer;
}

void CZQClientWord::Run(s_DynFunctionParam* param, unsigned char* data, int size)
{
    if (!param)
        return;
    if (param->mode == DYNMODE_QUERY) {
        param->result = Query(param->viewID, data, size);
        return;
    }
    RunExport(param->viewID, data, size);
}

int CZQClientWord::Query(int viewID, const unsigned char* data, int size) const
{
    s_DynServices* services = m_context.services;
    WordSettings settings;
    if (!services || !ReadSettings(data, size, m_kind.envelope, settings))
        return 2;
    // A view without a window reads as table 0 with nothing selected.
    s_DynViewState state {};
    services->QueryView(viewID, &state, nullptr);
    std::int64_t table = 0;
    try {
        table = services->GetTranslatorTable(Chars(settings.translator));
    } catch (const CException& e) {
        // A translator the host no longer knows: the job cannot run here.
        if (m_context.log)
            m_context.log->LogSource(QuerySource, LogLevel::Warning, u"%s", e.GetMessage());
        return 2;
    }
    return table != 0 && table == state.table && m_kind.SelectionFits(state.selCount) ? 1 : 2;
}

void CZQClientWord::RunExport(int viewID, const unsigned char* data, int size) const
{
    s_DynServices* services = m_context.services;
    WordSettings settings;
    if (!services || !ReadSettings(data, size, m_kind.envelope, settings)) {
        Report(DamagedSettings());
        return;
    }
    WordRunResult result;
    {
        CExtWaitCursor wait;
        s_DynViewState state {};
        ZqIDList selected;
        services->QueryView(viewID, &state, &selected);

        WordRunRequest request;
        request.templatePath = Absolute(settings.templatePath);
        request.tempArea = TempArea();
        request.fill.services = services;
        request.fill.translator = settings.translator;
        request.fill.rIDs.assign(selected.begin(), selected.end());
        if (m_kind.envelope)
            request.fill.dataFilePath = Absolute(settings.dataFilePath);
        try {
            result = RunWordExport(request, m_fill);
        } catch (const CException& e) {
            result.message = e.GetMessage();
        }
    }
    // The wait cursor is gone before the user reads why the run stopped.
    if (!result.message.isEmpty())
        Report(result.message);
    else if (result.ok)
        Finish(result.document);
}

// The document goes to the desktop's program for it; the user is told where
// it was saved (with the reason when nothing opened it) and may open its
// folder, for a desktop without a program for .docx documents.
void CZQClientWord::Finish(const QString& document) const
{
    // A failure known within the wait is told in the run's last message; a
    // later one is shown by the opener itself.
    auto failure = std::make_shared<QString>();
    zq::OpenWithDesktop(document, [failure](const QString& why) { *failure = why; }, nullptr, OpenerWaitMs);
    if (!failure->isEmpty() && m_context.log)
        m_context.log->LogSource(RunSource, LogLevel::Warning, u"%s", *failure);
    QString text = failure->isEmpty() ? QString() : *failure + QStringLiteral("\n\n");
    text += QStringLiteral("The document is saved as\n%1\n\nOpen its folder?").arg(document);
    if (AppMessageBox(text, MB_YESNO | (failure->isEmpty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION)) != IDYES)
        return;
    const QString folder = QFileInfo(document).absolutePath();
    zq::OpenWithDesktop(folder, [this](const QString& why) { Report(why); }, nullptr, OpenerWaitMs);
}

QString CZQClientWord::Absolute(const QString& path) const
{
    if (path.isEmpty() || !m_context.services || !m_context.services->MakeAbsolutePath)
        return path;
    QString out;
    m_context.services->MakeAbsolutePath(&out, Chars(path), 1);
    return out;
}

QString CZQClientWord::TempArea() const
{
    QString area;
    if (m_context.services && m_context.services->GetOptionString)
        m_context.services->GetOptionString(&area, u"temppath");
    return area.isEmpty() || !QDir(area).exists() ? QDir::tempPath() : area;
}

// A failed run is shown to the user and kept in the log.
void CZQClientWord::Report(const QString& message) const
{
    if (m_context.log)
        m_context.log->LogSource(RunSource, LogLevel::Warning, u"%s", message);
    AppMessageBox(message, MB_ICONERROR);
}

} // namespace zq::word
