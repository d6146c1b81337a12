// CParserError: the fixed texts of the expression errors.
#include "modules/export/CParserError.h"

#include "core/FormatString.h"

namespace {

// Codes 5, 6 and 7 have no text here: Expecting and s_ExprBuiltin::Fail bring their own messages
// for 5 and 6. With one of these codes At would give an empty message.
QString FixedText(int code)
{
    switch (code) {
    case CParserError::UnexpectedEnd: return QStringLiteral("Unexpected end of text.");
    case CParserError::IllegalCharacter: return QStringLiteral("Illegal character.");
    case CParserError::ExpectedOperand: return QStringLiteral("Expected identifier or literal.");
    case CParserError::BadLiteral: return QStringLiteral("Error in character or string literal.");
    case CParserError::BadNumber: return QStringLiteral("Error in number literal.");
    case CParserError::LateMethod: return QStringLiteral("Methods from sever called repeatedly.");
    case CParserError::TooDeep: return QStringLiteral("Expression nested too deeply.");
    case CParserError::TooLong: return QStringLiteral("Expression too long.");
    case CParserError::ValueTooLong: return QStringLiteral("Expression value too long.");
    default: return {};
    }
}

// The tail of an "Expected ..." message. ExpectRightParen has no case of its own and shares the
// default with any unknown value.
QString ExpectedText(int expectation)
{
    switch (expectation) {
    case CParserError::ExpectEnd: return QStringLiteral("end of text.");
    case CParserError::ExpectIdentifier: return QStringLiteral("indentifier.");
    case CParserError::ExpectComma: return QStringLiteral("comma.");
    case CParserError::ExpectLeftParen: return QStringLiteral("left parenthesis '('.");
    default: return QStringLiteral("right parenthesis ')'.");
    }
}

} // namespace

CParserError CParserError::At(int code, qsizetype position)
{
    return CParserError(code, FixedText(code), position);
}

// The expectation goes into the text and also into the detail, so a catcher can tell a missing ")"
// from a missing end without reading the message.
CParserError CParserError::Expecting(int expectation, qsizetype position)
{
    return CParserError(Expected, QStringLiteral("Expected ") + ExpectedText(expectation), position, expectation);
}

QString CParserError::Report(const QString& expression, const QString& message)
{
    // A text of 200 characters is shown whole; one of 201 shows 200 and "...", 203 characters in
    // all.
    const QString shown = expression.size() > ReportedLength ? expression.left(ReportedLength) + QStringLiteral("...") : expression;
    return FormatString(u"<%s> - Error: %s", shown, message);
}
