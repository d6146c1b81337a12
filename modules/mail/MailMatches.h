// The match lists of the import dialog for the message it shows: one address
// match per distinct address (or name, when a recipient has no address),
// kept for the whole import so that a choice carries over to later
// messages, and one file match per attachment, by its position, rebuilt for
// each message. Addresses are compared without regard to case, through a
// hash index, and looked up in the database a few hundred per statement.
#pragma once

#include "modules/mail/MailTypes.h"

#include <QHash>

#include <cstddef>
#include <functional>
#include <vector>

namespace zq::mail {

// The text a recipient is matched by: its address, else its name.
QString RecipientKey(const s_MailRecipient& recipient);

// The address matches of an import in the order they were added (the
// dialog's rows name them by index), found by their text in constant time.
class MailAddressMatches
{
public:
    // The index of the match of this text (letter case aside), or -1.
    int Find(const QString& text) const;
    int Find(const s_MailRecipient& recipient) const { return Find(RecipientKey(recipient)); }
    // Adds a match for a text not yet known; returns its index.
    int Add(s_MailAddressMatch match);

    void clear()
    {
        m_matches.clear();
        m_index.clear();
    }
    std::size_t size() const { return m_matches.size(); }
    bool empty() const { return m_matches.empty(); }
    s_MailAddressMatch& operator[](std::size_t i) { return m_matches[i]; }
    const s_MailAddressMatch& operator[](std::size_t i) const { return m_matches[i]; }
    auto begin() { return m_matches.begin(); }
    auto end() { return m_matches.end(); }
    auto begin() const { return m_matches.begin(); }
    auto end() const { return m_matches.end(); }

private:
    std::vector<s_MailAddressMatch> m_matches;
    QHash<QString, int> m_index;  // case-folded text -> index
};

// Called while a message is matched, after each statement and attachment,
// with what is done of the whole; false stops the matching: the addresses
// not yet asked for stay not found (and not looked up), the attachments not
// yet read stay unchecked. Both are skipped as when nothing was found.
using MatchProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Appends the matches the message adds and looks up those not yet looked
// up: a found account starts linked (MatchFound), an address not found
// skipped (MatchSkip). Rebuilds files, one per attachment: a found
// document starts as found and skipped (its content is already stored),
// one not found skipped as well until the user chooses.
void BuildMatches(const s_MailMessage& message, MailAddressMatches& addresses, std::vector<s_MailFileMatch>& files,
                  const MatchProgress& progress = {});

} // namespace zq::mail
