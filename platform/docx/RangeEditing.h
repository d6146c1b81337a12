// Editing the stretch between two range markers (a bookmark's start and end):
// the formatting found there, removing what lies between, and placing a new
// run at the start.
#pragma once

#include "platform/docx/WordNames.h"

#include <QDomElement>

#include <vector>

namespace zq::docx {

// The range markers inside root, in document order.
std::vector<QDomElement> RangeMarkersIn(const QDomElement& root, const WordNames& w);

// The run properties new text typed over the stretch takes: those of the
// first run holding text inside it, else of the first run inside it, else of
// the last run before it in its paragraph, else of the paragraph mark. Null
// when there are none (the text then has the paragraph's plain formatting).
QDomElement RunPropertiesAt(const QDomElement& start, const QDomElement& end, const WordNames& w);

// Removes what lies between the markers, which stay. Range markers found
// there (other bookmarks, comment ranges) are kept and moved up to the end
// marker; property elements stay; rows and cells that the stretch only passes
// through are emptied, not removed. Two paragraphs the stretch joins are
// merged into the second, as deleting a paragraph mark does.
void EraseBetween(const QDomElement& start, const QDomElement& end, const WordNames& w);

// Puts run right after the start marker; when the marker stands between
// paragraphs, at the start of the next paragraph before the end marker, or in
// a new paragraph when there is none.
void InsertAfterMarker(const QDomElement& start, const QDomElement& end, const QDomElement& run, const WordNames& w);

// Makes sure a cell still ends with a paragraph, as a cell must.
void EnsureCellParagraph(QDomElement cell, const WordNames& w);

} // namespace zq::docx
