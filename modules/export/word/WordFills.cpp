// The fills of the export processes (see WordFills.h).
#include "modules/export/word/WordFills.h"

#include "core/AppMessageBox.h"

namespace zq::word {

namespace {

// Supplies the three fills through one helper. The returned function keeps its own copy of the
// name, warns the user and returns false, so RunWordExport ends before saving and adds no message.
WordFill NotAvailable(const QString& what)
{
    return [what](zq::docx::DocxDocument&, const WordFillInput&) {
        AppMessageBox(QStringLiteral("The %1 export is not available").arg(what), MB_ICONWARNING);
        return false;
    };
}

} // namespace

WordFill MakeListFill() { return NotAvailable(QStringLiteral("list")); }
WordFill MakeDetailFill() { return NotAvailable(QStringLiteral("detail")); }
WordFill MakeEnvelopeFill() { return NotAvailable(QStringLiteral("envelope")); }

} // namespace zq::word
