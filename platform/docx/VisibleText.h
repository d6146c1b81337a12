// The text of a stretch of a document as a reader sees it: field results but
// not field codes, no deleted text, no text of text boxes. Tabs read as "\t",
// line breaks as "\n" and paragraph ends as "\r".
#pragma once

#include "platform/docx/WordNames.h"

#include <QString>

#include <pugixml.hpp>

namespace zq::docx {

// The text between two markers (neither included), such as a bookmark's.
QString TextBetween(pugi::xml_node from, pugi::xml_node to, pugi::xml_node root, const WordNames& w);

// The text inside an element (a cell), its paragraphs joined by "\r".
QString TextOf(pugi::xml_node element, const WordNames& w);

} // namespace zq::docx
