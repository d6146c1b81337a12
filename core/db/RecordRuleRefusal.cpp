// Reading the refusals of the database's record rules from a server error.
#include "core/db/RecordRuleRefusal.h"

#include "core/db/HeldUpWrite.h"

#include <QStringView>

namespace zq::db {

namespace {

// Where the exception `name` stands as a status item of its own in the
// server's error (not inside another message); -1 when it does not.
qsizetype ItemAt(const QString& error, QLatin1String name)
{
    for (qsizetype at = error.indexOf(name); at >= 0; at = error.indexOf(name, at + 1)) {
        const QStringView before = QStringView(error).left(at);
        if (before.endsWith(u"; ") || before.endsWith(u"\n-") || before.endsWith(u"\n") || before == u"-")
            return at;
    }
    return -1;
}

// The number of the key's "Problematic key value is ("ID" = 98201)"; "?"
// where the error gives none.
QString KeyNumber(const QString& error)
{
    const qsizetype equals = error.indexOf(u'=', error.indexOf(QLatin1String("Problematic key value")));
    qsizetype end = equals < 0 ? -1 : equals + 1;
    while (end >= 0 && end < error.size() && error[end] == u' ')
        ++end;
    const qsizetype begin = end;
    while (end >= 0 && end < error.size() && error[end].isDigit())
        ++end;
    return begin >= 0 && end > begin ? error.mid(begin, end - begin) : QStringLiteral("?");
}

// A deletion that met a row naming what it deletes (the key's references
// are present), or the other way round.
bool ReferencesPresent(const QString& error)
{
    return error.contains(QLatin1String("references are present"));
}

} // namespace

QString RaisedMessage(const QString& error, QLatin1String name)
{
    // The server's status items, one a line ("-ZQ_RECORD_RIGHTS" then
    // "-message") or joined with "; " by the ODBC driver: the item after
    // the exception's name is its message (ours hold no ";").
    const qsizetype at = ItemAt(error, name);
    if (at < 0)
        return {};
    qsizetype begin = at + name.size();
    while (begin < error.size() && QStringView(u";\r\n- \t").contains(error[begin]))
        ++begin;
    qsizetype end = begin;
    while (end < error.size() && error[end] != u';' && error[end] != u'\n' && error[end] != u'\r')
        ++end;
    return error.mid(begin, end - begin).trimmed();
}

bool RecordKeyTaken(const QString& error)
{
    return ItemAt(error, QLatin1String("ZQ_RECORD_TAKEN")) >= 0;
}

QString RecordRuleRefusal(const QString& error, const RecordNamer& name)
{
    for (const QLatin1String name : {QLatin1String("ZQ_RECORD_RIGHTS"), QLatin1String("ZQ_RECORD_CHANGED"),
                                     QLatin1String("ZQ_RECORD_TAKEN")})
        if (QString message = RaisedMessage(error, name); !message.isEmpty())
            return message;
    if (QString link = LinkTargetRefusal(error, name); !link.isEmpty())
        return link;
    return OccurrenceTaskRefusal(error, name);
}

QString LinkTargetRefusal(const QString& error, const RecordNamer& name)
{
    if (!error.contains(QLatin1String("\"ZQ_LINK_TARGET\"")))
        return {};
    const QString number = KeyNumber(error);
    const NamedRecord named = name ? name(number, NumberOf::Record) : NamedRecord {};
    const QString record = named.text.isEmpty() ? number : named.text;
    if (ReferencesPresent(error))
        return QStringLiteral("A colleague's unfinished link names the record %1: it is not deleted. Try again in a "
                              "moment.").arg(record);
    if (named.there)
        return QStringLiteral("The linked record %1 is in use by another connection's unfinished work. Try again in a "
                              "moment.").arg(record);
    return QStringLiteral("The linked record %1 does not exist.").arg(record);
}

QString OccurrenceTaskRefusal(const QString& error, const RecordNamer& name)
{
    if (!error.contains(QLatin1String("\"ZQ_OCCURRENCE_TASK\"")))
        return {};
    // The number is the task's row of TASK.
    const QString row = KeyNumber(error);
    const NamedRecord task = name ? name(row, NumberOf::TaskRow) : NamedRecord {};
    if (ReferencesPresent(error))
        return QStringLiteral("A colleague's unfinished tie of an occurrence names the task%1: it is not deleted. Try "
                              "again in a moment.")
            .arg(task.text.isEmpty() ? QString() : QStringLiteral(" ") + task.text);
    if (task.there)
        return HeldUpWriteText(task.text);
    return QStringLiteral("The row %1 of TASK this occurrence names as its task does not exist.").arg(row);
}

} // namespace zq::db
