// The records of the export documents, each written and read in its order.
#include "modules/export/ExportRecords.h"

// One function serves both directions, told by mode, so the order of the calls is the order of the
// elements for writing and for reading alike. Moving a call changes both, and the names at begin
// and end must match.
void CXmlMethod::Serialize(zq::xml::XmlNode& node, int mode)
{
    XmlBeginElement(node, mode, GetName());
    XmlInt64Element(node, mode, QStringLiteral("mID"), mID);
    XmlTextElement(node, mode, QStringLiteral("NAME"), name);
    XmlTextArray(node, mode, QStringLiteral("PARAMETERS"), QStringLiteral("PARAMETER"), parameters);
    XmlEndElement(node, mode, GetName());
}

void CXmlColumn::Serialize(zq::xml::XmlNode& node, int mode)
{
    XmlBeginElement(node, mode, GetName());
    XmlInt64Element(node, mode, QStringLiteral("mID"), mID);
    XmlTextElement(node, mode, QStringLiteral("VALUE"), value);
    XmlEndElement(node, mode, GetName());
}

void CXmlRow::Serialize(zq::xml::XmlNode& node, int mode)
{
    XmlBeginElement(node, mode, GetName());
    XmlInt64Element(node, mode, QStringLiteral("rID"), rID);
    XmlObjectArray(node, mode, QStringLiteral("VALUES"), values);
    XmlEndElement(node, mode, GetName());
}

void CXmlError::Serialize(zq::xml::XmlNode& node, int mode)
{
    XmlBeginElement(node, mode, GetName());
    XmlTextElement(node, mode, QStringLiteral("TEXT"), text);
    XmlEndElement(node, mode, GetName());
}

void CExportResponse::Serialize(zq::xml::XmlNode& node, int mode)
{
    XmlBeginElement(node, mode, GetName());
    XmlObjectArray(node, mode, QStringLiteral("ROWS"), rows);
    XmlEndElement(node, mode, GetName());
}

// row is a position in rows, not an rID. The pointer leads into this record and holds only while
// rows is unchanged; when two columns carry the same mID, the first wins.
const QString* CExportResponse::FindValue(int row, std::int64_t mID) const
{
    // The sign is tested before the cast to an unsigned type.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return nullptr;
    for (const CXmlColumn& column : rows[static_cast<std::size_t>(row)].values) {
        if (column.mID == mID)
            return &column.value;
    }
    return nullptr;
}
