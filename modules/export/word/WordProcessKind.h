// What tells the three word-processor export processes apart besides their
// fill: ID, name, option dialog, settings layout and the selection a run
// needs.
#pragma once

#include <QString>

namespace zq::word {

struct WordProcessKind {
    int id = 0;
    QString name;         // shown when a job is created
    int dialogID = 0;     // the option dialog
    QString caption;      // the option dialog's caption
    bool envelope = false;  // the settings hold a data file too
    int minSelection = 1;
    int maxSelection = 0;   // 0: no upper limit
    QString example;        // the kind's part of the example templates' names

    bool SelectionFits(int count) const
    {
        return count >= minSelection && (maxSelection == 0 || count <= maxSelection);
    }
};

// The title of the module and the first part of every name, naming the
// document format the exporters write.
inline QString WriterTitle() { return QStringLiteral("Word processor (.docx)"); }

inline WordProcessKind ListKind()
{
    return {34501, WriterTitle() + QStringLiteral(" - export list"), 10006,
            WriterTitle() + QStringLiteral(" - export list"), false, 1, 0, QStringLiteral("list")};
}
inline WordProcessKind DetailKind()
{
    return {34502, WriterTitle() + QStringLiteral(" - export detail"), 10007,
            WriterTitle() + QStringLiteral(" - export one record"), false, 1, 1, QStringLiteral("detail")};
}
inline WordProcessKind EnvelopeKind()
{
    return {34503, WriterTitle() + QStringLiteral(" - export envelope"), 10008,
            WriterTitle() + QStringLiteral(" - export envelopes"), true, 1, 0, QStringLiteral("envelope")};
}

} // namespace zq::word
