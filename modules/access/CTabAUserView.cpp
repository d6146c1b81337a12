// CTabAUserView: the grid, its refresh and rows, cell edits, marks, new users
// and the commands of the user list.
#include "modules/access/CTabAUserView.h"

#include "modules/access/AdminRule.h"
#include "modules/access/GridSetup.h"
#include "modules/access/GuardModule.h"
#include "modules/access/GuardTables.h"
#include "modules/access/UserListTexts.h"

#include "catalogue/CZQDynDBUserManager.h"
#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/CIniFile.h"
#include "dialogs/CTextEnter.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "platform/qtlayer/CommandButton.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using zq::win::UINT;
using namespace zq::guard;

namespace {

constexpr UINT CmdNew = 33050;
constexpr UINT CmdRefresh = 33051;
constexpr UINT CmdHideSelection = 33074;
constexpr UINT CmdSaveInterface = 33083;
constexpr UINT CmdUpdatePermissions = 10047;
constexpr int PopupPlace = 8;
constexpr int GridID = 10001;

s_DynServices* Services() { return State().services; }

std::int64_t Language()
{
    s_DynServices* s = Services();
    return s && s->GetActualLanguage ? s->GetActualLanguage() : 0;
}

// The host's look-up of one login, for what the server's list does not answer.
CLocalLogins::ExistsFn HostLoginLookup()
{
    return [](const QString& login) {
        s_DynServices* s = Services();
        const std::u16string name = login.toStdU16String();
        return s && s->DBUserExists && s->DBUserExists(name.c_str()) != 0;
    };
}

std::vector<zq::grid::s_GridColumn> Columns(int checkMark)
{
    using namespace zq::grid;
    return {
        GridColumn(u"Check", GD_CHECK, 400, true, checkMark << 16),
        GridColumn(u"Local access allowed", GD_CHECK, 400, true),
        GridColumn(u"Security", GD_EDITTEXT, 2000, false, zq::grid::EditTextWhole),
        GridColumn(u"Name", GD_ACTION, 5000, true, EditByDblClick),
        GridColumn(u"Note", GD_EDITTEXT, 2000, false),
        GridColumn(u"Home DB", GD_EDITTEXT, 2000, false),
        GridColumn(u"New records mask", GD_EDITTEXT, 2000, false),
        GridColumn(u"Account", GD_EDITTEXT, 1000, false, zq::grid::EditTextWhole),
        GridColumn(u"Member of groups", GD_EDITTEXT, 2000, false),
        s_GridColumn {},
    };
}

} // namespace

CTabAUserView::CTabAUserView(QWidget* parent)
    : CItemFormView(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_updatePermissions = new QPushButton(QStringLiteral("&Update local DB permissions for selected users"), this);
    zq::win::setCtrlId(m_updatePermissions, CmdUpdatePermissions);
    top->addWidget(new QLabel(QStringLiteral("Global user list"), this));
    top->addStretch();
    top->addWidget(m_updatePermissions);
    layout->addLayout(top);
    m_grid = new CExtGrid(this);
    SetListGrid(m_grid);
    m_stream = std::make_unique<zq::frames::CListedRowsStream<s_UserListRow>>(m_listed, *m_grid);
    zq::win::setCtrlId(m_grid, GridID);
    layout->addWidget(m_grid, 1);
    connect(m_updatePermissions, &QPushButton::clicked, this, [this] { onCommand(CmdUpdatePermissions); });
    // The button acts on the selected users: it follows the selection.
    zq::win::KeepButtonAsCommand(*m_updatePermissions, *this, CmdUpdatePermissions);
    InstallGridFunctionMenu(Services(), *m_grid, this, zq::frames::FunctionMenuAt::DataCell);
}

void CTabAUserView::OnInitialUpdate()
{
    CItemFormView::OnInitialUpdate();
    // The empty last line makes a new user (33050, as New).
    SetUpGrid(*m_grid, this, Columns(CheckMarkOption()), 700, true);
    Refresh();
    if (s_DynServices* s = Services())
        s->RegisterChangeWindow(this);
}

// ---- refresh and rows -----------------------------------------------------------

