// CZQException: the system's own exception carrying a message, and
// ThrowAppException, which raises one.
#pragma once

#include "core/CException.h"

class CZQException : public CException
{
public:
    CZQException() = default;
    explicit CZQException(QString message) : m_message(std::move(message)) {}

    QString GetMessage() const override { return m_message; }

private:
    QString m_message;
};

[[noreturn]] void ThrowAppException(const QString& text);
