// LookupMemo: the display texts one export request has looked up (index-list
// element names, display values of other tables' rows), so a text shared by
// many records is looked up once per request.
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <utility>

class CDynDatabase;

namespace zq::xfer {

class LookupMemo
{
public:
    // The NAME of the element with that VALUE in the index list numbered
    // `number`; empty when the list or the element does not exist.
    QString IndexListName(CDynDatabase& facade, std::int32_t number, std::int32_t value);
    // The display text, in that language, of row `id` of the table object
    // `tableID`; empty for ID 0, a missing row or an unregistered table.
    QString DisplayText(CDynDatabase& facade, std::int64_t tableID, std::int64_t id, std::int64_t language);

private:
    std::map<std::int32_t, std::int64_t> m_lists;                       // number -> LINDEX ID
    std::map<std::pair<std::int64_t, std::int32_t>, QString> m_names;   // (LINDEX ID, VALUE) -> NAME
    std::map<std::pair<std::int64_t, std::int64_t>, QString> m_display; // (table, ID) -> text
};

} // namespace zq::xfer
