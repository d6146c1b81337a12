// LIKE patterns of typed text with its wildcards at work.
#include "core/db/LikeWildcards.h"

#include "core/db/CoreBridge.h"

namespace zq::db {

QueryParam LikeContainsWildcards(const QString& text, LikeColumn column)
{
    const bool stored = column == LikeColumn::Stored;
    QByteArray pattern("%");
    QString literal;
    const auto flush = [&] {
        if (literal.isEmpty())
            return;
        pattern += LikeEscapedBytes(stored ? bridge::EncodeStored(literal) : bridge::ToAnsi(literal));
        literal.clear();
    };
    for (const QChar c : text) {
        if (c == u'%') {
            flush();
            pattern += '%';
        } else if (c == u'_') {
            flush();
            pattern += stored ? "__" : "_";
        } else {
            literal += c;
        }
    }
    flush();
    pattern += '%';
    // The ANSI table is total and reversible: binding the text gives back these bytes.
    return QueryParam::Text(bridge::FromAnsi(pattern.constData(), pattern.size()));
}

} // namespace zq::db
