// The request's memo of looked-up display texts.
#include "modules/export/workers/LookupMemo.h"

#include "facade/CDynDatabase.h"

namespace zq::xfer {

QString LookupMemo::IndexListName(CDynDatabase& facade, std::int32_t number, std::int32_t value)
{
    // A list that is not found is stored as well, so its number is searched for only once per
    // request.
    auto list = m_lists.find(number);
    if (list == m_lists.end())
        list = m_lists.emplace(number, facade.m_tabLindex.FindByNumber(facade.m_database, number)).first;
    if (list->second <= 0)
        return {};
    // The key holds the list's row ID, so equal values in different lists stay apart.
    const auto key = std::make_pair(list->second, value);
    auto known = m_names.find(key);
    if (known == m_names.end())
        known = m_names.emplace(key, facade.m_tabLindexElem.GetName(facade.m_database, list->second, value).GetText()).first;
    return known->second;
}

QString LookupMemo::DisplayText(CDynDatabase& facade, std::int64_t tableID, std::int64_t id, std::int64_t language)
{
    if (id <= 0 || !facade.m_tableList.Exists(tableID))
        return {};
    // The language is not part of the key, so one memo must serve one language only; each request
    // brings its own memo and a single language.
    const auto key = std::make_pair(tableID, id);
    auto known = m_display.find(key);
    if (known == m_display.end()) {
        // A missing table object is remembered as an empty text.
        CDataAccessObjectBase* table = facade.m_tableList.GetBase(tableID);
        known = m_display.emplace(key, table ? table->GetDisplayValue(facade.m_database, id, language, 0).GetText() : QString()).first;
    }
    return known->second;
}

} // namespace zq::xfer
