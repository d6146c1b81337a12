// The nine built-in names of the expression language, found without regard
// to case: the directives TABLE1 and TABLE2 and the functions + - * / REMOVE
// TRIML TRIMR. A function given the wrong number or types of arguments fails
// with code 6 and its own message. Functions may take their arguments apart
// (a text is moved into the result, not copied).
#pragma once

#include "modules/export/ExprValue.h"

#include <QString>
#include <QStringView>

#include <span>

struct s_ExprBuiltin {
    using Function = s_ExprValue (*)(const s_ExprBuiltin& self, std::span<s_ExprValue> args);

    const char16_t* name;
    Function function;      // null for a directive
    int tableRowOffset;     // directives: 1 or 2
    const char16_t* message;

    bool IsDirective() const { return function == nullptr; }
    [[noreturn]] void Fail() const;
};

namespace zq::exportexpr {

const s_ExprBuiltin* FindBuiltin(QStringView name);

} // namespace zq::exportexpr
