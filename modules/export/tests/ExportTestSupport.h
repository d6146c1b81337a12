// Helpers shared by the export tests: documents from text and back, answers
// built in memory, readable QString values in failures.
#pragma once

#include "modules/export/CSoapDocument.h"
#include "modules/export/ExportRecords.h"

#include <gtest/gtest.h>

#include "platform/xmldom/XmlDocument.h"
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <utility>

namespace zq::test {

// The document without any added white space.
inline QString ToText(const zq::xml::XmlDocument& document)
{
    return document.toString().trimmed();
}

// A document parsed from text; fails the test when the text is no XML.
inline zq::xml::XmlDocument FromText(const QString& xml)
{
    zq::xml::XmlDocument document;
    const auto parsed = document.setContent(xml);
    EXPECT_TRUE(static_cast<bool>(parsed)) << xml.toStdString();
    return document;
}

// <SOAP-ENV><SOAP-BODY>inner</SOAP-BODY></SOAP-ENV>
inline QString InSoapBody(const QString& inner)
{
    return QStringLiteral("<SOAP-ENV><SOAP-BODY>") + inner + QStringLiteral("</SOAP-BODY></SOAP-ENV>");
}

// One row of an answer: the rID and its (mID, value) columns.
inline CXmlRow Row(std::int64_t rID, std::initializer_list<std::pair<std::int64_t, QString>> columns)
{
    CXmlRow row;
    row.rID = rID;
    for (const auto& [mID, value] : columns)
        row.values.emplace_back(mID, value);
    return row;
}

} // namespace zq::test

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
