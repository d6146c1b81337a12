// The account list's columns, rows, statements and writes.
#include "modules/accounts/AccountList.h"

#include "modules/accounts/AccountsModule.h"
#include "modules/accounts/AccountsTables.h"
#include "modules/accounts/ListViewSupport.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"

#include <array>

using zq::grid::MakeGridColumn;
using zq::grid::s_GridColumn;

namespace zq::accounts {

void InitAccountGrid(CExtGrid& grid)
{
    using namespace zq::grid;
    std::array<s_GridColumn, AccountColumnCount + 1> columns = {
        MakeGridColumn(u"Check", 18, GD_CHECK, 400, true),
        MakeGridColumn(u"Security", -1, GD_EDITTEXT, 400, false, EditTextWhole),
        MakeGridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Full name", -1, GD_ACTION, 2000, true, EditByDblClick),
        MakeGridColumn(u"Last changed", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Type", -1, GD_EDITTEXT, 2000, false),
        MakeGridColumn(u"Language", 9, GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        MakeGridColumn(u"Icon", 46, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Relation note", -1, GD_EDITTEXT, 2000, true),
        MakeGridColumn(u"Custom name", -1, GD_ACTION, 2000, true, EditByDblClick),
        s_GridColumn {},
    };
    InitListGrid(grid, columns.data());
}

QString CustomName(const s_Account& account, int otype)
{
    if (otype != PersonAccount)
        return account.DisplayText();
    QString text = account.LASTNAME + QStringLiteral(", ") + account.PRENAME;
    while (!text.isEmpty() && (text.back() == u',' || text.back() == u' '))
        text.chop(1);
    return text;
}

const s_ObjectRelation2& s_AccountListItem::Link() const
{
    static const s_ObjectRelation2 none;
    return link ? *link : none;
}

void s_AccountListItem::SetLink(s_ObjectRelation2 relation)
{
    if (relation.ID == 0)
        link.reset();
    else
        link = std::make_shared<const s_ObjectRelation2>(std::move(relation));
}

void FillAccountRow(CExtGrid& grid, int gridRow, const s_AccountListItem& item)
{
    if (!grid.Data().IsValidRow(gridRow))
        return;
    zq::grid::s_GridRow& data = grid.Data().GetRow(gridRow);
    data.key = item.account.ID;
    data.rID = item.registration.ID != 0 ? item.registration.ID : item.account.REG_ID;

    const zq::frames::s_ListedRegistration& reg = item.registration;
    grid.SetRowBackColor(gridRow, item.checkState ? AccountRowChecked : reg.IsDeleted() ? AccountRowDeleted : AccountRowPlain);
    const int checked = item.checkState;
    grid.SetCell(gridRow, AccColCheck, &checked);
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(reg);
    grid.SetCell(gridRow, AccColSecurity, texts.rights);
    grid.SetCell(gridRow, AccColWritePermission, texts.state);
    grid.SetCell(gridRow, AccColFullName, item.account.fullName);
    grid.SetCell(gridRow, AccColLastChanged, reg.DATA_CHANGE);
    grid.SetCell(gridRow, AccColType, item.typeName);
    grid.SetCell(gridRow, AccColLanguage, texts.language);
    const int icon = item.typeIcon;
    grid.SetCell(gridRow, AccColIcon, &icon);
    grid.SetCell(gridRow, AccColRelationNote, item.Link().TEXT);
    grid.SetCell(gridRow, AccColCustomName, item.account.customName);
}

QString AccountSelectList(CDynDatabase& facade, bool withLink)
{
    const QString comma = QStringLiteral(",");
    QString list = State().accounts->PrefixedColumns(QStringLiteral("n.")) + comma
        + CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."), comma);
    if (withLink)
        list += comma + CExtDatabase::PrefixColumns(facade.m_tabObjectRelation2.GetColumns(), QStringLiteral("rel."), comma);
    return list;
}

namespace {

// The row's account names and object type, once its registration is read.
void TakeAccount(const s_Account& account, s_AccountListItem& item)
{
    item.account.ID = account.ID;
    item.account.REG_ID = account.REG_ID;
    item.account.fullName = account.DisplayText();
    // Another kind's custom name is its full name: one text for both.
    item.account.customName =
        item.registration.OTYPE == PersonAccount ? CustomName(account, PersonAccount) : item.account.fullName;
    if (zq::frames::IFrameData* data = zq::frames::FrameData()) {
        item.typeName = data->ObjectTypeName(item.registration.OID, item.registration.OTYPE);
        item.typeIcon = data->ObjectTypeIcon(item.registration.OID, item.registration.OTYPE);
    }
}

} // namespace

void ReadAccountItem(CDynDatabase& facade, CRecordsetU& rs, bool withLink, s_AccountListItem& item)
{
    int index = 0;
    s_Account account;
    State().accounts->DB2Row(account, rs, index);
    s_Registration registration;
    facade.m_tabRegistration.DB2Row(registration, rs, index);
    item.registration = zq::frames::s_ListedRegistration::Of(registration);
    if (withLink) {
        s_ObjectRelation2 link;
        facade.m_tabObjectRelation2.DB2Row(link, rs, index);
        item.SetLink(std::move(link));
    }
    TakeAccount(account, item);
}

RecordRead LoadAccountItem(CDynDatabase& facade, std::int64_t rID, s_AccountListItem& item)
{
    CDAOTabAccount* accounts = State().accounts;
    if (!accounts || rID <= 0)
        return {};
    s_Registration reg;
    const RecordRead read = ReadRegistrationOf(facade, rID, reg, true);
    if (read.state != RecordNow::There || reg.ID == 0 || reg.OID != daoACCOUNT)
        return read.state == RecordNow::Unread ? read : RecordRead {};
    const std::int64_t id = facade.RElem2ID(reg, true);
    s_Account account;
    if (id <= 0 || !accounts->GetElement(facade.m_database, id, account))
        return {};
    item.registration = zq::frames::s_ListedRegistration::Of(reg);
    TakeAccount(account, item);
    return read;
}


bool SaveRelationNote(CDynDatabase& facade, s_AccountListItem& item, const QString& text, QWidget* sender,
                      const QString& source)
{
    if (item.Link().ID == 0) {
        AppMessageBox(QStringLiteral("This row is not listed through a link: there is no relation note to write."));
        return false;
    }
    // The note is the link's: both records it joins change.
    for (const std::int64_t side : {item.Link().REG_ID, item.Link().LINK_REG_ID})
        if (!MayChangeRecordNow(facade, side, QStringLiteral("The relation note is not saved.")))
            return false;
    CExtDatabase& db = facade.m_database;
    s_ObjectRelation2 link = item.Link();
    link.TEXT = text;
    try {
        zq::db::TransactionScope transaction(db);
        facade.m_tabObjectRelation2.Add(db, &link);
        transaction.Commit();
    } catch (const CDBException& e) {
        ModuleLog().LogSource(source, LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return false;
    }
    UpdateCacheNow(facade);
    if (s_DynServices* s = State().services; s && s->NotifyRecordChanged)
        s->NotifyRecordChanged(link.REG_ID, sender);
    item.SetLink(link);
    return true;
}

bool AddAccountWithLinks(CDynDatabase& facade, s_Account& account, int otype, std::vector<s_ObjectRelation2>& links)
{
    CDAOTabAccount* accounts = State().accounts;
    if (!accounts)
        return false;
    CExtWaitCursor wait;
    CExtDatabase& db = facade.m_database;
    const s_Account givenAccount = account;
    const std::vector<s_ObjectRelation2> givenLinks = links;
    s_DynServices* s = State().services;
    const std::int64_t language = s && s->GetActualLanguage ? s->GetActualLanguage() : 0;
    try {
        zq::db::TransactionScope transaction(db);
        if (accounts->Add(db, &account, language, otype) != 0) {
            CDBException refused;
            refused.m_strError = QStringLiteral("The account was not written");
            throw refused;
        }
        for (s_ObjectRelation2& link : links) {
            if (link.REG_ID == 0)
                link.REG_ID = account.REG_ID;
            if (link.LINK_REG_ID == 0)
                link.LINK_REG_ID = account.REG_ID;
            facade.m_tabObjectRelation2.Add(db, &link);
        }
        transaction.Commit();
    } catch (const CDBException& e) {
        account = givenAccount;
        links = givenLinks;
        ModuleLog().LogSource(QStringLiteral("AddAccountWithLinks"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return false;
    }
    UpdateCacheNow(facade);
    return true;
}

bool NewAccountAllowed(CDynDatabase& facade, std::int64_t parent, int otype)
{
    if (parent <= 0)
        return true;
    s_Registration reg;
    if (facade.rID2RElem(parent, reg, true) != 1 || reg.ID == 0)
        return false;
    return NewAccountAllowedUnder(facade, reg, otype);
}

bool NewAccountAllowedUnder(CDynDatabase& facade, const s_Registration& reg, int otype)
{
    try {
        return facade.m_tabObjectRelationAllow.Exists(facade.m_database, reg.OID, reg.OTYPE, GroupMemberRelation,
                                                      daoACCOUNT, otype);
    } catch (const CDBException&) {
        return false;  // logged by the table object
    }
}

} // namespace zq::accounts
