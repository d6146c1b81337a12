// XmlDocument: an XML document held in memory, the document object the
// modules hand each other (export requests and answers). Every text is kept
// as it was set, white space included. Its nodes live in the document's own
// pages and go with it at once, which keeps a document of tens of thousands
// of small elements cheap to build and to free.
#pragma once

#include "platform/xmldom/XmlNode.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pugi {
class xml_document;
}

namespace zq::xml {

class XmlDocument
{
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The document node: its children are the document element and nothing
    // else but comments or processing instructions.
    XmlNode root() const;
    XmlNode documentElement() const;

    // Replaces the content with the XML text given; false, with the content
    // emptied and the reason in error, when the text is not well formed.
    // Texts of white space only, comments and processing instructions are
    // kept as nodes.
    bool setContent(const QByteArray& utf8, QString* error = nullptr);
    bool setContent(const QString& text, QString* error = nullptr) { return setContent(text.toUtf8(), error); }
    // The content as XML text without indentation or declaration.
    QString toString() const;

private:
    std::unique_ptr<pugi::xml_document> m_document;
};

} // namespace zq::xml
