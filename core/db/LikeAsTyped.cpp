// LIKE patterns whose typed wildcards work (see LikeAsTyped.h).
#include "core/db/LikeAsTyped.h"

#include "core/db/CoreBridge.h"

namespace zq::db {

std::optional<QueryParam> LikeContainsAsTyped(const QString& text, LikeColumn column)
{
    const bool stored = column == LikeColumn::Stored;
    if (!stored && bridge::FirstNonAnsi(text) >= 0)
        return std::nullopt;
    QByteArray pattern("%");
    for (const QChar c : text) {
        if (c == u'%') {
            pattern.append('%');
        } else if (c == u'_') {
            pattern.append(stored ? "__" : "_");
        } else {
            const QString one(c);
            pattern.append(LikeEscapedBytes(stored ? bridge::EncodeStored(one) : bridge::ToAnsi(one)));
        }
    }
    pattern.append('%');
    // The ANSI table is total and reversible: binding the text gives back these bytes.
    return QueryParam::Text(bridge::FromAnsi(pattern.constData(), pattern.size()));
}

} // namespace zq::db
