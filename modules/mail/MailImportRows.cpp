// The import dialog's tabs, row texts and skip marks.
#include "modules/mail/MailImportRows.h"

#include <QHash>

#include <array>

namespace zq::mail {
namespace {

constexpr s_ImportColumn AllAccountsColumns[] = {
    {u"Name", 100}, {u"E-Mail", 100}, {u"DB account", 100}, {u"Recipient type", 100}};
constexpr s_ImportColumn AttachmentColumns[] = {{u"Name", 200}, {u"DB file", 100}};
constexpr s_ImportColumn AddressColumns[] = {{u"Name", 100}, {u"E-Mail", 100}, {u"Account", 100}};
constexpr s_ImportColumn CcColumns[] = {{u"Name", 100}, {u"E-Mail", 100}, {u"DB Account", 100}};
constexpr s_ImportColumn DefaultColumns[] = {{u"Record", 300}};

// Indexed by ImportTab, so the entries must keep the order of that enum, and a new tab needs an
// entry here, a value there and a larger array size. The spans point at the column arrays above,
// which live as long as the program.
constexpr std::array<s_ImportTab, 7> Tabs = {{
    {u"All accounts", AllAccountsColumns},
    {u"Attachments", AttachmentColumns},
    {u"From", AddressColumns},
    {u"To", AddressColumns},
    {u"Cc", CcColumns},
    {u"Bcc", AddressColumns},
    {u"Default", DefaultColumns},
}};

// A found account wins over a chosen one when both flags are set; with neither flag the cell stays
// empty.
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

// Recipient types count from 0 in the order of the tabs from TabFrom on: type 2 shows on tab 4
// (Cc), since 4 - 2 = 2.
bool ShowsRecipient(int tab, int recipientType)
{
    return tab == TabAllAccounts || (IsAddressTab(tab) && recipientType == tab - TabFrom);
}

QStringList AddressRowTexts(const s_MailRecipient& recipient, const s_MailAddressMatch& match, int tab)
{
    // The order must follow the tab's columns; only the tab of all accounts has a fourth one.
    QStringList texts {recipient.name, recipient.address, AccountText(match)};
    if (tab == TabAllAccounts)
        texts.append(RecipientTypeText(recipient.type));
    return texts;
}

QStringList FileRowTexts(const QString& shownName, const s_MailFileMatch& match)
{
    return {shownName, (match.flags & MatchFound) ? match.document : QString()};
}

std::vector<QString> AttachmentRowNames(const std::vector<s_MailAttachment>& attachments)
{
    std::vector<QString> names;
    names.reserve(attachments.size());
    QHash<QString, int> seen;
    for (const s_MailAttachment& a : attachments) {
        // The count is kept per case-folded name while the row keeps its own spelling: "a.pdf",
        // "A.PDF" gives "a.pdf", "A.PDF (2)".
        const int n = ++seen[a.name.toCaseFolded()];
        names.push_back(n == 1 ? a.name : QStringLiteral("%1 (%2)").arg(a.name).arg(n));
    }
    return names;
}

int MarkImage(int flags)
{
    return (flags & MatchSkip) ? SkipImage : KeepImage;
}

void ToggleFileSkip(s_MailFileMatch& match)
{
    // Only the skip bit changes, so a found document stays linked and a second click restores the
    // row.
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
