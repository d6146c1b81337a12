// The merge data of an envelope export, one line per answered record.
#include "modules/export/word/fill/EnvelopeMerge.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/word/fill/FillReport.h"

namespace zq::word {

std::optional<QByteArray> BuildMergeData(const EnvelopeDataLines& lines, const WordFillInput& input, QString& error)
{
    CExportRequest request(input.services);
    request.SetTranslator(input.translator);
    request.SetIDs(input.rIDs);

    // Each expression ends at the first ";" outside a literal.
    QString rest = lines.expressions;
    int slotCount = 0;
    while (!rest.isEmpty()) {
        bool directive = false;
        qsizetype consumed = 0;
        if (!request.AddExpression(slotCount, rest, error, directive, &consumed)) {
            if (directive)
                error = DirectiveNotAllowed(request.GetExpressionText(slotCount));
            return std::nullopt;
        }
        if (consumed <= 0) {
            error = FillReport(rest, QStringLiteral("Expected identifier or literal."));
            return std::nullopt;
        }
        // In place: the front of a string no one else holds is dropped without
        // copying the rest, so a line of many expressions costs its length.
        rest.remove(0, consumed);
        ++slotCount;
    }
    if (!request.Execute(error, false))
        return std::nullopt;

    MergeDataWriter writer(lines.header);
    for (int k = 0; k < request.GetRowCount(); ++k) {
        if (!request.EvaluateRow(k, error))
            return std::nullopt;
        QStringList values;
        values.reserve(slotCount);
        for (int s = 0; s < slotCount; ++s)
            values.push_back(request.GetExpressionText(s));
        writer.AddRecord(values);
    }
    return writer.Bytes();
}

} // namespace zq::word
