// A database that is no whole zqDesk database, refused as the program connects.
#include "facade/WholeDatabase.h"

#include "core/CZQException.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "platform/fbcreate/WholeDatabase.h"

#include <vector>

namespace zq::facade {

namespace {

// The server's error codes the driver lists after a message: "(GDS 335544325, 335544509)".
std::vector<long> ServerCodes(const QString& error)
{
    std::vector<long> codes;
    const QLatin1String opening("(GDS ");
    // The search runs from the end because the driver puts its codes after the message, so the
    // same characters earlier in the text are not taken for the list. Without an opening or a
    // closing bracket the result is empty.
    const qsizetype begin = error.lastIndexOf(opening);
    const qsizetype end = begin < 0 ? -1 : error.indexOf(u')', begin);
    if (end < 0)
        return codes;
    // With the opening at 10 and the bracket at 35, the list is the 20 characters from 15 on:
    // "335544325, 335544509".
    const QString list = error.mid(begin + opening.size(), end - begin - opening.size());
    for (const QString& item : list.split(u',')) {
        bool number = false;
        const long code = item.trimmed().toLong(&number);
        // An item that is no number is skipped and the rest still count.
        if (number)
            codes.push_back(code);
    }
    return codes;
}

} // namespace

QString NoWholeDatabaseText(const QString& database, const QString& profileFile)
{
    // Both values go into one arg call, so a "%2" inside the database's path stays as it is.
    return QStringLiteral("The database %1: the program does not open it. Start again with a new one: remove it, and "
                          "for the database of the first run its profile file %2 too, then run scripts/run.sh again; "
                          "otherwise make it anew with zqCreateDb.")
        .arg(QString::fromStdString(zq::fb::noWholeDatabase(database.toStdString())), profileFile);
}

bool ConnectMetNoWholeDatabase(const CDBException& e)
{
    // The message goes along with the codes, which may be none.
    return zq::fb::attachMetNoWholeDatabase(ServerCodes(e.m_strError), e.m_strError.toStdString());
}

void RefuseUnlessWhole(CExtDatabase& db, const QString& database, const QString& profileFile)
{
    if (db.GetDbType() != CExtDatabase::Firebird)
        return;
    // Any answer but Whole refuses the database.
    if (db.SQL(QString::fromStdString(zq::fb::wholenessQuery()), true) != static_cast<int>(zq::fb::Wholeness::Whole))
        throw CZQException(NoWholeDatabaseText(database, profileFile));
}

} // namespace zq::facade
