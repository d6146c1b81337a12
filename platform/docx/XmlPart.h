// Reading and writing one XML part of a package as a Qt document tree.
// Qt's own parser drops text made only of blanks, which in a document part is
// real content (a run holding one space); this reader keeps every text node
// and the namespace declarations as the part has them, so that a part read
// and written again says the same.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

#include <functional>

namespace zq::docx {

// Called with each element as it is read, in document order.
using ElementSeen = std::function<void(const QDomElement&)>;

// Throws DocxError naming the document and the part when the XML is
// malformed or declares a document type (no part of a package has one).
QDomDocument ParseXmlPart(const QByteArray& bytes, const QString& displayName, const QString& partName,
                          const ElementSeen& seen = {});

// sizeHint: about how many bytes the part holds (its size when read), so
// that the text is not copied while it grows.
QByteArray SerializeXmlPart(const QDomDocument& document, qsizetype sizeHint = 0);

} // namespace zq::docx
