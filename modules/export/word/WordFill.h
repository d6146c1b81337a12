// The one step in which the three word-processor exporters differ: filling the
// copy of the template. The run (copying the template, opening the copy through
// the document layer, saving it under a readable name, handing it to the
// desktop, removing intermediate files) is the same for all of them and calls
// the fill in between.
#pragma once

#include "platform/docx/DocxDocument.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct s_DynServices;

namespace zq::word {

struct WordFillInput
{
    const s_DynServices* services = nullptr; // the host; exports go through slot 83
    QString translator;                      // the translator named in the job's settings
    std::vector<std::int64_t> rIDs;          // the records selected in the view, in view order
    QString dataFilePath;                    // envelope only: the data file, already absolute
    QString privateDir;                      // the run's own folder (mode 0700), removed after the run
};

// Fills `document` in place (the envelope exporter replaces it with the merged
// document). Returns false when the run must stop: the fill has then already
// shown its report to the user, and the run opens nothing.
using WordFill = std::function<bool(zq::docx::DocxDocument& document, const WordFillInput& input)>;

} // namespace zq::word
