// The account list that the account manager and the accounts page of a record
// share: one row per account with its registration, its membership link and
// its kind, in ten columns; the statements that read such rows; and the
// rules for a note typed on a row and for new accounts.
#pragma once

#include "moduletables/CDAOTabAccount.h"

#include "catalogue/CDAOTabObjectRelation2.h"
#include "catalogue/CDAOTabRegistration.h"
#include "facade/RecordChangeNow.h"
#include "ui/frames/ListedRegistration.h"
#include "platform/qtlayer/WinTypes.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CDynDatabase;
class CExtGrid;
class CRecordsetU;
class QWidget;

namespace zq::accounts {

enum AccountColumn : int {
    AccColCheck = 0,
    AccColSecurity,
    AccColWritePermission,
    AccColFullName,
    AccColLastChanged,
    AccColType,
    AccColLanguage,
    AccColIcon,
    AccColRelationNote,
    AccColCustomName,
    AccountColumnCount,
};

// What a listed row keeps of its account: its keys and the two names it
// shows, so that a list of 100,000 accounts does not hold 100,000 whole
// records (an edit reads the record from the database).
struct s_AccountListNames {
    std::int64_t ID = 0;
    std::int64_t REG_ID = 0;
    QString fullName;
    QString customName;
};

// One listed account. A row whose registration ID is 0 is an empty slot.
struct s_AccountListItem {
    zq::frames::s_ListedRegistration registration;
    s_AccountListNames account;
    // The name and icon of the record's object type.
    QString typeName;
    int typeIcon = 0;
    int checkState = 0;
    // The membership link the row was listed through: ID 0 for a row found
    // by a search or added one by one. Held apart, so that such a row costs
    // a pointer and not a whole link.
    std::shared_ptr<const s_ObjectRelation2> link;

    const s_ObjectRelation2& Link() const;
    void SetLink(s_ObjectRelation2 relation);
};

// Row colours (0xBBGGRR).
inline constexpr zq::win::COLORREF AccountRowDeleted = 0x8080FF;
inline constexpr zq::win::COLORREF AccountRowChecked = 0xFFA0A0;
inline constexpr zq::win::COLORREF AccountRowPlain = 0xFFFFFF;

// The grid of an account list: image list "igrid", tooltips for 5000 ms,
// the ten columns (the check mark "grid_true_check"), row selection, a row
// number column of 700 twips and the empty last line for a new record.
void InitAccountGrid(CExtGrid& grid);

// "LASTNAME, PRENAME" of a person without trailing commas and blanks; the
// display text of any other account.
QString CustomName(const s_Account& account, int otype);

// Writes the ten cells and the colour of a grid row (row key the account ID,
// second key its rID).
void FillAccountRow(CExtGrid& grid, int gridRow, const s_AccountListItem& item);

// The select list of ACCOUNT (alias n, the picture as a 0/1 flag) and
// REGISTRATION (alias r), and with `withLink` OBJECT_RELATION2 (alias rel).
QString AccountSelectList(CDynDatabase& facade, bool withLink);

// Reads one result row of a statement over AccountSelectList into `item`:
// the account, the registration, the link when asked, and the kind from the cache.
void ReadAccountItem(CDynDatabase& facade, CRecordsetU& rs, bool withLink, s_AccountListItem& item);

// Reads the account of a registered record into `item` (its link is left as
// it is): There, Gone when the record is gone or no account, Unread (with
// why) when its registration could not be read.
RecordRead LoadAccountItem(CDynDatabase& facade, std::int64_t rID, s_AccountListItem& item);

// Writes the note of a listed membership link: refused (with a message, no
// row written) when the row carries no link or the user may not change the
// group or the member; the link row is saved in a transaction of the main connection
// (rolled back and logged under `source` on a database error), then the
// caches are refreshed and the group announced with `sender` as source.
// True when the note was written; the item's link then holds it.
bool SaveRelationNote(CDynDatabase& facade, s_AccountListItem& item, const QString& text, QWidget* sender,
                      const QString& source);

// A new account of the kind: a person starts with SET0 bit 4 (its name composed
// from its parts). `links` with a REG_ID or LINK_REG_ID of 0 get the new
// account's rID. Account and links are written in one transaction; on a
// database error it is rolled back, logged as "CTabAccountView::Add: ..." and
// false is returned with nothing written.
bool AddAccountWithLinks(CDynDatabase& facade, s_Account& account, int otype, std::vector<s_ObjectRelation2>& links);

// Whether a new account of the kind may be linked under the group record `parent`
// (0: no parent, always allowed): the relation must be allowed from the
// parent's table and kind to ACCOUNT of that kind.
bool NewAccountAllowed(CDynDatabase& facade, std::int64_t parent, int otype);
// The same for the parent's registration as the caller holds it.
bool NewAccountAllowedUnder(CDynDatabase& facade, const s_Registration& parent, int otype);

} // namespace zq::accounts
