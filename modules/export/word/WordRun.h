// The run the three word-processor exporters share: the template is copied
// into a private folder (mode 0700) and opened through the document layer (a
// .doc or .odt converted first), the exporter's fill fills it, the result is
// saved under a readable name in a folder of the temporary area that is kept
// (the process then hands it to the desktop and tells the user where it is).
// The private folder, with the copy and whatever the fill put there, is
// removed however the run ends; a failed run leaves no document behind.
#pragma once

#include "modules/export/word/WordFill.h"

#include "platform/docx/TemplateConverter.h"

#include <QString>

namespace zq::word {

struct WordRunRequest {
    QString templatePath;  // absolute
    QString tempArea;      // the temporary area (the option "temppath")
    WordFillInput fill;    // privateDir is set by the run
};

struct WordRunResult {
    bool ok = false;
    // Why the run stopped; empty when the user has already been told (the
    // copy or the fill showed its own message).
    QString message;
    QString document;  // the saved document
};

// The folder below the temporary area where filled documents are kept.
QString KeptFolder(const QString& tempArea);

// The kept document's name: the template's base name and the time of the
// run, made safe for a file name, with " (n)" added when the name is taken.
QString DocumentName(const QString& folder, const QString& templatePath);

WordRunResult RunWordExport(const WordRunRequest& request, const WordFill& fill,
                            const zq::docx::TemplateConverter& converter = zq::docx::TemplateConverter());

} // namespace zq::word
