// TextLimit: what the limited edits (CLimitedLineEdit, CLimitedTextEdit) do
// when an edit would make their text longer than the column holds: the
// inserted text is cut at the limit, and a paste or drop that lost
// characters says so. A single typed key beyond the limit is just not taken.
#pragma once

#include <QString>

namespace zq::ui {

// What fits of `insertion` into a text of `length` characters when
// `replaced` of them give way to it: its start, at most up to the limit,
// never ending inside a character made of two UTF-16 units.
QString FittingPart(const QString& insertion, qsizetype length, qsizetype replaced, int limit);

// An edit of a text, kept within the limit.
struct FittedEdit {
    QString text;     // the text after the edit
    int cursor = 0;   // just after what was kept of the insertion
    int inserted = 0; // characters the edit inserted
    int cut = 0;      // of those, the ones left out
};

// The edit that turned `before` into `after`, with its insertion cut to what
// fits (FittingPart). A text that was longer already keeps its length.
FittedEdit FitEdit(const QString& before, const QString& after, int limit);

// Whether an insertion that lost characters is told: a paste or a drop is,
// a key typed beyond the limit is not.
inline bool TellsCut(int inserted, int cut) { return cut > 0 && inserted > 1; }

// Tells the user that `cut` characters of a paste or drop were left out
// because the field holds at most `limit`.
void TellTextCut(int limit, int cut);

} // namespace zq::ui
