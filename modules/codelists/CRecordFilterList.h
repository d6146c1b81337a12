// CRecordFilterList: the named list of record filters; a filter is edited in
// the "Filter" dialog and written in its text form.
#pragma once

#include "modules/codelists/CNamedFilterList.h"
#include "modules/codelists/RecordFilter.h"

namespace zq::codelists {

class CRecordFilterList : public CNamedFilterList<s_RecordFilter> {
public:
    bool EditFilter(s_RecordFilter& filter) override;
    QString GetFilterName(const s_RecordFilter& filter) const override { return filter.name; }
    QString FilterToString(const s_RecordFilter& filter) const override { return filter.ToString(); }
    bool StringToFilter(const QString& text, s_RecordFilter& filter) const override { return filter.FromString(text); }
};

} // namespace zq::codelists
