// CCommonShareDlg: "Share edit" (dialog 7010), a share entry: destination
// databases (routed through this database, TYPE bit 0); a new entry starts
// active, reaching the main object and its direct children.
#pragma once

#include "modules/codelists/CCommonEntryDlg.h"

namespace zq::codelists {

class CCommonShareDlg : public CCommonEntryDlg {
public:
    explicit CCommonShareDlg(QWidget* parent = nullptr) : CCommonEntryDlg(COMMON_TYPE_SHARE, parent) {}
};

} // namespace zq::codelists
