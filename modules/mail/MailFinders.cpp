// The finders over NOTE, ACCOUNT and JFILE3, with bound values.
#include "modules/mail/MailFinders.h"

#include "modules/mail/MailModule.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabFile3.h"
#include "moduletables/CDAOTabNote.h"

#include "facade/CDynDatabase.h"

#include "ui/WindowHelpers.h"

#include "core/AppMessageBox.h"
#include "core/CException.h"
#include "core/db/QueryParam.h"

namespace zq::mail {
namespace {

using zq::db::QueryParam;
using zq::db::QueryParams;

// The first row's ID and REG_ID into out; FALSE on a database error (or a
// value the column cannot hold, which core/db refuses before the statement).
bool FirstPair(const char* operation, const QString& sql, const QueryParams& params, s_IDPair* out)
{
    CDynDatabase* facade = State().facade;
    if (!facade || !out)
        return false;
    CExtWaitCursor wait;
    try {
        std::int64_t first = out->first;
        std::int64_t second = out->second;
        if (!facade->m_database.SQL(sql, &first, &second, false, params))
            return false;
        out->first = first;
        out->second = second;
        return true;
    } catch (const CException& e) {
        ModuleLog().LogSource(QString::fromLatin1(operation), 2, u"%s", e.GetMessage());
        return false;
    }
}

// The option's columns as conditions "UPPER("name") = ?", each name checked
// against the table's columns (a wrong one is logged and left out). Checked
// once per value of the option: the check costs a catalogue query a column.
QStringList MailColumnTerms(CDynDatabase& facade, const QString& table, const QString& option)
{
    MailState& s = State();
    if (!s.mailColumnsOption.isNull() && s.mailColumnsOption == option)
        return s.mailColumnTerms;
    QStringList terms;
    for (const QString& name : EmailColumnNames(option)) {
        // Logs a name that is not a column of ACCOUNT and answers empty.
        const QString quoted = facade.CheckedColumnName(table, name, u"ResolveAddress");
        if (!quoted.isEmpty())
            terms.append(QStringLiteral("UPPER(%1) = ?").arg(quoted));
    }
    s.mailColumnsOption = option.isNull() ? QStringLiteral("") : option;
    s.mailColumnTerms = terms;
    return terms;
}

} // namespace

QStringList EmailColumnNames(const QString& option)
{
    QStringList names;
    for (const QString& part : option.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool FindOldMessage(const QString& entryID, s_IDPair* out)
{
    if (!State().notes)
        return false;
    const QString sql = QStringLiteral("SELECT ID, REG_ID FROM %1 WHERE PR_ENTRYID = ?").arg(State().notes->GetTableName());
    return FirstPair("FindOldMessage", sql, {QueryParam::Text(entryID)}, out);
}

AddressLookup MailAddressLookup()
{
    CDynDatabase* facade = State().facade;
    if (!facade || !State().accounts)
        return {};
    const QString table = State().accounts->GetTableName();
    QString option;
    QStringList terms;
    try {
        facade->m_tabAOption.GetValue(option, facade->m_database, QStringLiteral("EMAIL_COLUMNS"), true);
        terms = MailColumnTerms(*facade, table, option);
    } catch (const CException& e) {
        ModuleLog().LogSource(QStringLiteral("ResolveAddress"), 2, u"%s", e.GetMessage());
        return {};
    }
    if (terms.isEmpty())
        return {};
    return {QStringLiteral("SELECT ID, REG_ID FROM %1 WHERE %2").arg(table, terms.join(QStringLiteral(" OR "))),
            std::size_t(terms.size())};
}

bool ResolveAddress(const AddressLookup& lookup, const QString& address, s_IDPair* out)
{
    if (lookup.terms == 0)
        return false;
    const QueryParams params(lookup.terms, QueryParam::Text(address.toUpper()));
    return FirstPair("ResolveAddress", lookup.sql, params, out);
}

bool ResolveAddress(const QString& address, s_IDPair* out)
{
    if (!State().facade || !State().accounts)
        return false;
    const AddressLookup lookup = MailAddressLookup();
    if (lookup.terms == 0) {
        AppMessageBox(QStringLiteral("No mail columns set. Check '%1' in the options table").arg(QStringLiteral("EMAIL_COLUMNS")),
                      MB_OK);
        return false;
    }
    return ResolveAddress(lookup, address, out);
}

bool ResolveAttachment(std::uint32_t crc, std::int64_t size, s_IDPair* out)
{
    if (!State().files)
        return false;
    const QString sql = QStringLiteral("SELECT ID, REG_ID FROM %1 WHERE CRC = ? AND \"SIZE\" = ?").arg(State().files->GetTableName());
    return FirstPair("ResolveAttachment", sql, {QueryParam::Text(QString::number(crc)), QueryParam::Int64(size)}, out);
}

} // namespace zq::mail
