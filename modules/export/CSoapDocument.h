// CSoapDocument: one export document in memory with its SOAP-ENV / SOAP-BODY
// skeleton. Qt's document keeps every text as it is set, so white space is
// preserved without a switch.
#pragma once

#include <QDomDocument>
#include <QDomElement>

class CSoapDocument
{
public:
    CSoapDocument();
    CSoapDocument(const CSoapDocument&) = delete;
    CSoapDocument& operator=(const CSoapDocument&) = delete;

    QDomDocument* GetDocument() { return &m_document; }
    QDomElement GetSoapBody() const { return FindSoapBody(m_document); }

    // The first SOAP-BODY element in document order ("//SOAP-BODY"); null
    // when there is none.
    static QDomElement FindSoapBody(const QDomDocument& document);

private:
    QDomDocument m_document;
};
