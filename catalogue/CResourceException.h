// CResourceException: raised when a table object asked for by table ID is not
// registered (the class library's resource exception).
#pragma once

#include "core/CException.h"

#include <QString>

class CResourceException : public CException
{
public:
    explicit CResourceException(QString message = {}) : m_message(std::move(message)) {}
    QString GetMessage() const override { return m_message; }

private:
    QString m_message;
};
