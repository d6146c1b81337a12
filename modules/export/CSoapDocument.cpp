// CSoapDocument: the skeleton of an export document.
#include "modules/export/CSoapDocument.h"

using zq::xml::XmlNode;

CSoapDocument::CSoapDocument()
{
    m_document.root().appendElement(u"SOAP-ENV").appendElement(u"SOAP-BODY");
}

XmlNode CSoapDocument::FindSoapBody(const zq::xml::XmlDocument& document)
{
    // Depth first without recursion, stopping at the first match: the body
    // normally is the second node of the document, however large the answer.
    const XmlNode root = document.root();
    XmlNode node = root.firstChild();
    while (!node.isNull()) {
        if (node.hasName(u"SOAP-BODY"))
            return node;
        if (!node.firstChild().isNull()) {
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node != root && node.nextSibling().isNull())
            node = node.parentNode();
        if (node.isNull() || node == root)
            return {};
        node = node.nextSibling();
    }
    return {};
}
