// Editing the stretch between two range markers (a bookmark's start and end):
// the formatting found there, removing what lies between, and placing a new
// run at the start.
#pragma once

#include "platform/docx/WordNames.h"

#include <pugixml.hpp>

#include <vector>

namespace zq::docx {

// The range markers inside root, in document order.
std::vector<pugi::xml_node> RangeMarkersIn(pugi::xml_node root, const WordNames& w);

// The run properties new text typed over the stretch takes: those of the
// first run holding text inside it, else of the first run inside it, else of
// the last run before it in its paragraph, else of the paragraph mark. Null
// when there are none (the text then has the paragraph's plain formatting).
pugi::xml_node RunPropertiesAt(pugi::xml_node start, pugi::xml_node end, const WordNames& w);

// Removes what lies between the markers, which stay. Range markers found
// there (other bookmarks, comment ranges) are kept and moved up to the end
// marker; property elements stay; rows and cells that the stretch only passes
// through are emptied, not removed. Two paragraphs the stretch joins are
// merged into the second, as deleting a paragraph mark does. What is removed
// is kept out of the tree (Discard), so run properties found there before
// stay readable.
void EraseBetween(pugi::xml_node start, pugi::xml_node end, const WordNames& w);

// A new empty run right after the start marker; when the marker stands
// between paragraphs, at the start of the next paragraph before the end
// marker, or in a new paragraph when there is none.
pugi::xml_node InsertRunAfterMarker(pugi::xml_node start, pugi::xml_node end, const WordNames& w);

// Makes sure a cell still ends with a paragraph, as a cell must.
void EnsureCellParagraph(pugi::xml_node cell, const WordNames& w);

} // namespace zq::docx
