// The finders over NOTE, ACCOUNT and JFILE3, with bound values.
#include "modules/mail/MailFinders.h"

#include "modules/mail/MailModule.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabFile3.h"
#include "moduletables/CDAOTabNote.h"

#include "facade/CDynDatabase.h"

#include "ui/WindowHelpers.h"

#include "catalogue/RowReader.h"

#include "core/AnsiCodePage.h"
#include "core/AppMessageBox.h"
#include "core/CException.h"
#include "core/db/CRecordsetU.h"
#include "core/db/QueryParam.h"

#include <QHash>

#include <algorithm>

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
        ModuleLog().LogSource(QString::fromLatin1(operation), LogLevel::Error, u"%s", e.GetMessage());
        return false;
    }
}

// The option's columns, each name checked against the table's columns (a
// wrong one is logged and left out) and quoted. Checked once per value of the
// option: the check costs a catalogue query a column.
QStringList MailColumns(CDynDatabase& facade, const QString& table, const QString& option)
{
    MailState& s = State();
    if (!s.mailColumnsOption.isNull() && s.mailColumnsOption == option)
        return s.mailColumns;
    QStringList columns;
    for (const QString& name : EmailColumnNames(option)) {
        // Logs a name that is not a column of ACCOUNT and answers empty.
        const QString quoted = facade.CheckedColumnName(table, name, u"ResolveAddress");
        if (!quoted.isEmpty())
            columns.append(quoted);
    }
    s.mailColumnsOption = option.isNull() ? QStringLiteral("") : option;
    s.mailColumns = columns;
    return columns;
}

// Letter case aside, as UPPER compares, and without the trailing blanks a
// comparison of texts ignores.
QString AddressKey(const QString& text)
{
    QString key = text.toUpper();
    while (key.endsWith(u' '))
        key.chop(1);
    return key;
}

// Whether an address can be in a mail column at all: the column's code page
// holds all of it, and it is no longer than an address may be (longer values
// would fail the statement of every address bound with them).
bool Searchable(const QString& address)
{
    return !address.isEmpty() && address.size() <= MaxAddressLength && FirstNonAnsi(address) < 0;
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
    QStringList columns;
    try {
        facade->m_tabAOption.GetValue(option, facade->m_database, QStringLiteral("EMAIL_COLUMNS"), true);
        columns = MailColumns(*facade, table, option);
    } catch (const CException& e) {
        ModuleLog().LogSource(QStringLiteral("ResolveAddress"), LogLevel::Error, u"%s", e.GetMessage());
        return {};
    }
    if (columns.isEmpty())
        return {};
    QStringList terms;
    for (const QString& column : columns)
        terms.append(QStringLiteral("UPPER(%1) = ?").arg(column));
    AddressLookup lookup;
    lookup.sql = QStringLiteral("SELECT ID, REG_ID FROM %1 WHERE %2 ORDER BY ID").arg(table, terms.join(QStringLiteral(" OR ")));
    lookup.terms = std::size_t(columns.size());
    lookup.table = table;
    lookup.columns = columns;
    return lookup;
}

bool ResolveAddress(const AddressLookup& lookup, const QString& address, s_IDPair* out)
{
    if (lookup.terms == 0)
        return false;
    const QueryParams params(lookup.terms, QueryParam::Text(address.toUpper()));
    return FirstPair("ResolveAddress", lookup.sql, params, out);
}

std::size_t AddressBatchSize(const AddressLookup& lookup)
{
    return std::max<std::size_t>(1, AddressBatchValues / std::max<std::size_t>(1, lookup.terms));
}

bool ResolveAddresses(const AddressLookup& lookup, std::span<const QString> addresses, std::vector<s_FoundAccount>& found)
{
    found.assign(addresses.size(), s_FoundAccount {});
    CDynDatabase* facade = State().facade;
    CDAOTabAccount* accounts = State().accounts;
    if (lookup.terms == 0 || !facade || !accounts)
        return false;
    // Each distinct searchable address once, bound; where it stands.
    QHash<QString, std::vector<std::size_t>> wanted;
    QueryParams values;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (!Searchable(addresses[i]))
            continue;
        std::vector<std::size_t>& places = wanted[AddressKey(addresses[i])];
        if (places.empty())
            values.push_back(QueryParam::Text(addresses[i].toUpper()));
        places.push_back(i);
    }
    if (values.empty())
        return true;
    QStringList marks;
    for (std::size_t i = 0; i < values.size(); ++i)
        marks.append(QStringLiteral("?"));
    const QString list = marks.join(u',');
    QStringList selected, terms;
    for (const QString& column : lookup.columns) {
        selected.append(QStringLiteral("UPPER(%1)").arg(column));
        terms.append(QStringLiteral("UPPER(%1) IN (%2)").arg(column, list));
    }
    // The account's row as the table reads it (for its display text, which
    // would otherwise cost a statement per account found), then the columns.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY ID")
                            .arg(accounts->GetColumns(), selected.join(QStringLiteral(", ")), lookup.table, terms.join(QStringLiteral(" OR ")));
    QueryParams params;
    params.reserve(values.size() * lookup.columns.size());
    for (qsizetype c = 0; c < lookup.columns.size(); ++c)
        params.insert(params.end(), values.begin(), values.end());

    CExtWaitCursor wait;
    try {
        CRecordsetU rs(&facade->m_database);
        rs.SetRowsetSize(100);
        rs.SetQueryParams(params);
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            int column = 0;
            s_Account row;
            accounts->DB2Row(row, rs, column);
            const s_FoundAccount account {row.ID, row.REG_ID, row.DisplayText()};
            for (qsizetype c = 0; c < lookup.columns.size(); ++c) {
                const auto at = wanted.constFind(AddressKey(zq::catalogue::ReadText(rs, column)));
                if (at == wanted.constEnd())
                    continue;
                // Rows come by ID: the first account found for an address stays.
                for (const std::size_t i : *at) {
                    if (found[i].id == 0)
                        found[i] = account;
                }
            }
        }
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("ResolveAddresses"), LogLevel::Error, u"%s", e.m_strError);
        return false;
    }
    return true;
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
