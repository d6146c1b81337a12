// CResourceException: raised for an unknown key (a table object asked for by
// table ID, a registry entry) or a refused record (the class library's
// resource exception).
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
