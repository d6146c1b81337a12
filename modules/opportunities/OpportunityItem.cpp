// The rows, columns and colours of the lists of opportunities.
#include "modules/opportunities/OpportunityItem.h"

#include "modules/opportunities/DealsModule.h"
#include "modules/opportunities/DealsTables.h"
#include "modules/opportunities/ListViewSupport.h"

#include "moduletables/CDAOTabAccount.h"

#include "facade/CDynDatabase.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"

using namespace zq::grid;

namespace zq::deals {

// WriteOpportunityRow addresses these columns by the Col numbers, so both orders must agree.
// textWidth serves Text and Subject alike, and the check character sits in the upper 16 bits of
// the flags, as in the list of product classes.
std::vector<s_GridColumn> OpportunityColumns(int trueCheck, int textWidth)
{
    return {
        MakeColumn(u"Check", 18, GD_CHECK, 4, 3, 400, 1, 1, static_cast<int>(static_cast<std::uint32_t>(trueCheck) << 16)),
        MakeColumn(u"Security", -1, GD_EDITTEXT, 1, 0, 400, 0, 0, zq::grid::EditTextWhole),
        MakeColumn(u"Write permission", 19, GD_EDITTEXT, 4, 3, 400, 0, 0, 0),
        MakeColumn(u"Text", -1, GD_ACTION, 1, 0, textWidth, 1, 1, 4),
        MakeColumn(u"Last changed", -1, GD_DATE, 1, 0, 1500, 0, 0, 4),
        MakeColumn(u"Icon", 74, GD_PICTURE, 4, 3, 400, 0, 0, 1),
        MakeColumn(u"Language", 9, GD_EDITTEXT, 4, 3, 400, 0, 0, zq::grid::EditTextWhole | zq::grid::EditTextLanguages),
        MakeColumn(u"Subject", -1, GD_ACTION, 1, 0, textWidth, 1, 1, 4),
        MakeColumn(u"Status", -1, GD_EDITTEXT, 1, 0, 2000, 0, 0, 0),
        MakeColumn(u"Start date", -1, GD_DATE, 1, 0, 2000, 0, 0, 3),
        MakeColumn(u"Remind date", -1, GD_DATE, 1, 0, 2000, 0, 0, 3),
        MakeColumn(u"Client", -1, GD_EDITTEXT, 1, 0, 2000, 0, 0, 0),
        MakeColumn(u"Responsible", -1, GD_EDITTEXT, 1, 0, 2000, 0, 0, 0),
        s_GridColumn {},
    };
}

// Has to run after the record, the registration or the check mark changes, because
// WriteOpportunityRow copies closed and color without working them out. A SET0 of 5 has bit 0 set
// and means closed, 4 means open. The check colour is set last and covers that of a deleted
// record.
void UpdateItemState(s_OpportunityItem& item)
{
    item.closed = (item.opportunity.SET0 & 1) ? 1 : 0;
    item.color = RowWhite;
    if (item.registration.TYPE & 2)
        item.color = RowOwnerDeleted;
    if (item.check)
        item.color = RowChecked;
}

// One column counter runs through both reads, so the query must select the opportunity's fields
// first and the registration's right after them.
void ReadOpportunityItem(CRecordsetU& rs, s_OpportunityItem& item)
{
    CDynDatabase& facade = *State().facade;
    int column = 0;
    State().opportunities->DB2Row(item.opportunity, rs, column);
    s_Registration registration;
    facade.m_tabRegistration.DB2Row(registration, rs, column);
    zq::frames::TakeRegistration(item, registration);
}

// Each value is looked up once and kept, an empty text included: 200 rows with 3 states cost at
// most 3 name lookups. m_statusListKnown is separate from the list's ID so that a list not found
// is not searched for again.
QString OpportunityCellTexts::Status(std::int32_t value)
{
    if (value == 0)
        return {};
    CDynDatabase& facade = *State().facade;
    if (!m_statusListKnown) {
        m_statusList = facade.m_tabLindex.FindByNumber(facade.m_database, StatusList);
        m_statusListKnown = true;
    }
    const auto known = m_status.find(value);
    if (known != m_status.end())
        return known->second;
    const QString text = m_statusList > 0
        ? facade.m_tabLindexElem.GetName(facade.m_database, m_statusList, value).GetText()
        : QString();
    m_status.emplace(value, text);
    return text;
}

// The cache goes by account ID without the language, so one object should serve a single language.
// An ID of 0 or less gives an empty text without a lookup.
QString OpportunityCellTexts::Account(std::int64_t accountID)
{
    if (accountID <= 0 || !State().accounts)
        return {};
    const auto known = m_accounts.find(accountID);
    if (known != m_accounts.end())
        return known->second;
    CDynDatabase& facade = *State().facade;
    const std::int64_t language = State().services->GetActualLanguage();
    const QString text = State().accounts->GetDisplayValue(facade.m_database, accountID, language, 0).GetText();
    m_accounts.emplace(accountID, text);
    return text;
}

void WriteOpportunityRow(CExtGrid& grid, int row, const s_OpportunityItem& item, OpportunityCellTexts& texts)
{
    s_GridRow& keys = grid.Data().GetRow(row);
    // The row key is the registration's ID and rID the opportunity's own ID, the reverse of the
    // product class list; code that reads row keys has to know which grid they came from.
    keys.key = item.registration.ID;
    keys.rID = item.opportunity.ID;
    grid.SetRowBackColor(row, item.color);
    // Set on each write, 0 included, so that a reopened opportunity loses its strike.
    grid.SetRowFontStyle(row, item.closed ? CellStrike : 0);

    const s_Opportunity& o = item.opportunity;
    grid.SetCell(row, ColCheck, &item.check);
    const zq::frames::s_RecordTexts registrationTexts = zq::frames::RecordTextsOf(item.registration);
    grid.SetCell(row, ColSecurity, registrationTexts.rights);
    grid.SetCell(row, ColWritePermission, registrationTexts.state);
    grid.SetCell(row, ColText, o.TEXT);
    grid.SetCell(row, ColLastChanged, item.registration.DATA_CHANGE);
    grid.SetCell(row, ColIcon, &item.typeIcon);
    grid.SetCell(row, ColLanguage, registrationTexts.language);
    grid.SetCell(row, ColSubject, o.SUBJECT);
    grid.SetCell(row, ColStatus, texts.Status(o.STATUS));
    grid.SetCell(row, ColStartDate, o.DATE);
    grid.SetCell(row, ColRemindDate, o.REMIND_DATE);
    grid.SetCell(row, ColClient, texts.Account(o.CLIENT));
    grid.SetCell(row, ColResponsible, texts.Account(o.RESPONSIBLE));
}

// 0 stands for each case without a usable account: an empty ACCOUNT_RID, or one that gives no
// positive ID. Callers need a single test.
std::int64_t CurrentUserAccountID()
{
    CDynDatabase& facade = *State().facade;
    const s_AUser user = facade.m_tabAUser.Get(facade.m_database, facade.m_currentUserID);
    if (user.ACCOUNT_RID.isEmpty())
        return 0;
    const std::int64_t id = facade.RID2ID(user.ACCOUNT_RID, true);
    return id > 0 ? id : 0;
}

} // namespace zq::deals
