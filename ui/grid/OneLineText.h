// The one line a text cell holds and a grid row shows: line breaks and tabs
// at the end go, the others become one blank each (a CR LF pair one blank).
// The cell editor stores a pasted text this way; the grid shows a stored
// text with line breaks (a mail note's) this way, keeping what is stored.
#pragma once

#include <QString>

#include <algorithm>
#include <utility>

namespace zq::grid {

inline QString OneLineText(QString text)
{
    const auto breaks = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    // Most texts have none: they are given back without a copy (rows paint often).
    if (std::none_of(std::as_const(text).begin(), std::as_const(text).end(), breaks))
        return text;
    while (!text.isEmpty() && breaks(text.back()))
        text.chop(1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : text)
        if (breaks(c))
            c = u' ';
    return text;
}

} // namespace zq::grid
