// Building the import dialog's match lists.
#include "modules/mail/MailMatches.h"

#include "modules/mail/MailFinders.h"
#include "modules/mail/MailModule.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabFile3.h"

#include "facade/CDynDatabase.h"

#include "core/FileHelpers.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace zq::mail {
namespace {

template <class Match>
bool Known(const std::vector<Match>& matches, const QString& text, QString Match::*key)
{
    return std::any_of(matches.begin(), matches.end(),
                       [&](const Match& m) { return (m.*key).compare(text, Qt::CaseInsensitive) == 0; });
}

std::int64_t Language()
{
    return State().services ? State().services->GetActualLanguage() : 0;
}

// The option is read once per message; without usable columns every
// address goes the export's way, which tells the user.
s_MailAddressMatch AddressMatch(const QString& key, const AddressLookup& lookup)
{
    s_MailAddressMatch match;
    match.text = key;
    s_IDPair found;
    const bool ran = lookup.terms != 0 ? ResolveAddress(lookup, key, &found) : ResolveAddress(key, &found);
    if (ran && found.first != 0) {
        match.accountID = found.first;
        match.accountRID = found.second;
        match.account = State().accounts->GetDisplayValue(State().facade->m_database, found.first, Language(), 0).GetText();
        match.flags = MatchFound;
    } else {
        match.flags = MatchSkip;
    }
    return match;
}

s_MailFileMatch FileMatch(const s_MailAttachment& attachment)
{
    s_MailFileMatch match;
    match.name = attachment.name;
    // Stored with the message unless the user skips it (the import dialog
    // skips the whole message's file); one whose content is stored already
    // starts skipped.
    match.flags = 0;
    bool readable = false;
    match.crc = GetFileCRC32(attachment.path, &readable);
    match.size = QFileInfo(attachment.path).size();
    s_IDPair found;
    if (readable && ResolveAttachment(match.crc, match.size, &found) && found.first != 0) {
        match.documentID = found.first;
        match.documentRID = found.second;
        match.document = State().files->GetDisplayValue(State().facade->m_database, found.first, Language(), 0).GetText();
        match.flags = MatchFound | MatchSkip;
    }
    return match;
}

} // namespace

void BuildMatches(const s_MailMessage& message, std::vector<s_MailAddressMatch>& addresses,
                  std::vector<s_MailFileMatch>& files)
{
    std::optional<AddressLookup> lookup;
    for (const s_MailRecipient& r : message.recipients) {
        const QString key = r.address.isEmpty() ? r.name : r.address;
        if (key.isEmpty() || Known(addresses, key, &s_MailAddressMatch::text))
            continue;
        if (!lookup)
            lookup = MailAddressLookup();
        addresses.push_back(AddressMatch(key, *lookup));
    }
    for (const s_MailAttachment& a : message.attachments) {
        if (!Known(files, a.name, &s_MailFileMatch::name))
            files.push_back(FileMatch(a));
    }
}

} // namespace zq::mail
