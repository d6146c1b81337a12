// CSoapDocument: the skeleton of an export document.
#include "modules/export/CSoapDocument.h"

CSoapDocument::CSoapDocument()
{
    QDomElement body = m_document.createElement(QStringLiteral("SOAP-BODY"));
    QDomElement envelope = m_document.createElement(QStringLiteral("SOAP-ENV"));
    envelope.appendChild(body);
    m_document.appendChild(envelope);
}

QDomElement CSoapDocument::FindSoapBody(const QDomDocument& document)
{
    // Depth first without recursion, stopping at the first match: the body
    // normally is the second node of the document, however large the answer.
    const QString name = QStringLiteral("SOAP-BODY");
    QDomNode node = document.firstChild();
    while (!node.isNull()) {
        if (node.isElement() && node.nodeName() == name)
            return node.toElement();
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node.nextSibling().isNull())
            node = node.parentNode();
        if (!node.isNull())
            node = node.nextSibling();
    }
    return {};
}
