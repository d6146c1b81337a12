// The merge data of an envelope export, built apart from writing it so the
// bytes can be looked at: the request of the data file's expressions, asked
// for the selected records, one merge line per answered record.
#pragma once

#include "modules/export/word/WordFill.h"
#include "modules/export/word/fill/MergeDataFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zq::word {

// None with the report in error on a bad expression, a directive, a failed
// exchange or a row that cannot be evaluated.
std::optional<QByteArray> BuildMergeData(const EnvelopeDataLines& lines, const WordFillInput& input, QString& error);

} // namespace zq::word
