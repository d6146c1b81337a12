// LIKE patterns of typed text.
#include "core/db/LikePattern.h"

#include "core/db/CoreBridge.h"

namespace zq::db {

QByteArray LikeEscapedBytes(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        if (b == '%' || b == '_' || b == '\\')
            out.append('\\');
        out.append(b);
    }
    return out;
}

QueryParam LikeContains(const QString& text, LikeColumn column)
{
    const QByteArray bytes = column == LikeColumn::Stored ? bridge::EncodeStored(text) : bridge::ToAnsi(text);
    const QByteArray pattern = '%' + LikeEscapedBytes(bytes) + '%';
    // The ANSI table is total and reversible: binding the text gives back these bytes.
    return QueryParam::Text(bridge::FromAnsi(pattern.constData(), pattern.size()));
}

QueryParam StringLikePattern(const QString& text) { return LikeContains(text, LikeColumn::Stored); }

} // namespace zq::db
