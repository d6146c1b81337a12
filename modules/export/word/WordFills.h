// The fill of each export process. Until the fills are part of this build,
// each one tells the user that its export is not available and stops the run.
#pragma once

#include "modules/export/word/WordFill.h"

namespace zq::word {

WordFill MakeListFill();
WordFill MakeDetailFill();
WordFill MakeEnvelopeFill();

} // namespace zq::word
