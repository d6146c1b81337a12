// FilesContext: what the files module's routines work with. The module
// makes it from its state (FilesModule.h); a test makes it from the host it
// runs.
#pragma once

#include <QString>

class CAppLog;
class CDAOTabFile3;
class CDynDatabase;
struct s_DynServices;

namespace zq::files {

struct FilesContext {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    CDAOTabFile3* files = nullptr;
    CAppLog* log = nullptr;
    // The profile's folder for temporary files ("temppath"): documents are
    // extracted below it.
    QString tempDir;
    // The module's private scratch folder below it (mode 0700, removed when
    // the module unloads): the work folder of the transfers. Empty: tempDir.
    QString scratchDir;

    const QString& WorkDir() const { return scratchDir.isEmpty() ? tempDir : scratchDir; }
};

} // namespace zq::files
