// Cell values of the driver's own result tables (catalog functions): a number
// or a text, NULL when the optional source is empty.
#pragma once

#include "platform/odbc/ResultTable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zq::odbc {

inline ResultValue num(std::int64_t v) { return ResultValue(v); }
inline ResultValue num(const std::optional<std::int64_t>& v) { return v ? ResultValue(*v) : ResultValue(); }
inline ResultValue text(const std::string& v) { return ResultValue(v); }
inline ResultValue text(const std::optional<std::string>& v) { return v ? ResultValue(*v) : ResultValue(); }
inline ResultValue text(const char* s) { return s ? ResultValue(std::string(s)) : ResultValue(); }

} // namespace zq::odbc
