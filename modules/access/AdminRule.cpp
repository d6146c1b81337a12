// The administrator rule of the access administration module.
#include "modules/access/AdminRule.h"

#include "modules/access/GuardModule.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "facade/CDynDatabase.h"

namespace zq::guard {

// Asks the facade whether the login is the administrator and treats a missing facade or a
// CException as no, so a failed check denies the change and does not allow it.
bool IsAdministrator(CDynDatabase* facade)
{
    if (!facade)
        return false;
    try {
        return facade->IsDBAdmin();
    } catch (const CException& e) {
        ModuleLog().LogSource(QStringLiteral("IsAdministrator"), LogLevel::Error, u"%s", e.GetMessage());
        return false;
    }
}

bool RequireAdministrator(CDynDatabase* facade, const QString& source)
{
    if (IsAdministrator(facade))
        return true;
    const QString text = QString::fromUtf16(AdminOnlyText);
    ModuleLog().LogSource(source, LogLevel::Warning, u"%s", text);
    // Blocks until the message is answered, so callers must call this before they change anything.
    AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace zq::guard
