// One opportunity as the lists of opportunities show it (the manager, and the
// opportunities of an account): its rows, the grid's columns, the row colour
// and the writing of a grid row.
#pragma once

#include "moduletables/CDAOTabOpportunity.h"

#include "catalogue/CDAOTabRegistration.h"
#include "ui/frames/ListedRegistration.h"
#include "platform/qtlayer/WinTypes.h"
#include "ui/grid/GridTypes.h"

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class CExtGrid;
class CRecordsetU;

namespace zq::deals {

// Row colours of the lists (COLORREF, 0x00BBGGRR).
inline constexpr zq::win::COLORREF RowWhite = 0xFFFFFF;
inline constexpr zq::win::COLORREF RowOwnerDeleted = 0x8080FF;  // red 255, green 128, blue 128
inline constexpr zq::win::COLORREF RowChecked = 0xFFA0A0;       // red 160, green 160, blue 255

// Definition indexes of the columns the list code reads.
enum OpportunityColumn {
    ColCheck = 0,
    ColSecurity,
    ColWritePermission,
    ColText,
    ColLastChanged,
    ColIcon,
    ColLanguage,
    ColSubject,
    ColStatus,
    ColStartDate,
    ColRemindDate,
    ColClient,
    ColResponsible,
    OpportunityColumnCount
};

struct s_OpportunityItem {
    // What the row shows of its registration; its ID (the rID) is the row's key.
    zq::frames::s_ListedRegistration registration;
    s_Opportunity opportunity;
    int typeIcon = 0;  // the picture of the record's object type
    int check = 0;
    int closed = 0;  // SET0 bit 0
    zq::win::COLORREF color = RowWhite;
};

// The 13 columns, ended by an empty title. `trueCheck` is the character a set
// check cell shows (the option grid_true_check); `textWidth` the width in
// twips of "Text" and "Subject".
std::vector<zq::grid::s_GridColumn> OpportunityColumns(int trueCheck, int textWidth);

// Closed flag and colour from the rows and the check mark: white, the
// owner-deleted colour for REGISTRATION.TYPE bit 1, the checked colour for a
// check mark (later rules win).
void UpdateItemState(s_OpportunityItem& item);

// Reads the opportunity part (from column 0) and the registration part of a
// row of "SELECT <n. columns>, <r. columns>", and the object type.
void ReadOpportunityItem(CRecordsetU& rs, s_OpportunityItem& item);

// The texts of the cells that come from other records (status, client,
// responsible), looked up once per value while a list is filled. The
// registration's texts ("Security", "Write permission", "Language") come
// from the frame data's memo of the connection (ui/frames/RecordTexts.h).
class OpportunityCellTexts
{
public:
    QString Status(std::int32_t value);
    QString Account(std::int64_t accountID);

private:
    bool m_statusListKnown = false;
    std::int64_t m_statusList = 0;
    std::unordered_map<std::int32_t, QString> m_status;
    std::unordered_map<std::int64_t, QString> m_accounts;
};

// Writes the grid row: key (the rID) and second key (the opportunity's ID),
// colour, struck through when closed, and the 13 cells.
void WriteOpportunityRow(CExtGrid& grid, int row, const s_OpportunityItem& item, OpportunityCellTexts& texts);

// The ACCOUNT row ID of the logged-in user's own account; 0 when the user has
// none (never a negative "not found").
std::int64_t CurrentUserAccountID();

} // namespace zq::deals
