// The shares of records.
#include "host/recordops/RecordShares.h"

#include "host/recordops/CSharesDlg.h"

namespace zq::host::recordops {

void ShowShares(ZqIDList* records, ZqIDList* databases, int modeless)
{
    const ZqIDList noRecords;
    const ZqIDList& shown = records ? *records : noRecords;
    const ZqIDList& bases = databases ? *databases : noRecords;
    if (modeless) {
        // Owned by its window: deleted when the window closes.
        auto* dlg = new CSharesDlg(nullptr);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->ShowModeless(shown, bases);
        return;
    }
    CSharesDlg dlg;
    dlg.DoModal(shown, bases);
}

} // namespace zq::host::recordops
