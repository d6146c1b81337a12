// The fill steps of the three word-processor exporters: each fills the copy of
// the template with the values the export workers answer for the selected
// records (see WordFill.h for what the run does around them).
#pragma once

#include "modules/export/word/WordFill.h"

namespace zq::word {

// One table row per selected record, for every table that holds a bookmark.
WordFill MakeListFill();
// Every bookmark's expression replaced by its value for the one selected
// record; TABLE1 / TABLE2 bookmarks fill their table with a list.
WordFill MakeDetailFill();
// A form letter merged with one line of values per selected record, the
// expressions coming from the data file of the job's settings.
WordFill MakeEnvelopeFill();

} // namespace zq::word