void CTabAUserView::Refresh()
{
    CDynDatabase* facade = Facade();
    if (!facade)
        return;
    CExtWaitCursor wait;
    m_logins.Load(facade->m_database, HostLoginLookup());
    // Every user's groups, read once for the rows of this list.
    auto groups = std::make_shared<const GroupsByUser>(MembershipsByUser(*facade));
    m_noticed.clear();
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<s_UserListRow>>();
    hooks->keyOf = [](const s_UserListRow& row) { return row.ID; };
    hooks->rIDOf = [](const s_UserListRow& row) { return row.rID; };
    // The users the table object knows, as the rows are drawn from it.
    hooks->read = [facade](CRecordsetU& rs, s_UserListRow& row) {
        ReadUserListRow(*facade, rs, row);
        s_AUser user;
        return facade->m_tabAUser.GetElement(facade->m_database, row.ID, user);
    };
    hooks->fill = [this, facade, groups](CExtGrid&, int gridRow, const s_UserListRow& row) {
        // A user gone since the list was read keeps its row until its notice.
        s_AUser user;
        if (!facade->m_tabAUser.GetElement(facade->m_database, row.ID, user))
            return;
        // A user changed since the list was read is drawn as it is now.
        const bool noticed = m_noticed.erase(row.ID) > 0;
        if (noticed)
            RecheckLogin(user);
        WriteRow(gridRow, user, row, noticed ? nullptr : groups.get());
    };
    // A refresh clears every mark.
    m_stream->Start(facade->m_database, {UserListQuery(*facade), {}, QStringLiteral("CTabAUserView::Refresh")},
                    zq::frames::ListedRowsLimit::None(), std::move(hooks));
    if (m_grid->GetCurRow() < 0 && m_grid->Data().RowCount() > 0)
        m_grid->SetCurRow(0);
}

bool CTabAUserView::FillRow(int row)
{
    CDynDatabase* facade = Facade();
    if (!facade || !m_grid->Data().IsValidRow(row))
        return false;
    zq::grid::s_GridRow& gridRow = m_grid->Data().GetRow(row);
    const std::int64_t id = gridRow.key;
    s_AUser user;
    if (!facade->m_tabAUser.GetElement(facade->m_database, id, user)) {
        m_listed.Forget(gridRow.rID);
        m_grid->RemoveRow(row);
        return false;
    }
    const s_UserListRow* listed = m_listed.Find(gridRow.rID);
    WriteRow(row, user, listed ? *listed : ReadListedUser(*facade, id, user.REG_ID), nullptr);
    return true;
}

void CTabAUserView::WriteRow(int row, const s_AUser& user, const s_UserListRow& listed, const GroupsByUser* groups)
{
    CDynDatabase* facade = Facade();
    if (!facade)
        return;
    zq::grid::s_GridRow& gridRow = m_grid->Data().GetRow(row);
    gridRow.key = user.ID;
    gridRow.rID = user.REG_ID;
    const int checked = listed.mark;
    m_grid->SetRowBackColor(row, UserRowColor(listed.IsDeleted(), checked != 0));
    m_grid->SetRowFontStyle(row, user.ID == facade->m_currentUserID ? zq::grid::CellBold : 0);

    const std::int64_t language = Language();
    const int local = m_logins.Exists(user.NAME) ? 1 : 0;
    m_grid->SetCell(row, ColCheck, &checked);
    m_grid->SetCell(row, ColLocalAccess, &local);
    m_grid->SetCell(row, ColSecurity, zq::frames::RecordTextsOf(listed.Listed()).rights);
    m_grid->SetCell(row, ColName, user.NAME);
    m_grid->SetCell(row, ColNote, user.NOTE);
    m_grid->SetCell(row, ColHomeDB, HomeDatabaseText(*facade, user.ABASE, language));
    m_grid->SetCell(row, ColMask, NewRecordsMaskText(user.UMASK));
    m_grid->SetCell(row, ColAccount, AccountText(*facade, user.ACCOUNT_RID, language));
    if (groups) {
        m_grid->SetCell(row, ColGroups, GroupNamesText(*facade, GroupsOf(*groups, user.ID), language));
    } else {
        m_grid->SetCell(row, ColGroups, GroupsText(*facade, user.ID, language));
    }
}

void CTabAUserView::InsertRow(std::int64_t userID)
{
    CDynDatabase* facade = Facade();
    s_AUser user;
    if (!facade || !facade->m_tabAUser.GetElement(facade->m_database, userID, user))
        return;
    m_listed.Append(user.REG_ID, ReadListedUser(*facade, userID, user.REG_ID));
    AppendGridRow(*m_grid, userID, [this](int row) { return FillRow(row); });
}

// ---- messages -------------------------------------------------------------------

zq::win::LRESULT CTabAUserView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    const int row = change.row;
    switch (change.column) {
    case ColCheck: {
        if (s_UserListRow* listed = m_listed.Find(m_grid->Data().GetRow(row).rID))
            listed->mark = change.newValue.Int() != 0 ? 1 : 0;
        CExtGridRedrawLock lock(*m_grid);
        FillRow(row);
        return 1;
    }
    case ColLocalAccess:
        return OnLocalAccessChanged(row, change.newValue.Int() != 0);
    case ColName:
        // The name is changed in the user's record window.
        if (s_DynServices* s = Services())
            s->OpenRecord(m_grid->Data().GetRow(row).rID);
        return 0;
    default:
        return 0;
    }
}

