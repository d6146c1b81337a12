// Building the import dialog's match lists.
#include "modules/mail/MailMatches.h"

#include "modules/mail/MailFinders.h"
#include "modules/mail/MailModule.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabFile3.h"

#include "facade/CDynDatabase.h"

#include "core/FileHelpers.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <span>

namespace zq::mail {
namespace {

std::int64_t Language()
{
    return State().services ? State().services->GetActualLanguage() : 0;
}

void SetFound(s_MailAddressMatch& match, const s_FoundAccount& found)
{
    match.accountID = found.id;
    match.accountRID = found.rID;
    match.account = found.display;
    match.flags = MatchFound;
}

// A match the user has not chosen an account for, never asked for yet.
bool Unasked(const s_MailAddressMatch& match)
{
    return !match.lookedUp && !(match.flags & MatchChosen);
}

// The addresses at `pending` looked up a batch at a time; false when the
// progress stopped it. Without usable mail columns the user is told once
// (the export's way) and nothing is found.
bool LookUp(MailAddressMatches& addresses, const std::vector<int>& pending, std::size_t total, std::size_t& done,
            const MatchProgress& progress)
{
    if (pending.empty())
        return true;
    const AddressLookup lookup = MailAddressLookup();
    if (lookup.terms == 0) {
        s_IDPair ignored {0, 0};
        ResolveAddress(addresses[std::size_t(pending.front())].text, &ignored);
        for (const int i : pending)
            addresses[std::size_t(i)].lookedUp = true;
        done += pending.size();
        return !progress || progress(done, total);
    }
    const std::size_t batch = AddressBatchSize(lookup);
    std::vector<QString> texts;
    std::vector<s_FoundAccount> found;
    for (std::size_t from = 0; from < pending.size(); from += batch) {
        const std::size_t count = std::min(batch, pending.size() - from);
        texts.clear();
        for (std::size_t k = 0; k < count; ++k)
            texts.push_back(addresses[std::size_t(pending[from + k])].text);
        if (ResolveAddresses(lookup, texts, found)) {
            for (std::size_t k = 0; k < count; ++k) {
                s_MailAddressMatch& match = addresses[std::size_t(pending[from + k])];
                match.lookedUp = true;
                if (found[k].id != 0)
                    SetFound(match, found[k]);
            }
        }
        done += count;
        if (progress && !progress(done, total))
            return false;
    }
    return true;
}

s_MailFileMatch FileMatch(const s_MailAttachment& attachment, int position, bool check)
{
    s_MailFileMatch match;
    match.name = attachment.name;
    match.position = position;
    // Not looked up (matching cancelled): skipped until the user asks.
    match.flags = MatchSkip;
    if (!check)
        return match;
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

QString RecipientKey(const s_MailRecipient& recipient)
{
    return recipient.address.isEmpty() ? recipient.name : recipient.address;
}

int MailAddressMatches::Find(const QString& text) const
{
    return m_index.value(text.toCaseFolded(), -1);
}

int MailAddressMatches::Add(s_MailAddressMatch match)
{
    const int index = int(m_matches.size());
    m_index.insert(match.text.toCaseFolded(), index);
    m_matches.push_back(std::move(match));
    return index;
}

void BuildMatches(const s_MailMessage& message, MailAddressMatches& addresses, std::vector<s_MailFileMatch>& files,
                  const MatchProgress& progress)
{
    // New texts join the list not found; they and earlier ones never asked
    // for are looked up below, each once.
    std::vector<int> pending;
    QSet<int> queued;
    for (const s_MailRecipient& r : message.recipients) {
        const QString key = RecipientKey(r);
        if (key.isEmpty())
            continue;
        int index = addresses.Find(key);
        if (index < 0) {
            s_MailAddressMatch match;
            match.text = key;
            match.flags = MatchSkip;
            index = addresses.Add(std::move(match));
        }
        if (Unasked(addresses[std::size_t(index)]) && !queued.contains(index)) {
            queued.insert(index);
            pending.push_back(index);
        }
    }
    const std::size_t total = pending.size() + message.attachments.size();
    std::size_t done = 0;
    bool going = LookUp(addresses, pending, total, done, progress);

    files.clear();
    files.reserve(message.attachments.size());
    for (std::size_t i = 0; i < message.attachments.size(); ++i) {
        files.push_back(FileMatch(message.attachments[i], int(i), going));
        ++done;
        if (going && progress)
            going = progress(done, total);
    }
}

} // namespace zq::mail
