// The records a deletion leaves alone: the users' accounts and users.
#include "host/recordops/KeptRecords.h"

#include "host/recordops/RecordBatch.h"

#include "facade/CDynDatabase.h"

#include "core/AppMessageBox.h"
#include "core/ExtArrays.h"
#include "core/db/CDBException.h"
#include "core/db/QueryParam.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace zq::host::recordops {

namespace {

// Bits of a user row read by UsersThatMatter.
constexpr std::int64_t KeptUser = 1;       // the logged user's own or DBADMIN's
constexpr std::int64_t Administrator = 2;  // a login the database takes for its administrator

// What ReadKept hands to the deletion check: the accounts as plain IDs, and the users with the
// bits above, where 3 means both kept and administrator.
struct Kept {
    std::vector<std::int64_t> accounts;  // RIDs of the accounts users are named by
    CIDPairArray users;                  // RID of a user, its bits
};

// What ZQ_WHO takes for the administrator, as a condition on U.NAME.
const QString AdministratorName = QStringLiteral(
    "UPPER(U.NAME) IN (UPPER(?), 'SYSDBA', (SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS "
    "WHERE RDB$RELATION_NAME = 'REGISTRATION'))");

// Reads both lists or neither. An error in either query gives no value, so the caller can tell a
// failed read from an empty list and does not delete on half the facts.
std::optional<Kept> ReadKept(CDynDatabase& db)
{
    Kept kept;
    CExtIDArray accounts;
    try {
        const QString admin = db.GetDBAdmin();
        // Takes the current user by ID and the administrator by name, ignoring case; the join
        // leaves out users whose account has no registration.
        db.m_database.SQL(accounts,
                          QStringLiteral("SELECT R.ID FROM AUSER U JOIN REGISTRATION R ON R.REG_ID = U.ACCOUNT_RID "
                                         "WHERE U.ID = ? OR UPPER(U.NAME) = UPPER(?)"),
                          true, {zq::db::QueryParam::Int64(db.m_currentUserID), zq::db::QueryParam::Text(admin)});
        // The parameters follow the question marks in the text: user ID and administrator name for
        // the first bit, then the name once more for the one inside AdministratorName. The order
        // by user ID decides which user LastAdministrator picks.
        db.m_database.SQL(kept.users,
                          QStringLiteral("SELECT U.REG_ID, IIF(U.ID = ? OR UPPER(U.NAME) = UPPER(?), %1, 0) + "
                                         "IIF(%2, %3, 0) FROM AUSER U WHERE U.REG_ID IS NOT NULL ORDER BY U.ID")
                              .arg(KeptUser)
                              .arg(AdministratorName)
                              .arg(Administrator),
                          true,
                          {zq::db::QueryParam::Int64(db.m_currentUserID), zq::db::QueryParam::Text(admin),
                           zq::db::QueryParam::Text(admin)});
    } catch (const CDBException&) {
        return std::nullopt;  // logged by the query
    }
    kept.accounts.assign(accounts.begin(), accounts.end());
    return kept;
}

QString UserName(CDynDatabase& db, std::int64_t rID)
{
    const QString name = db.m_database.SQL2String(QStringLiteral("SELECT NAME FROM AUSER WHERE REG_ID = ?"), false,
                                                  {zq::db::QueryParam::Int64(rID)});
    // A user without a readable name is shown by the record's title instead.
    return name.isEmpty() ? RecordTitle(db, rID) : QStringLiteral("'%1'").arg(name.trimmed());
}

bool Selected(const std::vector<std::int64_t>& records, std::int64_t rID)
{
    return std::find(records.begin(), records.end(), rID) != records.end();
}

// The administrator users that stay when `records` go, with the kept users
// counted as staying; one selected administrator is kept when none would.
std::int64_t LastAdministrator(const CIDPairArray& users, const std::vector<std::int64_t>& records)
{
    // With administrators 10 and 20, neither a kept user, selecting both returns 10, the first in
    // the list, while selecting just 20 returns 0 because 10 stays.
    std::int64_t firstSelected = 0;
    for (const s_IDPair& user : users) {
        if (!(user.second & Administrator))
            continue;
        // One administrator who stays is enough, so the search ends here.
        if ((user.second & KeptUser) || !Selected(records, user.first))
            return 0;
        if (firstSelected == 0)
            firstSelected = user.first;
    }
    return firstSelected;
}

} // namespace

// Removes the kept records from the caller's list in place and leaves the rest in their order.
// When the read fails the list is untouched and false stops the deletion.
bool LeaveOutKeptRecords(CDynDatabase& db, std::vector<std::int64_t>& records)
{
    const std::optional<Kept> kept = ReadKept(db);
    if (!kept) {
        AppMessageBox(QStringLiteral("The records cannot be deleted now: the users and their accounts could not be "
                                     "read."),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    QStringList accounts;
    QStringList users;
    QStringList last;
    // Worked out from the full selection, before records are taken out of it.
    const std::int64_t lastAdministrator = LastAdministrator(kept->users, records);
    // Besides deciding, this notes the record's name under the first reason that fits, so a record
    // is reported under one heading: account, then user, then last administrator.
    const auto isKept = [&](std::int64_t rID) {
        if (std::find(kept->accounts.begin(), kept->accounts.end(), rID) != kept->accounts.end()) {
            accounts.append(RecordTitle(db, rID));
            return true;
        }
        for (const s_IDPair& user : kept->users)
            if (user.first == rID && (user.second & KeptUser)) {
                users.append(UserName(db, rID));
                return true;
            }
        if (rID != lastAdministrator)
            return false;
        last.append(UserName(db, rID));
        return true;
    };
    // The predicate captures by reference, so the names it collects reach the lists above even if
    // the algorithm copies it.
    records.erase(std::remove_if(records.begin(), records.end(), isKept), records.end());

    QStringList lines;
    if (!accounts.isEmpty())
        lines.append(QStringLiteral("The logged user's own account and the administrator's account cannot be deleted: "
                                    "%1.")
                         .arg(accounts.join(QStringLiteral(", "))));
    if (!users.isEmpty())
        lines.append(QStringLiteral("The logged user's own user and the administrator's user cannot be deleted: %1.")
                         .arg(users.join(QStringLiteral(", "))));
    if (!last.isEmpty())
        lines.append(QStringLiteral("The last user who is an administrator cannot be deleted: %1.").arg(last.first()));
    // The reasons go into one message, which is only a notice: the remaining records are still to
    // be deleted.
    if (!lines.isEmpty())
        AppMessageBox(lines.join(QLatin1Char('\n')), MB_OK | MB_ICONEXCLAMATION);
    // Also false when the list was empty from the start.
    return !records.empty();
}

} // namespace zq::host::recordops
