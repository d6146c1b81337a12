// CExprReader: character classes and the tokens of the expression language.
#include "modules/export/ExprReader.h"

#include "modules/export/CParserError.h"
#include "modules/export/ExprValue.h"

#include <QChar>

#include <limits>

namespace zq::exportexpr {

// Turns expression text into tokens, one for each call of Read. Read skips blanks, looks at one
// character and hands over to the reader for that kind of token. Each of those starts with m_pos
// on the token's first character and leaves it just past the last one, so m_pos is the only link
// between calls. A bad token ends in a CParserError that carries a position in the text.
bool IsDoubleQuote(char16_t c)
{
    return c == 34 || c == 147 || c == 148 || c == 8220 || c == 8221 || c == 8222;
}

// Like the double quotes, these form one set without pairs: a literal opened by one of them may be
// closed by another.
bool IsSingleQuote(char16_t c)
{
    return c == 39 || c == 130 || c == 145 || c == 146 || c == 8216 || c == 8217;
}

bool IsLetter(char16_t c)
{
    // One UTF-16 unit: half of a pair is no letter.
    return c == u'_' || QChar(c).isLetter();
}

} // namespace zq::exportexpr

using namespace zq::exportexpr;

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// What may follow a number literal.
bool EndsNumber(char16_t c)
{
    return c == u' ' || c == u')' || c == u',';
}

} // namespace

// Tests the bound before At, so number loops can call it at the end of the text.
bool CExprReader::AtDigit() const
{
    return m_pos < m_text.size() && IsDigit(At(m_pos).unicode());
}

s_ExprToken CExprReader::Read()
{
    // After a ";" not even blanks are skipped, so Consumed() stays just past the ";" and the next
    // expression's text starts there.
    if (!m_stopped) {
        while (m_pos < m_text.size() && At(m_pos) == u' ')
            ++m_pos;
    }
    s_ExprToken token;
    token.start = m_pos;
    // The untouched token has type End. Calling Read again at the end gives End again.
    if (m_stopped || m_pos >= m_text.size())
        return token;
    const char16_t c = At(m_pos).unicode();
    if (c == u';') {
        ++m_pos;
        m_stopped = true;
        return token;
    }
    if (IsLetter(c))
        return ReadIdentifier();
    if (IsDigit(c) || c == u'.')
        return ReadNumber();
    if (IsDoubleQuote(c))
        return ReadString();
    if (IsSingleQuote(c))
        return ReadCharacter();
    // A sign is a token of its own and never part of a number: "-5" gives Minus, then Integer 5.
    switch (c) {
    case u'(': token.type = s_ExprToken::LeftParen; break;
    case u')': token.type = s_ExprToken::RightParen; break;
    case u',': token.type = s_ExprToken::Comma; break;
    case u'+': token.type = s_ExprToken::Plus; break;
    case u'-': token.type = s_ExprToken::Minus; break;
    case u'*': token.type = s_ExprToken::Multiply; break;
    case u'/': token.type = s_ExprToken::Divide; break;
    default: throw CParserError::At(CParserError::IllegalCharacter, m_pos);
    }
    token.text = QString(QChar(c));
    ++m_pos;
    return token;
}

s_ExprToken CExprReader::ReadIdentifier()
{
    s_ExprToken token;
    token.type = s_ExprToken::Identifier;
    token.start = m_pos;
    while (m_pos < m_text.size() && (IsLetter(At(m_pos).unicode()) || IsDigit(At(m_pos).unicode())))
        ++m_pos;
    token.text = m_text.mid(token.start, m_pos - token.start);
    return token;
}

