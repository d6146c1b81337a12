// What the database already knows about a message: the note that holds it
// (by its entry ID), the account whose mail columns hold an address, the
// stored document with the same content as an attachment. Every value from
// the message is bound, never written into a statement; the mail columns
// named by the option EMAIL_COLUMNS are checked against ACCOUNT's columns
// and quoted, and a wrong name is reported and skipped.
//
// Each answers TRUE when its statement ran (out holds the first row's ID and
// REG_ID, or stays as the caller set it when there was none) and FALSE on a
// database error, which the database layer logs.
#pragma once

#include "core/ExtArrays.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zq::mail {

bool FindOldMessage(const QString& entryID, s_IDPair* out);
// Shows "No mail columns set. Check 'EMAIL_COLUMNS' in the options table"
// and answers FALSE when no usable column is named.
bool ResolveAddress(const QString& address, s_IDPair* out);
// The statement of ResolveAddress for the option's columns as they are now,
// to resolve many addresses with one reading of the option; no terms when
// no usable column is named (or the option cannot be read).
struct AddressLookup {
    QString sql;
    std::size_t terms = 0;  // the mail columns
    QString table;
    QStringList columns;    // quoted
};
AddressLookup MailAddressLookup();
// FALSE without terms (nothing shown: the caller decides).
bool ResolveAddress(const AddressLookup& lookup, const QString& address, s_IDPair* out);

// Many addresses in one statement: found[i] gets the account of addresses[i]
// (the lowest ID of those whose mail columns hold it, letter case aside),
// with its display text read in the same statement, or nothing (ID 0).
// Every address is bound, each distinct one once per column; one that no
// mail column can hold (longer than MaxAddressLength, or with a character
// outside the code page) is not asked for. Give it at most
// AddressBatchSize(lookup) addresses. FALSE without terms or on a database
// error (logged; nothing found then).
struct s_FoundAccount {
    std::int64_t id = 0;
    std::int64_t rID = 0;
    QString display;
};
inline constexpr qsizetype MaxAddressLength = 254;
// Values bound per statement: fifty addresses with three mail columns.
// Firebird's preparation of a statement costs more per value the longer its
// IN lists grow (5,000 addresses against 8,000 accounts: 1.9 s with 75
// values, 2.3 s with 150, 2.8 s with 300, 9.7 s with 600; 23.5 s with a
// statement per address).
inline constexpr std::size_t AddressBatchValues = 150;
std::size_t AddressBatchSize(const AddressLookup& lookup);
bool ResolveAddresses(const AddressLookup& lookup, std::span<const QString> addresses, std::vector<s_FoundAccount>& found);
// A stored document matches when both its CRC and its size are the file's.
bool ResolveAttachment(std::uint32_t crc, std::int64_t size, s_IDPair* out);

// The option's column names, split at ";", trimmed, empty ones dropped.
QStringList EmailColumnNames(const QString& option);

} // namespace zq::mail
