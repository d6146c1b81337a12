// Writing text into runs: characters XML cannot hold are dropped, tabs and
// line breaks become their own elements, and a new run takes a copy of given
// character formatting.
#pragma once

#include "platform/docx/WordNames.h"

#include <QString>

#include <pugixml.hpp>

namespace zq::docx {

// The text without the characters XML 1.0 cannot hold: control characters
// other than tab, line feed and carriage return, U+FFFE, U+FFFF and unpaired
// surrogates. A single such character from a database field would otherwise
// make the whole document unreadable.
QString XmlLegalText(const QString& text);

// Fills run, a new empty run element, with the text and a copy of the run
// properties given (a run's rPr or a paragraph mark's; may be null). Tabs
// become tab elements and each line break (CR LF, LF CR, CR or LF) one break
// element.
void FillRun(pugi::xml_node run, const WordNames& w, pugi::xml_node runProperties, const QString& text);

// Appends the text to a run as FillRun writes it (after any properties).
void AppendRunText(pugi::xml_node run, const WordNames& w, const QString& text);

// Run properties copied from elsewhere lose the revision elements a run's
// properties cannot hold (changed in place).
void DropRevisionMarks(pugi::xml_node properties, const WordNames& w);

} // namespace zq::docx
