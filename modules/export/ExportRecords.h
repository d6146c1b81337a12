// The records of the export documents besides the request: a method asked
// for, a row and a column of the answer, the error answer and the answer.
// Plain records: copying copies their texts and arrays.
#pragma once

#include "modules/export/XmlSerialize.h"

#include <QString>

#include <cstdint>
#include <vector>

// METHOD: one value wanted of every record, with its identity in the request.
class CXmlMethod : public CXmlElement
{
public:
    void Serialize(zq::xml::XmlNode& node, int mode) override;
    QString GetName() const override { return QStringLiteral("METHOD"); }

    std::int64_t mID = 0;
    QString name;
    std::vector<QString> parameters;
};

// COLUMN: the value answering the method mID.
class CXmlColumn : public CXmlElement
{
public:
    CXmlColumn() = default;
    CXmlColumn(std::int64_t id, QString text) : mID(id), value(std::move(text)) {}

    void Serialize(zq::xml::XmlNode& node, int mode) override;
    QString GetName() const override { return QStringLiteral("COLUMN"); }

    std::int64_t mID = 0;
    QString value;
};

// ROW: the answer for one record.
class CXmlRow : public CXmlElement
{
public:
    void Serialize(zq::xml::XmlNode& node, int mode) override;
    QString GetName() const override { return QStringLiteral("ROW"); }

    std::int64_t rID = 0;
    std::vector<CXmlColumn> values;
};

// error: a translator's refusal, its message in TEXT.
class CXmlError : public CXmlElement
{
public:
    void Serialize(zq::xml::XmlNode& node, int mode) override;
    QString GetName() const override { return QStringLiteral("error"); }

    QString text;
};

// export_response: one row per answered record.
class CExportResponse : public CXmlElement
{
public:
    void Serialize(zq::xml::XmlNode& node, int mode) override;
    QString GetName() const override { return QStringLiteral("export_response"); }

    // The VALUE of the first column of row `row` answering mID; null when the
    // row or such a column does not exist.
    const QString* FindValue(int row, std::int64_t mID) const;

    std::vector<CXmlRow> rows;
};
