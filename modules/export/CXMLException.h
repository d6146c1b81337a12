// CXMLException: the failure of the export documents, a code and a text.
// -1 stands for a document that cannot be had, -2 for every structural fault.
#pragma once

#include "core/CException.h"

#include <QString>

class CXMLException : public CException
{
public:
    enum : int { CodeCreate = -1, CodeStructure = -2 };

    CXMLException(int code, QString message) : m_code(code), m_message(std::move(message)) {}

    int GetCode() const { return m_code; }
    QString GetMessage() const override { return m_message; }

private:
    int m_code;
    QString m_message;
};
