// s_ExprValue: constructors, text forms and the locale-free number conversions.
#include "modules/export/ExprValue.h"

#include <charconv>
#include <limits>
#include <string>

// The type's default is Integer.
s_ExprValue s_ExprValue::FromInteger(std::int32_t v) { s_ExprValue x; x.integer = v; return x; }
// Only the field that belongs to the type is set; the others keep their defaults.
s_ExprValue s_ExprValue::FromReal(double v) { s_ExprValue x; x.type = Real; x.real = v; return x; }
s_ExprValue s_ExprValue::FromCharacter(char16_t v) { s_ExprValue x; x.type = Character; x.character = v; return x; }
s_ExprValue s_ExprValue::FromText(QString v) { s_ExprValue x; x.type = Text; x.text = std::move(v); return x; }

// Text falls under default, as does a type number outside the enum.
QString s_ExprValue::ToText() const
{
    switch (type) {
    case Integer: return QString::number(integer);
    case Real: return zq::exportexpr::FormatReal(real);
    case Character: return QString(QChar(character));
    default: return text;
    }
}

namespace zq::exportexpr {

QString FormatReal(double value)
{
    char buffer[64];
    // 1234567.0 gives "1.23457e+06" and 0.5 gives "0.5". Six digits with sign and exponent fit the
    // buffer easily. to_chars writes no terminating zero, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

namespace {

// The decimal exponent of the literal's leading digit, roughly: positive for
// a value of at least 1. Decides between infinity and 0 when the value does
// not fit a double.
long long Magnitude(const std::string& text)
{
    const std::size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
        std::size_t i = e + 1;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        // The cap on the exponent keeps a very long run of digits from overflowing.
        for (; i < text.size() && exponent < 1000000000; ++i)
            exponent = exponent * 10 + (text[i] - '0');
        if (negative)
            exponent = -exponent;
    }
    const std::size_t point = mantissa.find('.');
    const std::string whole = mantissa.substr(0, point);
    const std::size_t firstDigit = whole.find_first_not_of('0');
    // Each whole digit from the first nonzero one raises the magnitude: "12.5e400" gives 400 + 2 =
    // 402.
    if (firstDigit != std::string::npos)
        return exponent + static_cast<long long>(whole.size() - firstDigit);
    const std::string fraction = point == std::string::npos ? std::string() : mantissa.substr(point + 1);
    const std::size_t firstFraction = fraction.find_first_not_of('0');
    // Zeros after the point lower it: "0.001e-400" gives -400 - 2 = -402.
    return exponent - static_cast<long long>(firstFraction == std::string::npos ? 0 : firstFraction);
}

} // namespace

// from_chars reports overflow and underflow with the same error and leaves value unchanged, so the
// sign of Magnitude has to tell them apart: "1e400" becomes infinity, "1e-400" becomes 0.
double ParseReal(QStringView literal)
{
    const std::string text = literal.toLatin1().toStdString();
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return Magnitude(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return value;
}

} // namespace zq::exportexpr
