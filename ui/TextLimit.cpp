// Keeping an edit within the limit of its field, and the message about it.
#include "ui/TextLimit.h"

#include "core/AppMessageBox.h"

#include <algorithm>

namespace zq::ui {

QString FittingPart(const QString& insertion, qsizetype length, qsizetype replaced, int limit)
{
    // The floor of 0 covers a text already over the limit. With limit 10, length 8 and 3
    // characters replaced, 5 characters stay and 5 more may come in.
    qsizetype room = std::max<qsizetype>(0, limit - (length - replaced));
    if (room >= insertion.size())
        return insertion;
    // A cut between the two units of a surrogate pair would leave half a character, so the pair
    // goes as a whole.
    if (room > 0 && insertion[room - 1].isHighSurrogate())
        --room;
    return insertion.left(room);
}

FittedEdit FitEdit(const QString& before, const QString& after, int limit)
{
    // The edit replaced the middle of `before` by the middle of `after`.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    // The suffix may not reach into the prefix, or repeated characters would count twice: "aa"
    // changed to "aaa" gives prefix 2, suffix 0 and one inserted "a".
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    // What neither end covers in `before` was replaced, so its length counts as free room.
    const QString taken = FittingPart(inserted, before.size(), before.size() - prefix - suffix, limit);

    FittedEdit edit;
    edit.inserted = int(inserted.size());
    edit.cut = int(inserted.size() - taken.size());
    edit.text = edit.cut == 0 ? after : before.left(prefix) + taken + before.right(suffix);
    edit.cursor = int(prefix + taken.size());
    return edit;
}

void TellTextCut(int limit, int cut)
{
    AppMessageBox(QStringLiteral("The text is too long for this field: it holds at most %1 characters. "
                                 "The last %2 characters were not inserted.")
                      .arg(limit)
                      .arg(cut),
                  MB_OK | MB_ICONEXCLAMATION);
}

} // namespace zq::ui
