// s_ExprValue: a value of the template expressions (a 32-bit integer, a
// double, a UTF-16 character or a text) and its text form. Numbers are
// written and read without regard to the process locale.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

struct s_ExprValue {
    enum Type : int { Integer = 1, Real = 2, Character = 3, Text = 4 };

    int type = Integer;
    std::int32_t integer = 0;
    double real = 0;
    char16_t character = 0;
    QString text;

    static s_ExprValue FromInteger(std::int32_t v);
    static s_ExprValue FromReal(double v);
    static s_ExprValue FromCharacter(char16_t v);
    static s_ExprValue FromText(QString v);

    bool IsNumber() const { return type == Integer || type == Real; }
    double AsReal() const { return type == Real ? real : double(integer); }
    // "%d", "%g", "%c" or "%s".
    QString ToText() const;
};

namespace zq::exportexpr {

// printf's "%g" (six significant digits) in the "C" locale.
QString FormatReal(double value);
// The decimal conversion of a number literal (digits, a point, digits, an
// exponent): as strtod in the "C" locale, overflow gives infinity and
// underflow 0.
double ParseReal(QStringView literal);

} // namespace zq::exportexpr
