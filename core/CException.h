// The framework's exception base and the two exceptions of the class library
// that the modules, views and dialogs raise: the user exception (after a
// message was shown) and the memory exception. Thrown by value, caught as const CException&.
#pragma once

#include <QString>

#include <exception>

class CException : public std::exception
{
public:
    CException() = default;
    ~CException() override = default;

    // Copies the message into buffer, cut to fit with its terminating zero;
    // the help context is left untouched. TRUE when a message was written.
    virtual bool GetErrorMessage(char16_t* buffer, unsigned maxChars, unsigned* helpContext = nullptr) const;
    // Shows the message through AppMessageBox; returns the answer.
    virtual int ReportError(unsigned style = 0, unsigned messageId = 0) const;
    // The message as program text.
    virtual QString GetMessage() const { return {}; }

    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// Raised after the user has been told about the problem (message already shown).
class CUserException : public CException
{
public:
    explicit CUserException(QString message = {}) : m_message(std::move(message)) {}
    QString GetMessage() const override { return m_message; }

private:
    QString m_message;
};

// Raised when a block of memory cannot be had.
class CMemoryException : public CException
{
public:
    QString GetMessage() const override { return QStringLiteral("Out of memory."); }
};
