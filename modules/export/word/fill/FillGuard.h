// A fill step never lets a failure of the document layer escape: the user
// sees its message and the run stops with nothing opened.
#pragma once

#include <functional>

namespace zq::word {

bool GuardedFill(const std::function<bool()>& fill);

} // namespace zq::word
