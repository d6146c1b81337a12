// CParserError: the failure of the template expressions, thrown by value.
// The position is a character offset into the expression; detail names the
// token that was expected for code 5 and is 0 otherwise.
#pragma once

#include "core/CException.h"

#include <QString>

class CParserError : public CException
{
public:
    enum Code : int {
        UnexpectedEnd = 0,
        IllegalCharacter = 1,
        ExpectedOperand = 2,
        BadLiteral = 3,
        BadNumber = 4,
        Expected = 5,
        InvalidParameters = 6,
        ExchangeFailed = 7,
        LateMethod = 8,
        TooDeep = 9,
        TooLong = 10,
        ValueTooLong = 11,
    };
    // What code 5 expected (the detail).
    enum Expectation : int { ExpectEnd = 1, ExpectIdentifier, ExpectComma, ExpectLeftParen, ExpectRightParen };

    CParserError(int code, QString message, qsizetype position = 0, int detail = 0)
        : m_code(code), m_message(std::move(message)), m_position(position), m_detail(detail)
    {
    }

    int GetCode() const { return m_code; }
    qsizetype GetPosition() const { return m_position; }
    int GetDetail() const { return m_detail; }
    QString GetMessage() const override { return m_message; }

    // "<expression> - Error: message", the line a failed expression shows; an
    // expression longer than ReportedLength characters shows its beginning
    // and "...".
    static constexpr qsizetype ReportedLength = 200;
    static QString Report(const QString& expression, const QString& message);

    // The errors with a fixed text, at their position.
    static CParserError At(int code, qsizetype position);
    static CParserError Expecting(int expectation, qsizetype position);

private:
    int m_code;
    QString m_message;
    qsizetype m_position;
    int m_detail;
};
