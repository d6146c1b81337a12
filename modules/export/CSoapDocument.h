// CSoapDocument: one export document in memory with its SOAP-ENV / SOAP-BODY
// skeleton. The document keeps every text as it is set, so white space is
// preserved without a switch.
#pragma once

#include "platform/xmldom/XmlDocument.h"

class CSoapDocument
{
public:
    CSoapDocument();
    CSoapDocument(const CSoapDocument&) = delete;
    CSoapDocument& operator=(const CSoapDocument&) = delete;

    zq::xml::XmlDocument* GetDocument() { return &m_document; }
    zq::xml::XmlNode GetSoapBody() const { return FindSoapBody(m_document); }

    // The first SOAP-BODY element in document order ("//SOAP-BODY"); null
    // when there is none.
    static zq::xml::XmlNode FindSoapBody(const zq::xml::XmlDocument& document);

private:
    zq::xml::XmlDocument m_document;
};
