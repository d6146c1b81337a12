// The files module's life-cycle steps and its answers to requests.
#include "modules/files/FilesModule.h"

#include "modules/files/FileManagerViews.h"
#include "modules/files/FilesTables.h"

#include "moduletables/CDAOTabFile3.h"

#include "protocol/DynMessageTables.h"

#include "facade/CDynDatabase.h"
#include "protocol/ModuleSetup.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace zq::files {

// Holds the module's single state and log and leads it through loading, connecting and unloading.
// Loaded stores the services, Connected then looks up the file table, and Unloading removes the
// scratch folder and clears the state. ModuleContext gathers the state for the routines that store
// files.
FilesState& State()
{
    static FilesState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

QString ScratchDir(const QString& tempPath)
{
    FilesState& s = State();
    // Once made, the folder serves all later calls, even with another tempPath.
    if (!s.scratchDir.isEmpty() || tempPath.isEmpty())
        return s.scratchDir;
    QDir().mkpath(tempPath);
    QByteArray pattern = QFile::encodeName(QDir(tempPath).filePath(QStringLiteral("zqDocs-XXXXXX")));
    // mkdtemp writes the real name over the six X in the buffer, so the pattern is decoded
    // afterwards. On failure scratchDir stays empty, WorkDir() falls back to tempDir, and the next
    // call tries again.
    if (::mkdtemp(pattern.data()))
        s.scratchDir = QFile::decodeName(pattern);
    else
        ModuleLog().LogSource(QStringLiteral("zqDocs"), LogLevel::Error, u"Cannot make a scratch folder below '%s'", tempPath);
    return s.scratchDir;
}

FilesContext ModuleContext()
{
    FilesState& s = State();
    QString tempPath;
    if (s.services)
        s.services->GetOptionString(&tempPath, u"temppath");
    return FilesContext {s.services, s.facade, s.files, &ModuleLog(), tempPath, ScratchDir(tempPath)};
}

void OnDynMessage(const s_DynMessage* message)
{
    // The file manager's views come with their window classes.
    if (AnswerFileManagerViewRequest(State().services, message))
        return;
    zq::dyn::AnswerTableRequest(State().services, message, FilesFunctions, FilesViews);
}

void Loaded(s_DynServices* services, s_DynModule* module)
{
    // Must come before StartModuleLoad, since it resets the whole state and would wipe what that
    // call stores.
    Unloading();  // scratch files of an earlier load go too
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QStringLiteral("ZQ File, version 3");
    module->onMessage = OnDynMessage;
}

void Connected()
{
    CDynDatabase* facade = State().facade;
    if (!facade) {
        ModuleLog().LogSource(QStringLiteral("zqDocs::Init"), LogLevel::Error, u"No database facade");
        return;
    }
    if (facade->m_tableList.Exists(daoJFILE3))
        State().files = facade->m_tableList.Get<CDAOTabFile3>(daoJFILE3);
    else
        ModuleLog().LogSource(QStringLiteral("zqDocs::Init"), LogLevel::Error, u"The table JFILE3 (101) is not registered");
}

void Unloading()
{
    // Scratch files never outlive the module.
    if (!State().scratchDir.isEmpty())
        QDir(State().scratchDir).removeRecursively();
    State() = FilesState {};
}

} // namespace zq::files