// Accepts "12", "1.5", ".5", "5." and "1e-3". A point or an exponent makes the token Real, even
// when the value is whole.
s_ExprToken CExprReader::ReadNumber()
{
    s_ExprToken token;
    token.start = m_pos;
    bool real = false;
    qsizetype digits = 0;
    for (; AtDigit(); ++m_pos)
        ++digits;
    if (m_pos < m_text.size() && At(m_pos) == u'.') {
        real = true;
        for (++m_pos; AtDigit(); ++m_pos)
            ++digits;
    }
    if (digits == 0)  // a point alone is no number
        throw CParserError::At(CParserError::BadNumber, m_pos);
    if (m_pos < m_text.size() && (At(m_pos) == u'e' || At(m_pos) == u'E')) {
        real = true;
        ++m_pos;
        if (m_pos < m_text.size() && (At(m_pos) == u'+' || At(m_pos) == u'-'))
            ++m_pos;
        if (!AtDigit())
            throw CParserError::At(CParserError::BadNumber, m_pos);
        while (AtDigit())
            ++m_pos;
    }
    // A number must not run into other text: "12a" fails at position 2 instead of giving 12 and a
    // name.
    if (m_pos < m_text.size() && !EndsNumber(At(m_pos).unicode()))
        throw CParserError::At(CParserError::BadNumber, m_pos);
    const QStringView literal = QStringView(m_text).mid(token.start, m_pos - token.start);
    token.text = literal.toString();
    if (real) {
        token.type = s_ExprToken::Real;
        token.real = ParseReal(literal);
        return token;
    }
    // Base 10 into 32 bits; beyond the range the value is clamped.
    std::int64_t value = 0;
    // Only digits get here, since a point or exponent returned above. Clamping at every step keeps
    // the product far inside 64 bits however long the literal is: 2147483648 becomes 2147483647.
    for (const QChar d : literal)
        value = std::min<std::int64_t>(value * 10 + (d.unicode() - u'0'), std::int64_t(std::numeric_limits<std::int32_t>::max()));
    token.type = s_ExprToken::Integer;
    token.integer = static_cast<std::int32_t>(value);
    return token;
}

// Expects m_pos on the backslash and leaves it past the escaped character. failureCode is used
// only when the text ends after the backslash; an unknown escape is BadLiteral for both callers.
char16_t CExprReader::ReadEscape(int failureCode)
{
    ++m_pos;  // the backslash
    if (m_pos >= m_text.size())
        throw CParserError::At(failureCode, m_text.size());
    switch (At(m_pos).unicode()) {
    case u'"': ++m_pos; return u'"';
    case u'\'': ++m_pos; return u'\'';
    case u'n': ++m_pos; return u'\n';
    default: throw CParserError::At(CParserError::BadLiteral, m_pos);
    }
}

s_ExprToken CExprReader::ReadString()
{
    s_ExprToken token;
    token.type = s_ExprToken::String;
    token.start = m_pos;
    ++m_pos;
    const QStringView text(m_text);
    for (;;) {
        // A run of plain characters is taken in one piece: a long literal is
        // copied once, not grown character by character.
        const qsizetype run = m_pos;
        while (m_pos < text.size() && text[m_pos] != u'\\' && !IsDoubleQuote(text[m_pos].unicode()))
            ++m_pos;
        token.text.append(text.mid(run, m_pos - run));
        if (m_pos >= text.size())
            throw CParserError::At(CParserError::UnexpectedEnd, text.size());
        // The loop stopped at a backslash or a closing quote. An escape adds one character and a
        // new run begins, so a\nb is built from "a", a line break and "b".
        if (text[m_pos] == u'\\') {
            token.text += QChar(ReadEscape(CParserError::UnexpectedEnd));
        } else {
            ++m_pos;
            return token;
        }
    }
}

// Takes exactly one UTF-16 unit or one escape between the quotes. A character outside the basic
// plane needs two units, so its second half stands where the closing quote must be and the literal
// fails.
s_ExprToken CExprReader::ReadCharacter()
{
    s_ExprToken token;
    token.type = s_ExprToken::Character;
    token.start = m_pos;
    ++m_pos;
    if (m_pos >= m_text.size())
        throw CParserError::At(CParserError::BadLiteral, m_pos);
    if (At(m_pos) == u'\\') {
        token.character = ReadEscape(CParserError::BadLiteral);
    } else {
        token.character = At(m_pos).unicode();
        ++m_pos;
    }
    if (m_pos >= m_text.size() || !IsSingleQuote(At(m_pos).unicode()))
        throw CParserError::At(CParserError::BadLiteral, m_pos);
    ++m_pos;
    token.text = QString(QChar(token.character));
    return token;
}
