// The example templates shipped in the program directory's templates/
// folder (written by templates/make_templates.py): one per export kind and
// record kind, named "<records>-<kind>.docx" (accounts, tasks, notes; list,
// detail, envelope), each envelope with its data file "<records>-envelope.txt".
#pragma once

#include "modules/export/word/WordProcessKind.h"

#include <QString>

namespace zq::word {

// The folder of the examples, relative to the program directory.
inline QString ExamplesFolder() { return QStringLiteral("templates"); }

// The example for the kind and the translator's records, relative to the
// program directory ("templates/accounts-list.docx"); empty when no example
// is made for that translator. `extension` ".txt" names an envelope's data file.
QString ExampleFile(const WordProcessKind& kind, const QString& translator,
                    const QString& extension = QStringLiteral(".docx"));

} // namespace zq::word
