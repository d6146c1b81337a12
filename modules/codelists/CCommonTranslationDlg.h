// CCommonTranslationDlg: "Translation edit" (dialog 7011), a translation
// entry: target languages (the active ones); a new entry starts with every
// flag clear.
#pragma once

#include "modules/codelists/CCommonEntryDlg.h"

namespace zq::codelists {

class CCommonTranslationDlg : public CCommonEntryDlg {
public:
    explicit CCommonTranslationDlg(QWidget* parent = nullptr) : CCommonEntryDlg(COMMON_TYPE_TRANSLATION, parent) {}
};

} // namespace zq::codelists
