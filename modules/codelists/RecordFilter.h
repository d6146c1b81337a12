// s_RecordFilter: a named search for registered records of chosen kinds that
// are filed below no record of other chosen kinds, limited to an owner; and
// its text form, one line of the user's layout file.
#pragma once

#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>

class CDynDatabase;

namespace zq::codelists {

// Owner bits of s_RecordFilter::mode (the dialog's three radio buttons).
inline constexpr int FILTER_OWNER_USER = 0x1;
inline constexpr int FILTER_OWNER_OTHER = 0x2;
inline constexpr int FILTER_OWNER_ALL = 0x4;

struct s_RecordFilter {
    QString name;   // never empty, never holding "="
    QString owner;  // RID text of the record "Other" stands for
    int mode = FILTER_OWNER_USER;
    CArrayEx<std::int64_t, std::int64_t> types;        // OIDs searched
    CArrayEx<std::int64_t, std::int64_t> parentTypes;  // OIDs a parent must not have

    // "name=owner;mode;types;parents;" with the name escaped (EscapeString)
    // and the kinds joined by ":".
    bool ToString(QString& out) const;
    QString ToString() const;
    // Parses the text form; false (and the filter unchanged) unless the text
    // splits into exactly five items with a decimal mode and decimal kinds.
    bool FromString(const QString& text);
    // The owner a search is limited to: the current user, the record the
    // owner RID names (-1 when it names none: the search refuses it rather
    // than search everybody's), or 0 for everybody.
    std::int64_t GetOwnerID(CDynDatabase& facade) const;

    bool operator==(const s_RecordFilter&) const = default;
};

} // namespace zq::codelists