int CTabAUserView::OnLocalAccessChanged(int row, bool allow)
{
    CDynDatabase* facade = Facade();
    s_DynServices* s = Services();
    if (!facade || !s || !RequireAdministrator(facade, QStringLiteral("CTabAUserView::OnCellChanged")))
        return 0;
    const std::int64_t id = m_grid->Data().GetRow(row).key;
    s_AUser user;
    if (!facade->m_tabAUser.GetElement(facade->m_database, id, user))
        return 0;
    // The record window may hold the same box: one place changes it at a time.
    if (s->GetRecordWindow(user.REG_ID)) {
        AppMessageBox(QStringLiteral("Record is opened"), MB_OK);
        return 0;
    }
    if ((allow ? LocalUserCreate(id) : LocalUserDrop(id)) != 1)
        return 0;
    m_logins.SetExists(user.NAME, allow);
    FillRow(row);
    return 1;
}

void CTabAUserView::OnRecordChanged(const s_RecordChange& change)
{
    if (change.objectType.OID != daoAUSER && change.registration.OID != daoAUSER)
        return;
    const int row = m_grid->Data().FindRowByRegID(change.registration.ID);
    if (row < 0)
        return;
    CDynDatabase* facade = Facade();
    // Its rights or its deletion may have changed.
    s_UserListRow* listed = m_listed.Find(change.registration.ID);
    if (listed && facade) {
        const std::int32_t mark = listed->mark;
        *listed = ReadListedUser(*facade, listed->ID, change.registration.ID);
        listed->mark = mark;
    }
    // A row not drawn yet is drawn from the user as it is then.
    if (listed && !m_grid->Data().IsMade(row)) {
        m_noticed.insert(listed->ID);
        return;
    }
    // The user's record window may have made or dropped the login: asked
    // again for this user only.
    s_AUser user;
    if (facade && facade->m_tabAUser.GetElement(facade->m_database, m_grid->Data().GetRow(row).key, user))
        RecheckLogin(user);
    FillRow(row);
}

void CTabAUserView::RecheckLogin(const s_AUser& user)
{
    if (m_logins.GetSource() == CLocalLogins::Source::NoServer)
        return;
    try {
        m_logins.SetExists(user.NAME, HostLoginLookup()(user.NAME));
    } catch (const CException& e) {
        ModuleLog().LogSource(QStringLiteral("CTabAUserView::OnRecordChanged"), LogLevel::Error, u"%s", e.GetMessage());
    }
}

// ---- commands -------------------------------------------------------------------

bool CTabAUserView::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case NewUserID:
    case CmdNew:
    case CmdRefresh:
    case CmdHideSelection:
    case CmdSaveInterface:
        state.enabled = true;
        return true;
    case CmdUpdatePermissions:
        state.enabled = GetSelectedCount() > 0;
        return true;
    default:
        return CItemFormView::onCommandState(id, state);
    }
}

bool CTabAUserView::onCommand(UINT id)
{
    switch (id) {
    case NewUserID:
        NewUser();
        return true;
    case CmdNew:
        // The list's menu, as the menu key shows it: what needs a row is
        // disabled while none is current.
        ShowGridFunctionMenu(Services(), *m_grid, this, QPoint(-1, -1), 0, 0, zq::frames::FunctionMenuAt::DataCell);
        return true;
    case CmdRefresh:
        Refresh();
        return true;
    case CmdHideSelection:
        HideSelection();
        return true;
    case CmdSaveInterface:
        SaveGridLayout(*m_grid, this);
        return true;
    case CmdUpdatePermissions:
        UpdatePermissions();
        return true;
    case zq::frames::CmdDelete:
        DeleteSelected();
        return true;
    default:
        break;
    }
    // Functions placed for this view (callbacks, views).
    if (s_DynServices* s = Services(); s && s->ExecuteFunction && s->ExecuteFunction(this, static_cast<int>(id), PopupPlace, 0))
        return true;
    return CItemFormView::onCommand(id);
}

void CTabAUserView::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    // The marked rows when the current one is marked, else the current row.
    zq::grid::GetGridSelection(*m_grid, items, current, 0, ColCheck);
}

int CTabAUserView::Find(int mode, const QString& text)
{
    return zq::grid::FindInGrid(*m_grid, mode, text);
}

void CTabAUserView::HideSelection()
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    m_listed.Hide(*m_grid, items);
}

