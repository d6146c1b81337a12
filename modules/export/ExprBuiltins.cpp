// The built-in functions and the table of built-in names.
#include "modules/export/ExprBuiltins.h"

#include "modules/export/CParserError.h"

#include <array>
#include <cstdint>
#include <limits>

namespace {

using Args = std::span<s_ExprValue>;

bool Are(Args args, int first, int second)
{
    return args.size() == 2 && args[0].type == first && args[1].type == second;
}

bool AreNumbers(Args args)
{
    return args.size() == 2 && args[0].IsNumber() && args[1].IsNumber();
}

bool AreIntegers(Args args)
{
    return Are(args, s_ExprValue::Integer, s_ExprValue::Integer);
}

// 32-bit arithmetic that wraps as the machine does, without undefined behaviour.
std::int32_t Wrap(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

std::uint32_t U(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

s_ExprValue Add(const s_ExprBuiltin& self, Args args)
{
    if (AreIntegers(args))
        return s_ExprValue::FromInteger(Wrap(U(args[0].integer) + U(args[1].integer)));
    if (AreNumbers(args))
        return s_ExprValue::FromReal(args[0].AsReal() + args[1].AsReal());
    if (Are(args, s_ExprValue::Text, s_ExprValue::Text)) {
        // The left text is the chain's running value: appended to in place,
        // a chain of n additions costs n steps, not n copies of the text so far.
        QString text = std::move(args[0].text);
        text += args[1].text;
        return s_ExprValue::FromText(std::move(text));
    }
    self.Fail();
}

s_ExprValue Subtract(const s_ExprBuiltin& self, Args args)
{
    if (AreIntegers(args))
        return s_ExprValue::FromInteger(Wrap(U(args[0].integer) - U(args[1].integer)));
    if (AreNumbers(args))
        return s_ExprValue::FromReal(args[0].AsReal() - args[1].AsReal());
    self.Fail();
}

s_ExprValue Multiply(const s_ExprBuiltin& self, Args args)
{
    if (AreIntegers(args))
        return s_ExprValue::FromInteger(Wrap(U(args[0].integer) * U(args[1].integer)));
    if (AreNumbers(args))
        return s_ExprValue::FromReal(args[0].AsReal() * args[1].AsReal());
    self.Fail();
}

s_ExprValue Divide(const s_ExprBuiltin& self, Args args)
{
    if (!AreNumbers(args) || args[1].AsReal() == 0)
        self.Fail();
    if (!AreIntegers(args))
        return s_ExprValue::FromReal(args[0].AsReal() / args[1].AsReal());
    const std::int32_t a = args[0].integer;
    const std::int32_t b = args[1].integer;
    if (a == std::numeric_limits<std::int32_t>::min() && b == -1)
        return s_ExprValue::FromInteger(a);  // the one quotient that does not fit wraps to itself
    return s_ExprValue::FromInteger(a / b);
}

// (text, character) or, for the trims, (text, text of characters).
bool TextAndCharacter(Args args)
{
    return Are(args, s_ExprValue::Text, s_ExprValue::Character);
}

s_ExprValue Remove(const s_ExprBuiltin& self, Args args)
{
    if (!TextAndCharacter(args))
        self.Fail();
    QString text = std::move(args[0].text);
    text.remove(QChar(args[1].character));
    return s_ExprValue::FromText(text);
}

void CheckTrim(const s_ExprBuiltin& self, Args args)
{
    if (!TextAndCharacter(args) && !Are(args, s_ExprValue::Text, s_ExprValue::Text))
        self.Fail();
}

// The characters a trim removes, each looked up in one step: a text of n
// characters trimmed by a set of m costs n + m, not n * m.
class TrimSet
{
public:
    explicit TrimSet(const s_ExprValue& set)
    {
        if (set.type == s_ExprValue::Character) {
            Add(set.character);
            return;
        }
        for (const QChar c : set.text)
            Add(c.unicode());
    }
    bool Contains(QChar c) const { return (m_bits[c.unicode() / 64] >> (c.unicode() % 64)) & 1U; }

private:
    void Add(char16_t c) { m_bits[c / 64] |= std::uint64_t(1) << (c % 64); }

    std::array<std::uint64_t, 65536 / 64> m_bits {};
};

s_ExprValue TrimLeft(const s_ExprBuiltin& self, Args args)
{
    CheckTrim(self, args);
    const TrimSet set(args[1]);
    const QString& text = args[0].text;
    qsizetype from = 0;
    while (from < text.size() && set.Contains(text[from]))
        ++from;
    return s_ExprValue::FromText(text.mid(from));
}

s_ExprValue TrimRight(const s_ExprBuiltin& self, Args args)
{
    CheckTrim(self, args);
    const TrimSet set(args[1]);
    const QString& text = args[0].text;
    qsizetype to = text.size();
    while (to > 0 && set.Contains(text[to - 1]))
        --to;
    return s_ExprValue::FromText(text.left(to));
}

const s_ExprBuiltin g_builtins[] = {
    {u"TABLE1", nullptr, 1, u"\"TABLE1\" - invalid parameters"},
    {u"TABLE2", nullptr, 2, u"\"TABLE2\" - invalid parameters"},
    {u"+", Add, 0, u"\"+\" - invalid parameters"},
    {u"-", Subtract, 0, u"\"-\" - invalid parameters"},
    {u"*", Multiply, 0, u"\"*\" - invalid parameters"},
    {u"/", Divide, 0, u"\"/\" - invalid parameters"},
    {u"REMOVE", Remove, 0, u"REMOVE - invalid parameters"},
    {u"TRIML", TrimLeft, 0, u"TRIML - invalid parameters"},
    {u"TRIMR", TrimRight, 0, u"TRIMR - invalid parameters"},
};

} // namespace

void s_ExprBuiltin::Fail() const
{
    throw CParserError(CParserError::InvalidParameters, QString::fromUtf16(message));
}

namespace zq::exportexpr {

const s_ExprBuiltin* FindBuiltin(QStringView name)
{
    for (const s_ExprBuiltin& builtin : g_builtins) {
        if (name.compare(QStringView(builtin.name), Qt::CaseInsensitive) == 0)
            return &builtin;
    }
    return nullptr;
}

} // namespace zq::exportexpr
