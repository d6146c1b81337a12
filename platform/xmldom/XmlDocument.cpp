// XmlDocument over a pugixml document.
#include "platform/xmldom/XmlDocument.h"

#include <pugixml.hpp>

#include <sstream>

namespace zq::xml {

// Parses, holds and writes a pugixml tree, handing out XmlNode handles that point into it. The
// tree sits behind a pointer, so handles survive a move of the document, but a new setContent()
// kills them, even when parsing fails. A moved-from document has no tree: its root is null and its
// text empty until setContent() makes one.
XmlDocument::XmlDocument() : m_document(std::make_unique<pugi::xml_document>()) {}

XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlNode XmlDocument::root() const
{
    return XmlNode(m_document ? m_document->internal_object() : nullptr);
}

XmlNode XmlDocument::documentElement() const
{
    return root().firstChildElement();
}

bool XmlDocument::setContent(const QByteArray& utf8, QString* error)
{
    if (!m_document)
        m_document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = m_document->load_buffer(
        utf8.constData(), std::size_t(utf8.size()), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi, pugi::encoding_utf8);
    if (result)
        return true;
    // pugixml keeps what it parsed before the error; this drops it.
    m_document->reset();
    if (error)
        *error = QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(result.description())).arg(result.offset);
    return false;
}

QString XmlDocument::toString() const
{
    if (!m_document)
        return {};
    std::ostringstream out;
    m_document->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

} // namespace zq::xml
