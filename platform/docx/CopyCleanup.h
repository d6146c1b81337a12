// Cleaning a copied piece of a document so that the document stays valid:
// identities that must be unique are dropped or renumbered, and bookmarks
// (whose names must be unique) are left out of copies.
#pragma once

#include "platform/docx/WordNames.h"

#include <pugixml.hpp>

namespace zq::docx {

// Removes the paragraph and row identities (w14:paraId, w14:textId) under root.
void DropParagraphIdentities(pugi::xml_node root);

// Removes every bookmark start and end under root (a copy no handle names).
void DropBookmarks(pugi::xml_node root, const WordNames& w);

// The highest id of a drawing object (wp:docPr) under root, 0 when none.
int HighestDrawingId(pugi::xml_node root);

// Gives every drawing object under root a new id from nextId on.
void RenumberDrawings(pugi::xml_node root, int& nextId);

} // namespace zq::docx
