// Whether a label shows its whole text: laid out as the label draws it, in
// its room (its contents less its margin), wrapped where the label wraps,
// every line lies within that room. Header-only.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>

namespace zq::test {

// Empty when the label's text lies within its room; else what the text
// needs against what it is given ("512 x 180 px needed, 320 x 64 px given").
inline QString LabelTextCut(const QLabel& label)
{
    const int margin = label.margin();
    const QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    int flags = int(label.alignment());
    if (label.wordWrap())
        flags |= Qt::TextWordWrap;
    const QRect needed = label.fontMetrics().boundingRect(room, flags, label.text());
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return {};
    return QStringLiteral("%1 x %2 px needed, %3 x %4 px given")
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

} // namespace zq::test
