// Reading the refusals of the database's record rules from a server error.
#include "core/db/RecordRuleRefusal.h"

#include <QStringView>

namespace zq::db {

QString RaisedMessage(const QString& error, QLatin1String name)
{
    // The server's status items, one a line ("-ZQ_RECORD_RIGHTS" then
    // "-message") or joined with "; " by the ODBC driver: the item after
    // the exception's name is its message (ours hold no ";").
    const qsizetype at = error.indexOf(name);
    if (at < 0)
        return {};
    // The name as an item of its own (not inside another message).
    const QStringView before = QStringView(error).left(at);
    if (!(before.endsWith(u"; ") || before.endsWith(u"\n-") || before.endsWith(u"\n") || before == u"-"))
        return {};
    qsizetype begin = at + name.size();
    while (begin < error.size() && QStringView(u";\r\n- \t").contains(error[begin]))
        ++begin;
    qsizetype end = begin;
    while (end < error.size() && error[end] != u';' && error[end] != u'\n' && error[end] != u'\r')
        ++end;
    return error.mid(begin, end - begin).trimmed();
}

QString RecordRuleRefusal(const QString& error)
{
    for (const QLatin1String name : {QLatin1String("ZQ_RECORD_RIGHTS"), QLatin1String("ZQ_RECORD_CHANGED")})
        if (QString message = RaisedMessage(error, name); !message.isEmpty())
            return message;
    return {};
}

} // namespace zq::db
