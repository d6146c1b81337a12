// What the import dialog's list shows: its seven tabs with their columns,
// the texts of an address, attachment or parent row, the mark a row carries
// (image 71 skipped, 72 kept) and the rule a click on that mark follows.
#pragma once

#include "modules/mail/MailTypes.h"

#include <QStringList>

#include <span>
#include <vector>

namespace zq::mail {

enum ImportTab : int {
    TabAllAccounts = 0,
    TabAttachments = 1,
    TabFrom = 2,
    TabTo = 3,
    TabCc = 4,
    TabBcc = 5,
    TabDefault = 6,
};

// Images of the shared small image list marking a skipped and a kept row.
enum : int { SkipImage = 71, KeepImage = 72 };

struct s_ImportColumn {
    const char16_t* text;
    int width;  // pixels
};

struct s_ImportTab {
    const char16_t* text;
    std::span<const s_ImportColumn> columns;
};

// The tabs in order (index = ImportTab).
std::span<const s_ImportTab> ImportTabs();

bool IsAddressTab(int tab);
// Whether a recipient of this type is a row of the address tab.
bool ShowsRecipient(int tab, int recipientType);

// Row texts: name, address, the account (found, else chosen), and on the
// tab of all accounts the recipient type.
QStringList AddressRowTexts(const s_MailRecipient& recipient, const s_MailAddressMatch& match, int tab);
// The attachment's name as its row shows it (see AttachmentRowNames), the document found.
QStringList FileRowTexts(const QString& shownName, const s_MailFileMatch& match);
// The names the attachment rows show, in order: a name that an earlier
// attachment has already (letter case aside) gets " (2)", " (3)" ...
std::vector<QString> AttachmentRowNames(const std::vector<s_MailAttachment>& attachments);
int MarkImage(int flags);

// A click on a row's mark. An attachment flips between skipped and stored.
// An address is skipped when kept; a skipped one is kept again only when it
// has an account (found or chosen): flags exactly MatchSkip stay.
void ToggleFileSkip(s_MailFileMatch& match);
void ToggleAddressSkip(s_MailAddressMatch& match);

} // namespace zq::mail
