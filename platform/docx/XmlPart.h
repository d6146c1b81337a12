// Reading and writing one XML part of a package as a pugixml tree, and
// taking elements out of it without freeing them.
// The reader keeps every text node, blank-only ones too (in a document part a
// run holding one space is real content), and the namespace declarations as
// the part has them, so that a part read and written again says the same.
#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>

namespace zq::docx {

// Throws DocxError naming the document and the part when the XML is
// malformed or declares a document type (no part of a package has one).
// The declaration, when the part has one, says UTF-8, as the part is written.
std::unique_ptr<pugi::xml_document> ParseXmlPart(const QByteArray& bytes, const QString& displayName, const QString& partName);

// The part as UTF-8, without indentation. sizeHint: about how many bytes the
// part holds (its size when read), so that the text is not copied while it
// grows.
QByteArray SerializeXmlPart(const pugi::xml_document& document, qsizetype sizeHint = 0);

// A copy of a whole part (without what was taken out of it).
std::unique_ptr<pugi::xml_document> CopyXmlPart(const pugi::xml_document& document);

// Takes an element (or any node) out of the part's tree. pugixml frees what
// it removes, and handles may still name the element or something inside it:
// it is kept, unwritten, under a holder beside the root element until the
// part goes.
void Discard(pugi::xml_node node);

// Whether node is in the part's tree under its root element (not taken out).
bool IsInTree(pugi::xml_node node, const pugi::xml_document& document);

// The text of the node's descendant text and CDATA nodes, in order.
QString TextIn(pugi::xml_node node);

inline QString ToQString(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace zq::docx
