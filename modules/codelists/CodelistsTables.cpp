// The code-lists module's views, functions and view menus.
#include "modules/codelists/CodelistsTables.h"

#include "modules/codelists/CHierarchyStatView.h"
// Code-list views and the index-list form.
#include "modules/codelists/CLindexElemView.h"
#include "modules/codelists/CTabCurrencyView.h"
#include "modules/codelists/CTabLanguageDomainView.h"
#include "modules/codelists/CTabLindexView.h"
#include "modules/codelists/CTabSpecialsView.h"
#include "modules/codelists/CTabStringView.h"
// The translator's work list and the translation dialog.
#include "modules/codelists/CStringTranslationDlg.h"
#include "modules/codelists/CTabTranslationView.h"
// Shares and translations.
#include "modules/codelists/CCommonChildView.h"
#include "modules/codelists/CCommonEntryDlg.h"
#include "modules/codelists/CTabCommonView.h"

#include "protocol/DynMessageTables.h"

namespace zq::codelists {

using zq::dyn::ViewFunctionRow;
using zq::dyn::ViewRow;

namespace {
constexpr int WindowList = DYNVIEW_MANAGER | DYNVIEW_WINDOW;  // 0xC: a list in its own window
}

// The view classes of these rows belong to the list views, forms and
// dialogs of the module; until a row gets its class (or open function) the
// host refuses to open it.
const s_DynView CodelistsViews[] = {
    ViewRow(39005, u"Translations", MenuTranslations, &CTabTranslationView::staticMetaObject, nullptr, WindowList),
    ViewRow(39002, u"Text strings", MenuTextStrings, &CTabStringView::staticMetaObject, nullptr, WindowList),
    ViewRow(39004, u"Currency list", 0, &CTabCurrencyView::staticMetaObject, nullptr, WindowList),
    ViewRow(39000, u"Supported languages", 0, &CTabLanguageDomainView::staticMetaObject, nullptr, WindowList),
    ViewRow(39006, u"Translation", 0, nullptr, &OpenTranslationRecord, DYNVIEW_RECORD),  // the translation dialog
    // Shares and translations: the edit dialogs (by the record's object type), a record's entries, all entries.
    ViewRow(39007, u"Share", 0, nullptr, &OpenCommonRecord, DYNVIEW_RECORD),
    ViewRow(39008, u"Shares && translations", 0, &CCommonChildView::staticMetaObject, nullptr, DYNVIEW_CHILD | DYNVIEW_WINDOW),
    ViewRow(39009, u"Shares & translations", 0, &CTabCommonView::staticMetaObject, nullptr, WindowList),
    ViewRow(39011, u"Special strings", 0, &CTabSpecialsView::staticMetaObject, nullptr, WindowList),
    ViewRow(39013, u"Unsorted records", 0, &CHierarchyStatView::staticMetaObject, nullptr, WindowList),
    ViewRow(39014, u"Index list", 0, &CTabLindexView::staticMetaObject, nullptr, WindowList),
    ViewRow(39015, u"Index element", 0, &CLindexElemView::staticMetaObject, nullptr, DYNVIEW_RECORD | DYNVIEW_WINDOW),
    s_DynView {},
};

// Each opens the view of its ID; the image is a picture of the host's lists.
const s_DynFunction CodelistsFunctions[] = {
    ViewFunctionRow(39000, u"Supported &languages", 6),
    ViewFunctionRow(39011, u"S&pecial strings", 6),
    ViewFunctionRow(39002, u"&Text strings", 29),
    ViewFunctionRow(39009, u"&Shares && translations", 29),
    ViewFunctionRow(39005, u"&Translation list", 32),
    ViewFunctionRow(39004, u"&Currency list", 6),
    ViewFunctionRow(39014, u"&Index list", 6),
    ViewFunctionRow(39013, u"&Unsorted records", 78),
    s_DynFunction {},
};

int ViewCount()
{
    int n = 0;
    while (CodelistsViews[n].name[0] != 0)
        ++n;
    return n;
}

int FunctionCount()
{
    int n = 0;
    while (CodelistsFunctions[n].id != 0)
        ++n;
    return n;
}

namespace {

constexpr s_DynMenuItem TextStringsItems[] = {{33074, u"&Hide"}, {0, nullptr}};
constexpr s_DynMenuItem TranslationItems[] = {
    {39065, u"&Set translation language"}, {39064, u"Find 'translate to' records"}, {0, nullptr}};
constexpr s_DynMenuPopup TextStringsMenu[] = {{u"E&xtras", TextStringsItems}, {nullptr, nullptr}};
constexpr s_DynMenuPopup TranslationMenu[] = {{u"E&xtras", TranslationItems}, {nullptr, nullptr}};
constexpr s_DynMenuResource ViewMenus[] = {
    {MenuTextStrings, TextStringsMenu},
    {MenuTranslations, TranslationMenu},
    {0, nullptr},
};

} // namespace

const s_DynMenuResource* FindViewMenu(std::int32_t menuID)
{
    return zq::dyn::FindMenuIn(ViewMenus, menuID);
}

} // namespace zq::codelists
