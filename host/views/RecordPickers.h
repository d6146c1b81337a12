// The record pickers of the services table (slots 75-78): the record select
// dialog over a list of object types, either the caller's or the types a
// relation allows beside a given record (OBJECT_RELATION_ALLOW).
#pragma once

#include "protocol/DynProtocol.h"
#include "ui/frames/TypeFilter.h"

#include <cstdint>

class CDynDatabase;

namespace zq::host::views {

// The types of OBJECT_RELATION_ALLOW rows of relIndex that match the other
// record on its side, in row order without duplicates; otherRID 0 lets every
// row contribute.
CArrayEx<s_TypeFilter> AllowedTypes(CDynDatabase& db, std::int64_t relIndex, std::int64_t otherRID, bool otherIsLink);

int SelectRecord(std::int64_t* rID, CArrayEx<s_TypeFilter>* types, int allowEmpty, const char16_t* findText, int textOption);
int SelectRecords(ZqIDList* rIDs, CArrayEx<s_TypeFilter>* types, int allowEmpty, const char16_t* findText, int textOption);
int SelectRelRecord(std::int64_t* rID, std::int64_t relIndex, std::int64_t otherRID, int otherIsLink, int allowEmpty,
                    const char16_t* findText, int textOption);
int SelectRelRecords(ZqIDList* rIDs, std::int64_t relIndex, std::int64_t otherRID, int otherIsLink, int allowEmpty,
                     const char16_t* findText, int textOption);

} // namespace zq::host::views
