// Editing a record filter in its dialog.
#include "modules/codelists/CRecordFilterList.h"

#include "modules/codelists/CRecordFilterDlg.h"

namespace zq::codelists {

bool CRecordFilterList::EditFilter(s_RecordFilter& filter)
{
    CRecordFilterDlg dialog;
    dialog.SetFilter(filter);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    filter = dialog.Filter();
    return true;
}

} // namespace zq::codelists
