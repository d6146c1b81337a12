// The import dialog's tabs, row texts and skip marks.
#include "modules/mail/MailImportRows.h"

#include <array>

namespace zq::mail {
namespace {

constexpr s_ImportColumn AllAccountsColumns[] = {
    {u"Name", 100}, {u"E-Mail", 100}, {u"DB account", 100}, {u"Recipient type", 100}};
constexpr s_ImportColumn AttachmentColumns[] = {{u"Name", 200}, {u"DB file", 100}};
constexpr s_ImportColumn AddressColumns[] = {{u"Name", 100}, {u"E-Mail", 100}, {u"Account", 100}};
constexpr s_ImportColumn CcColumns[] = {{u"Name", 100}, {u"E-Mail", 100}, {u"DB Account", 100}};
constexpr s_ImportColumn DefaultColumns[] = {{u"Record", 300}};

constexpr std::array<s_ImportTab, 7> Tabs = {{
    {u"All accounts", AllAccountsColumns},
    {u"Attachments", AttachmentColumns},
    {u"From", AddressColumns},
    {u"To", AddressColumns},
    {u"Cc", CcColumns},
    {u"Bcc", AddressColumns},
    {u"Default", DefaultColumns},
}};

QString AccountText(const s_MailAddressMatch& match)
{
    if (match.flags & MatchFound)
        return match.account;
    if (match.flags & MatchChosen)
        return match.chosen;
    return QString();
}

} // namespace

std::span<const s_ImportTab> ImportTabs()
{
    return Tabs;
}

bool IsAddressTab(int tab)
{
    return tab == TabAllAccounts || (tab >= TabFrom && tab <= TabBcc);
}

bool ShowsRecipient(int tab, int recipientType)
{
    return tab == TabAllAccounts || (IsAddressTab(tab) && recipientType == tab - TabFrom);
}

int FindAddressMatch(const std::vector<s_MailAddressMatch>& matches, const s_MailRecipient& recipient)
{
    const QString& key = recipient.address.isEmpty() ? recipient.name : recipient.address;
    for (std::size_t i = 0; i < matches.size(); ++i)
        if (matches[i].text.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int FindFileMatch(const std::vector<s_MailFileMatch>& matches, const QString& name)
{
    for (std::size_t i = 0; i < matches.size(); ++i)
        if (matches[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QStringList AddressRowTexts(const s_MailRecipient& recipient, const s_MailAddressMatch& match, int tab)
{
    QStringList texts {recipient.name, recipient.address, AccountText(match)};
    if (tab == TabAllAccounts)
        texts.append(RecipientTypeText(recipient.type));
    return texts;
}

QStringList FileRowTexts(const s_MailAttachment& attachment, const s_MailFileMatch& match)
{
    return {attachment.name, (match.flags & MatchFound) ? match.document : QString()};
}

int MarkImage(int flags)
{
    return (flags & MatchSkip) ? SkipImage : KeepImage;
}

void ToggleFileSkip(s_MailFileMatch& match)
{
    match.flags ^= MatchSkip;
}

void ToggleAddressSkip(s_MailAddressMatch& match)
{
    if (!(match.flags & MatchSkip))
        match.flags |= MatchSkip;
    else if (match.flags != MatchSkip)
        match.flags &= ~MatchSkip;
}

} // namespace zq::mail
