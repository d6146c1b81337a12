// The files module's state for one load (set in phases 1 and 3, dropped in
// phase 2) and its message callback. Init itself is the library's export
// (ZqDocs.cpp).
#pragma once

#include "modules/files/FilesContext.h"

#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"

#include <QString>

class CDAOTabFile3;

namespace zq::files {

struct FilesState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    // The JFILE3 table object, looked up once the connection is open.
    CDAOTabFile3* files = nullptr;
    // The private scratch folder, made on first use, removed at unload.
    QString scratchDir;
};

FilesState& State();
CAppLog& ModuleLog();

// The module's private scratch folder below `tempPath`: made once with
// mkdtemp (mode 0700, a name nobody can take beforehand), empty when it
// cannot be made. Unloading removes it with everything in it.
QString ScratchDir(const QString& tempPath);

// What the routines of this module work with, from the state.
FilesContext ModuleContext();

// Hands the rows of the tables that a request names to the host.
void OnDynMessage(const s_DynMessage* message);

void Loaded(s_DynServices* services, s_DynModule* module);
void Connected();
// Scratch files go, and nothing points into the facade any more.
void Unloading();

} // namespace zq::files
