// Mail merge: the body of a main document repeated once per record, each copy
// a section of its own, with its merge fields replaced by the record's values.
#pragma once

#include "platform/docx/MergeData.h"
#include "platform/docx/WordNames.h"

#include <QString>

#include <pugixml.hpp>

namespace zq::docx {

// Merges the body of document (a copy of the main document, changed in
// place). MERGEFIELD takes the value of its field in the current record (its
// \b and \f texts only around a value that is not empty); NEXT moves on to
// the next record within the same copy, as labels do. Fields nested in
// another field's code and other fields are left as they are. Throws
// DocxError when there are no records or a merge field names no field of the
// data.
void MergeBody(pugi::xml_document& document, const WordNames& w, const MergeData& data, const QString& displayName);

// The merged document is no main document any more: its data source goes.
void DropMailMergeSettings(pugi::xml_document& settings, const WordNames& w);

} // namespace zq::docx
