// The mail module's state for one load (reset in phase 1), its log, its
// registration (four functions, twelve placements, one process) and its
// phases. Init itself is the library's export (ZqMailLink.cpp).
#pragma once

#include "catalogue/TableIds.h"
#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"

#include <QString>
#include <QStringList>

#include <span>

class CDAOTabAccount;
class CDAOTabNote;
class CDAOTabFile3;

namespace zq::mail {

// Function and view IDs of the module.
enum : int {
    FunctionImportSelection = 35501,
    FunctionImportLastSent = 35502,
    FunctionSubmenu = 35503,
    ProcessImportSelection = 35504,
    FunctionSync = 35505,
    ImportExportSubmenu = 39504,
    NoteManagerView = 37501,
    RelatedNotesView = 37516,
};

struct MailState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    // The cached table objects, found once the connection is open.
    CDAOTabAccount* accounts = nullptr;
    CDAOTabNote* notes = nullptr;
    CDAOTabFile3* files = nullptr;
    // The conditions on the mail columns, checked once for the value of
    // EMAIL_COLUMNS they came from (an import resolves many addresses).
    QString mailColumnsOption;
    QStringList mailColumns;  // quoted, checked against ACCOUNT
};

MailState& State();
CAppLog& ModuleLog();

// The registration tables, in the order they are registered.
std::span<const s_DynFunction> MailFunctions();
std::span<const s_DynFunctionPlace> MailFunctionPlaces();

void Loaded(s_DynServices* services, s_DynModule* module);
void Connected();
// The import dialogs work on the connection: they end with it.
void Disconnecting();
// The dialogs go, and nothing of the facade is kept.
void Unloading();

} // namespace zq::mail
