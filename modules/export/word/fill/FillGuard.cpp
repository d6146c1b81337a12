// A fill step's failure shown to the user instead of escaping.
#include "modules/export/word/fill/FillGuard.h"

#include "modules/export/word/fill/FillReport.h"

#include "platform/docx/DocxError.h"

namespace zq::word {

bool GuardedFill(const std::function<bool()>& fill)
{
    try {
        return fill();
    } catch (const zq::docx::DocxError& e) {
        return ShowFillReport(e.message());
    }
}

} // namespace zq::word
