// CExprReader: reads the tokens of a template expression one at a time.
// Blanks (code 32 only) separate tokens; the end of the text or a ";" gives
// the end token, and a ";" is consumed and stops the reading there, so that
// the rest of a line can hold the next expression.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

struct s_ExprToken {
    enum Type : int {
        End,
        Identifier,
        Integer,
        Real,
        Character,
        String,
        LeftParen,
        RightParen,
        Comma,
        Plus,
        Minus,
        Multiply,
        Divide,
    };

    Type type = End;
    qsizetype start = 0;
    QString text;            // identifier, operator, or a literal's value
    std::int32_t integer = 0;
    double real = 0;
    char16_t character = 0;
};

class CExprReader
{
public:
    explicit CExprReader(QString text = {}) : m_text(std::move(text)) {}

    // The next token; a CParserError (codes 0, 1, 3, 4) for a bad one.
    s_ExprToken Read();
    // Characters read so far, a terminating ";" included.
    qsizetype Consumed() const { return m_pos; }

private:
    s_ExprToken ReadIdentifier();
    s_ExprToken ReadNumber();
    s_ExprToken ReadString();
    s_ExprToken ReadCharacter();
    char16_t ReadEscape(int failureCode);
    bool AtDigit() const;
    // Read only: the text stays shared with the caller's, never copied.
    QChar At(qsizetype position) const { return m_text[position]; }

    QString m_text;
    qsizetype m_pos = 0;
    bool m_stopped = false;
};

namespace zq::exportexpr {

bool IsDoubleQuote(char16_t c);
bool IsSingleQuote(char16_t c);
bool IsLetter(char16_t c);

} // namespace zq::exportexpr