void CTabAUserView::NewUser()
{
    CDynDatabase* facade = Facade();
    if (!facade || !RequireAdministrator(facade, QStringLiteral("CTabAUserView::NewUser")))
        return;
    s_AUser user;
    CTextEnter2 enter;
    QString proposal;
    for (;;) {
        if (!enter.Enter(proposal, QStringLiteral("Enter new unique user name"), 0))
            return;
        user.NAME = enter.Get();
        user.ABASE = facade->GetDBID();
        // A refused name (its message shown) is offered again; the failed
        // insert gave the row its empty IDs back.
        if (facade->m_tabAUser.Add(facade->m_database, &user) == 0)
            break;
        proposal = user.NAME;
    }
    facade->m_updater.RefreshBlocking(facade->m_database);
    InsertRow(user.ID);
    if (s_DynServices* s = Services())
        s->OpenRecord(user.REG_ID);
}

void CTabAUserView::UpdatePermissions()
{
    CDynDatabase* facade = Facade();
    s_DynServices* s = Services();
    if (!facade || !s || !RequireAdministrator(facade, QStringLiteral("CTabAUserView::UpdatePermissions")))
        return;
    // Permissions follow logins, which only a database server keeps.
    if (!CLocalLogins::HasServer(facade->m_database)) {
        AppMessageBox(CZQDynDBUserManager::EmbeddedText(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ZqIDList rIDs;
    GetSelectedRIDs(rIDs);
    CExtWaitCursor wait;
    QStringList noLogin;
    QStringList deleted;
    for (const std::int64_t rID : rIDs) {
        // A deleted user only names the records he owned: a login of his
        // name, made again outside the program, gets no rights from here.
        // (His record no longer leads to his row, so he is named by it.) A
        // user whose record could not be read cannot be told from one: the
        // update stops there, saying why.
        s_Registration reg;
        const RecordRead read = ReadRegistrationOf(*facade, rID, reg, false);
        if (read.state == RecordNow::Unread) {
            AppMessageBox(read.failure, MB_OK | MB_ICONERROR);
            return;
        }
        if (read.state == RecordNow::There && reg.IsDeleted()) {
            deleted << facade->m_database.SQL2String(
                QStringLiteral("SELECT NAME FROM %1 WHERE REG_ID = ?").arg(facade->m_tabAUser.GetTableName()), true,
                {zq::db::QueryParam::Int64(rID)});
            continue;
        }
        const std::int64_t id = facade->rID2ID(rID, true);
        s_AUser user;
        if (id <= 0 || !facade->m_tabAUser.GetElement(facade->m_database, id, user))
            continue;
        if (!CZQDynDBUserManager::IsValidLogin(user.NAME)) {
            noLogin << user.NAME;
            continue;
        }
        // A failing grant ends the command; the program reports it.
        const std::u16string name = user.NAME.toStdU16String();
        s->GrantPermissions(name.c_str());
    }
    if (!deleted.isEmpty())
        AppMessageBox(QStringLiteral("These users are deleted and get no permissions: %1")
                          .arg(deleted.join(QStringLiteral(", "))),
                      MB_OK | MB_ICONEXCLAMATION);
    if (!noLogin.isEmpty())
        AppMessageBox(QStringLiteral("These users cannot have a local database user, their names are no login names: %1")
                          .arg(noLogin.join(QStringLiteral(", "))),
                      MB_OK | MB_ICONEXCLAMATION);
}

void CTabAUserView::DeleteSelected()
{
    CDynDatabase* facade = Facade();
    if (!facade || !RequireAdministrator(facade, QStringLiteral("CTabAUserView::Delete")))
        return;
    ZqIDList rIDs;
    GetSelectedRIDs(rIDs);
    // A user record that goes must not leave a login with rights behind. The
    // logged user's own and the administrator's user never go (the host's
    // deletion says so): they are not sent to remove their logins first.
    CLocalLogins logins;
    logins.Load(facade->m_database, HostLoginLookup());
    const QString admin = facade->GetDBAdmin().trimmed();
    QStringList withLogin;
    for (const std::int64_t rID : rIDs) {
        s_AUser user;
        const std::int64_t id = facade->rID2ID(rID, true);
        if (id <= 0 || !facade->m_tabAUser.GetElement(facade->m_database, id, user))
            continue;
        const bool kept = id == facade->m_currentUserID || user.NAME.trimmed().compare(admin, Qt::CaseInsensitive) == 0;
        if (!kept && logins.Exists(user.NAME))
            withLogin << user.NAME;
    }
    if (!withLogin.isEmpty()) {
        AppMessageBox(QStringLiteral("Remove the local database user of %1 first (\"Local access allowed\"): a deleted "
                                     "user must not leave a login behind")
                          .arg(withLogin.join(QStringLiteral(", "))),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CItemFormView::onCommand(zq::frames::CmdDelete);
}
