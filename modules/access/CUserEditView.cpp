// CUserEditView: the user's record form, its permission grid, the choices of
// home database, groups and account, the local database user and the save of
// everything in one transaction.
#include "modules/access/CUserEditView.h"

#include "modules/access/AdminRule.h"
#include "modules/access/CTabAUserView.h"
#include "modules/access/GridSetup.h"
#include "modules/access/GuardModule.h"
#include "modules/access/LocalLogins.h"
#include "modules/access/UserListTexts.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/CSortedTextList.h"
#include "core/SelectRow.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtCombo.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

using zq::win::UINT;
using namespace zq::guard;
using zq::guard::CLocalLogins;

namespace {

// Served by this form itself: onCommandState keeps it enabled and onCommand stores the grid's
// layout for it.
constexpr UINT CmdSaveInterface = 33083;
// The relation ChooseAccount passes to SelectRelRecord when the account record is picked.
constexpr std::int64_t UserAccountRelation = 11002;
// Shown for the choice of value 0 in the default group list, so that a group once set can be taken
// away again.
const QString NoGroupText = QStringLiteral("------------");

s_DynServices* Services() { return State().services; }

// Falls back to 0 when the services or their language function are not there, so callers can pass
// the result on without a check.
std::int64_t Language()
{
    s_DynServices* s = Services();
    return s && s->GetActualLanguage ? s->GetActualLanguage() : 0;
}

// Sets the control ID and hands the same widget back with its own type, so creating, numbering and
// storing a widget fit in one expression.
template <typename W>
W* Named(W* widget, int id)
{
    zq::win::setCtrlId(widget, id);
    return widget;
}

} // namespace

// Only builds and connects the widgets; the grid gets its columns in OnInitialUpdate and the data
// comes with Reload. The counter `line` is the layout row: it is raised with the last widget
// placed in a row, so widgets sharing a row must be added before that.
CUserEditView::CUserEditView(QWidget* parent)
    : CRecordFormView(parent)
{
    auto* layout = new QGridLayout(this);
    int line = 0;
    m_name = Named(new QLineEdit(this), IdName);
    m_name->setObjectName(QStringLiteral("userName"));
    m_name->setReadOnly(true);
    layout->addWidget(new QLabel(QStringLiteral("Username"), this), line, 0);
    layout->addWidget(m_name, line++, 1, 1, 2);
    m_localAccess = Named(new QCheckBox(QStringLiteral("Local database access allowed"), this), IdLocalAccess);
    layout->addWidget(m_localAccess, line++, 1, 1, 2);
    auto* separator = Named(new QFrame(this), IdSeparator);
    separator->setFrameShape(QFrame::HLine);
    separator->setFixedHeight(2);
    layout->addWidget(separator, line++, 0, 1, 3);

    auto* homeButton = Named(new QPushButton(QStringLiteral("Home database..."), this), IdHomeDatabase);
    m_homeNumber = Named(new QLineEdit(this), IdHomeNumber);
    m_homeText = Named(new QLineEdit(this), IdHomeText);
    m_homeText->setReadOnly(true);
    layout->addWidget(homeButton, line, 0);
    layout->addWidget(m_homeNumber, line, 1);
    layout->addWidget(m_homeText, line++, 2);

    auto* groupsButton = Named(new QPushButton(QStringLiteral("Member of &groups..."), this), IdGroups);
    m_groupNames = Named(new QPlainTextEdit(this), IdGroupNames);
    m_groupNames->setReadOnly(true);
    m_groupNames->setMaximumHeight(60);
    layout->addWidget(groupsButton, line, 0, Qt::AlignTop);
    layout->addWidget(m_groupNames, line++, 1, 1, 2);

    layout->addWidget(new QLabel(QStringLiteral("Objects permissions"), this), line++, 0, 1, 3);
    m_grid = Named(new CExtGrid(this), IdGrid);
    layout->addWidget(m_grid, line++, 0, 1, 3);
    // The counter has already moved past the grid, so line - 1 is the grid's own row; it takes the
    // spare height when the window grows.
    layout->setRowStretch(line - 1, 1);
    // The form shows its functions on any right click the grid's own menu does not take.
    InstallGridFunctionMenu(State().services, *m_grid, this, zq::frames::FunctionMenuAt::Anywhere);

    auto* accountButton = Named(new QPushButton(QStringLiteral("&Account..."), this), IdAccount);
    m_accountText = Named(new QLineEdit(this), IdAccountText);
    m_accountText->setReadOnly(true);
    layout->addWidget(accountButton, line, 0);
    layout->addWidget(m_accountText, line++, 1, 1, 2);

    m_note = Named(new QPlainTextEdit(this), IdNote);
    m_note->setMaximumHeight(80);
    layout->addWidget(new QLabel(QStringLiteral("Note"), this), line, 0, Qt::AlignTop);
    layout->addWidget(m_note, line++, 1, 1, 2);
    layout->setColumnStretch(2, 1);
    // Reload enables or disables these together by the administrator's right. The grid is not
    // among them, which is why OnCellChanged and OnFillChoices test m_mayChange themselves.
    m_editors = {homeButton, m_homeNumber, groupsButton, accountButton, m_note, m_localAccess};

    connect(homeButton, &QPushButton::clicked, this, [this] { ChooseHomeDatabase(); });
    connect(groupsButton, &QPushButton::clicked, this, [this] { ChooseGroups(); });
    connect(accountButton, &QPushButton::clicked, this, [this] { ChooseAccount(); });
    // The signal is clicked and not toggled, because setChecked does not emit clicked. Reload and
    // OnLocalAccess can therefore set the box without creating or dropping a login.
    connect(m_localAccess, &QCheckBox::clicked, this, [this] { OnLocalAccess(); });
    // textChanged also comes for setText, so ChooseHomeDatabase only has to set the number. During
    // Reload the text is still refreshed, but Changed ignores the call.
    connect(m_homeNumber, &QLineEdit::textChanged, this, [this] {
        ShowHomeText();
        Changed();
    });
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
}

void CUserEditView::OnInitialUpdate()
{
    // Without the account table ChooseAccount returns at once.
    m_accounts = Facade() && Facade()->m_tableList.Exists(daoACCOUNT);
    using namespace zq::grid;
    // The order must match the column indexes ColObject, ColCreate and ColDefaultGroup, by which
    // FillPermissions writes cells and OnCellChanged tells edits apart.
    const std::vector<s_GridColumn> columns = {
        GridColumn(u"Object", GD_EDITTEXT, 1000, false, EditTextWhole),
        GridColumn(u"Create", GD_CHECK, 400, true, CheckMarkOption() << 16),
        GridColumn(u"Default group", GD_CHOICE, 1000, true),
        s_GridColumn {},
    };
    // Must come before the base class's update: that one leads to Reload, and FillPermissions
    // writes into these columns.
    SetUpGrid(*m_grid, this, columns, 400, false);
    // The framework's own update loads the record (Reload).
    CRecordFormView::OnInitialUpdate();
}

// ---- reload ------------------------------------------------------------------------

void CUserEditView::Reload()
{
    CRecordFormView::Reload();
    CDynDatabase* facade = Facade();
    if (!facade)
        return;
    // Filling the fields emits textChanged, whose handlers call Changed. While this flag is set,
    // Changed does nothing, so loading a record does not count as an edit.
    m_filling = true;
    CDynDatabase& f = *facade;
    // Emptied first, so that nothing of the user shown before stays behind if the lookup finds no
    // row.
    m_user = s_AUser();
    // The form knows its record by the registration's rID; the memberships and permissions below
    // are looked up by the user's own ID, so the user has to be read before them.
    f.m_tabAUser.GetElement(f.m_database, f.rID2ID(GetRegID(), true), m_user);
    m_groups.clear();
    CAUserGroupArray memberships;
    f.m_tabAUserGroup.FindByUser(f.m_database, m_user.ID, memberships);
    for (const s_AUserGroup& m : memberships)
        m_groups.push_back(m.AGROUP);
    m_permissions.clear();
    CAUserObjectArray permissions;
    f.m_tabAUserObject.Find(f.m_database, m_user.ID, permissions);
    m_permissions.assign(permissions.begin(), permissions.end());
    // Goes into the registration the base form holds; WriteRows stores that same object when it
    // was modified.
    f.rID2RElem(m_user.REG_ID, HeldRegistration(), true);

    m_name->setText(m_user.NAME);
    m_localAccess->setChecked(LoginExists());
    // When the number differs from the one shown, this already runs ShowHomeText through
    // textChanged. With an equal number no signal comes, so the text is also set explicitly below.
    m_homeNumber->setText(QString::number(m_user.ABASE));
    // A number no database has shows itself here ("7 ???").
    m_homeText->setText(HomeDatabaseText(f, m_user.ABASE, Language()));
    ShowGroupNames();
    FillPermissions();
    m_accountText->setText(AccountText(f, m_user.ACCOUNT_RID, Language()));
    m_note->setPlainText(m_user.NOTE);
    // Others than the database administrator only read the user.
    m_mayChange = IsAdministrator(facade);
    // The edit handlers test m_mayChange as well, so both follow the right found at this reload.
    for (QWidget* w : m_editors)
        w->setEnabled(m_mayChange);
    m_filling = false;
    // Comes after all fields are filled, so the form starts out unchanged.
    SetModified(0, true, false);
}

void CUserEditView::ShowHomeText()
{
    CDynDatabase* facade = Facade();
    if (!facade)
        return;
    bool ok = false;
    const int number = m_homeNumber->text().trimmed().toInt(&ok);
    const std::int64_t base = ok ? facade->m_tabABase.FindDB(facade->m_database, number) : 0;
    m_homeText->setText(base ? facade->m_tabABase.GetDisplayValue(facade->m_database, base, Language(), 0).GetText()
                             : QStringLiteral("???"));
}

// Group 0 means no group and gives an empty text, which FillPermissions relies on for objects
// without a default group.
QString CUserEditView::GroupText(std::int64_t group) const
{
    CDynDatabase* facade = Facade();
    if (!facade || group == 0)
        return {};
    return facade->m_tabAGroup.GetDisplayValue(facade->m_database, group, Language(), 0).GetText();
}

// Shows m_groups as it stands in the form, including a choice not saved yet. The list sorts the
// names, so the order of m_groups does not matter for the display.
void CUserEditView::ShowGroupNames()
{
    CSortedTextList names;
    for (const std::int64_t group : m_groups)
        names.Add(group, GroupText(group));
    m_groupNames->setPlainText(names.Join(QStringLiteral("; ")).GetText());
}

// Gives end() when the user has no permission for the object. The iterator points into
// m_permissions, so it must not be used after an entry is added or erased.
std::vector<s_AUserObject>::iterator CUserEditView::Permission(std::int64_t oid)
{
    return std::find_if(m_permissions.begin(), m_permissions.end(), [oid](const s_AUserObject& p) { return p.OID == oid; });
}

// Makes one row for every object kind kept, whether or not the user may create it; the tick comes
// from m_permissions, which must be loaded before.
void CUserEditView::FillPermissions()
{
    CDynDatabase* facade = Facade();
    if (!facade)
        return;
    CDynDatabase& f = *facade;
    // The object kinds of user space: tables whose ATABLE.TYPE has bit 6.
    CExtIDArray objects;
    f.m_tabObject.GetIDs(f.m_database, objects);
    std::vector<std::int64_t> kept;
    for (const std::int64_t id : objects) {
        s_ATable table;
        // Bit 6 is the mask 0x40: a TYPE of 0x41 gives 0x40 and is kept, a TYPE of 0x21 gives 0
        // and is left out. The row read must also carry the object's own ID.
        if (f.m_tabATable.GetElement(f.m_database, id, table) && table.ID == id && (table.TYPE & 0x40) != 0)
            kept.push_back(id);
    }
    CExtGridRedrawLock lock(*m_grid);
    m_grid->SaveViewState();
    // The objects are collected first because the row count has to be set before keys and cells
    // can be written.
    m_grid->SetRowCount(static_cast<int>(kept.size()));
    int row = 0;
    for (const std::int64_t id : kept) {
        // The edit handlers find the permission by this key and not by the row's position.
        m_grid->Data().GetRow(row).key = id;
        s_Object object;
        f.m_tabObject.GetElement(f.m_database, id, object);
        m_grid->SetCell(row, ColObject, object.NAME);
        const auto permission = Permission(id);
        // A permission has no flag of its own: having an entry in m_permissions is the tick. The
        // iterator may be read only in that case, hence the test before DEFAULT_GROUP.
        const int create = permission != m_permissions.end() ? 1 : 0;
        const std::int64_t group = create ? permission->DEFAULT_GROUP : 0;
        const QString text = GroupText(group);
        m_grid->SetCell(row, ColCreate, &create);
        m_grid->SetCell(row, ColDefaultGroup, group, &text);
        ++row;
    }
    m_grid->RestoreViewState();
}

// ---- edits -----------------------------------------------------------------------

void CUserEditView::Changed()
{
    if (!m_filling)
        SetModified(1, true, false);
}

// Takes an edit into m_permissions, from where only Save writes it to the database. Returns 1 when
// the edit was taken and the form marked as changed, 0 when it was not: no right to change, an
// invalid row, another column, or a default group for an unticked object.
int CUserEditView::OnCellChanged(const zq::grid::s_GridCellChange& change)
{
    if (!m_mayChange || !m_grid->Data().IsValidRow(change.row))
        return 0;
    const std::int64_t oid = m_grid->Data().GetRow(change.row).key;
    const QString none;
    switch (change.column) {
    case ColCreate:
        if (change.newValue.Int() != 0) {
            // An object already in the list is not added a second time, since WriteRows would
            // write one row per entry.
            if (Permission(oid) == m_permissions.end()) {
                // Only the object is set here; WriteRows fills in the user and the registration
                // when it saves.
                s_AUserObject p;
                p.OID = oid;
                m_permissions.push_back(p);
            }
        } else if (const auto p = Permission(oid); p != m_permissions.end()) {
            m_permissions.erase(p);
        }
        // The default group belongs to the permission, so its cell is emptied whether the object
        // was just ticked or unticked.
        m_grid->SetCell(change.row, ColDefaultGroup, std::int64_t(0), &none);
        break;
    case ColDefaultGroup: {
        const auto p = Permission(oid);
        // Without a permission there is no entry that could hold the group.
        if (p == m_permissions.end())
            return 0;
        p->DEFAULT_GROUP = change.newValue.Int64();
        break;
    }
    default:
        return 0;
    }
    SetModified(1, true, false);
    return 1;
}

// Offers a default group only for a ticked object, and only from the groups chosen in the form,
// saved or not. Returns -1 when there is nothing to offer, 0 when the list was filled.
int CUserEditView::OnFillChoices(const zq::grid::s_GridCellRequest& request, CExtCombo* combo)
{
    if (!m_mayChange || !combo || !m_grid->Data().IsValidRow(request.row) ||
        Permission(m_grid->Data().GetRow(request.row).key) == m_permissions.end())
        return -1;
    for (const std::int64_t group : m_groups)
        combo->AddItem(GroupText(group), group);
    // Added after the groups; its value 0 reaches OnCellChanged as a default group of none.
    combo->AddItem(NoGroupText, 0);
    return 0;
}

void CUserEditView::ChooseHomeDatabase()
{
    CDynDatabase* facade = Facade();
    s_DynServices* s = Services();
    if (!facade || !s || !m_mayChange)
        return;
    // Text that is no number gives 0 here, which merely decides the row ticked at the start.
    const int current = m_homeNumber->text().trimmed().toInt();
    QList<s_SelectRow> rows;
    facade->m_tabABase.WalkRows(facade->m_database, [&](std::int64_t, const s_ABase& base) {
        // The rows carry DB_ID, not the key of the ABASE row, because the number field and the
        // user's ABASE hold the database number.
        rows.append(s_SelectRow(base.DB_ID, base.NAME, base.DB_ID == current ? 1 : 0, 0, 0));
        return true;
    });
    if (s->SelectRows(&rows, 0, 1, 1) != 1)
        return;
    for (const s_SelectRow& row : rows)
        if (row.ticked) {
            m_homeNumber->setText(QString::number(row.ID));  // shows its text and marks the form
            break;
        }
}

void CUserEditView::ChooseGroups()
{
    CDynDatabase* facade = Facade();
    s_DynServices* s = Services();
    if (!facade || !s || !m_mayChange)
        return;
    // Lists every group with the present members ticked, so the answer can replace m_groups as a
    // whole instead of being merged into it.
    QList<s_SelectRow> rows;
    CExtIDArray groups;
    facade->m_tabAGroup.GetIDs(facade->m_database, groups);
    for (const std::int64_t group : groups) {
        const bool member = std::find(m_groups.begin(), m_groups.end(), group) != m_groups.end();
        rows.append(s_SelectRow(group, GroupText(group), member ? 1 : 0, 0, 0));
    }
    // Any other answer leaves before m_groups is cleared, so the memberships stay as they were.
    if (s->SelectRows(&rows, 0, 0xFFFFFFFFu, 1) != 1)
        return;
    // A default group the user leaves stays until it is changed.
    m_groups.clear();
    for (const s_SelectRow& row : rows)
        if (row.ticked)
            m_groups.push_back(row.ID);
    ShowGroupNames();
    SetModified(1, true, false);
}

void CUserEditView::ChooseAccount()
{
    CDynDatabase* facade = Facade();
    s_DynServices* s = Services();
    if (!facade || !s || !m_accounts || !m_mayChange)
        return;
    // The user stores the account as a RID while the selection works with an rID, so it is
    // converted here and back again below. 0 stands for no account yet.
    std::int64_t rID = m_user.ACCOUNT_RID.isEmpty() ? 0 : facade->RID2rID(m_user.ACCOUNT_RID, true);
    // A refused selection or an empty result keeps the present account.
    if (!s->SelectRelRecord(&rID, UserAccountRelation, m_user.REG_ID, 0, 0, nullptr, 0) || rID == 0)
        return;
    // Written straight into m_user, so the choice waits there until Save; a Reload before that
    // discards it.
    m_user.ACCOUNT_RID = facade->rID2RID(rID, true);
    m_accountText->setText(facade->rID2Text(rID, Language(), 0).GetText());
    SetModified(1, true, false);
}

bool CUserEditView::LoginExists() const
{
    // An embedded database has no server and so no logins to ask about.
    CDynDatabase* facade = Facade();
    s_DynServices* s = Services();
    if (!facade || !s || !s->DBUserExists || !CLocalLogins::HasServer(facade->m_database))
        return false;
    // Kept in a variable because DBUserExists gets a bare pointer into it.
    const std::u16string login = m_user.NAME.toStdU16String();
    try {
        return s->DBUserExists(login.c_str()) != 0;
    } catch (const CException& e) {
        // A failed query is logged and counts as no login: Reload then shows the box unticked
        // instead of breaking off.
        ModuleLog().LogSource(QStringLiteral("CUserEditView::LoginExists"), LogLevel::Error, u"%s", e.GetMessage());
        return false;
    }
}

void CUserEditView::OnLocalAccess()
{
    s_DynServices* s = Services();
    if (!s || !m_mayChange)
        return;
    // The box has already changed when clicked arrives, so this is the state asked for. It is
    // compared with the server and not with the former tick: ticked with no login creates one,
    // unticked with a login drops it, and the other two cases need no work. This takes effect at
    // once and does not wait for Save.
    const bool wanted = m_localAccess->isChecked();
    const bool exists = LoginExists();
    int done = 0;
    if (wanted && !exists)
        done = CTabAUserView::LocalUserCreate(m_user.ID);
    else if (!wanted && exists)
        done = CTabAUserView::LocalUserDrop(m_user.ID);
    else
        return;
    if (done != 1) {
        // The login was not made or dropped, for instance because the question was cancelled, so
        // the tick goes back. setChecked emits no clicked, so this method is not entered again.
        m_localAccess->setChecked(!wanted);
        return;
    }
    // The user list shows the login too.
    s->NotifyRecordChanged(m_user.REG_ID, this);
}

// ---- save ------------------------------------------------------------------------

void CUserEditView::Save()
{
    // The right is checked again here, whatever m_mayChange was set to at the last reload.
    CDynDatabase* facade = Facade();
    if (!facade || !RequireAdministrator(facade, QStringLiteral("CUserEditView::Save")))
        return;
    bool ok = false;
    // Spaces around the number are accepted: " 12 " gives 12, while an empty field or "12a" leaves
    // ok false and nothing is written.
    const int home = m_homeNumber->text().trimmed().toInt(&ok);
    if (!ok) {
        AppMessageBox(QStringLiteral("The home database must be a database number"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CExtWaitCursor wait;
    // Only ABASE and NOTE are taken over from the fields below, so this copy is enough to undo
    // them in m_user after a failure. m_groups and m_permissions are only read while writing.
    const s_AUser entered = m_user;
    m_user.ABASE = home;
    m_user.NOTE = m_note->toPlainText();
    CExtDatabase& db = facade->m_database;
    try {
        // Commit is reached only when WriteRows threw nothing, so the user, the memberships, the
        // permissions and the registration are stored together or not at all.
        zq::db::TransactionScope transaction(db);
        WriteRows(*facade);
        transaction.Commit();
    } catch (const CDBException& e) {
        // The form keeps what was entered and stays changed.
        m_user = entered;
        ModuleLog().LogSource(QStringLiteral("CUserEditView::Save"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return;
    }
    SetModified(0, true, true);
    // Comes before the notice and Reload, since both lead to the saved rows being read again.
    facade->m_updater.RefreshBlocking(db);
    if (s_DynServices* s = Services())
        s->NotifyRecordChanged(m_user.REG_ID, nullptr);
    Reload();
}

// Runs inside the transaction opened by Save and leaves errors to it as exceptions. That matters
// because the old rows are deleted before the new ones are added: a failure in between must not be
// committed.
void CUserEditView::WriteRows(CDynDatabase& facade)
{
    CExtDatabase& db = facade.m_database;
    // Add receives a pointer, so it is given a copy; the rows below take their ID and registration
    // from that copy, while m_user stays as Save set it.
    s_AUser user = m_user;
    facade.m_tabAUser.Add(db, &user);
    // Every membership and permission of the user is written again.
    const auto replaceAll = [&](const QString& table) {
        // For user 15 this deletes the rows of the given table whose AUSER is 15 and leaves those
        // of other users alone.
        db.ExecuteSQL(QStringLiteral("DELETE FROM \"%1\" WHERE AUSER = %2").arg(table).arg(user.ID));
    };
    // Deleting first means a group left out in the form needs no separate removal: it is simply
    // not added again.
    replaceAll(facade.m_tabAUserGroup.GetTableName());
    for (const std::int64_t group : m_groups) {
        s_AUserGroup row;
        row.REG_ID = user.REG_ID;
        row.AGROUP = group;
        row.AUSER = user.ID;
        facade.m_tabAUserGroup.Add(db, &row);
    }
    replaceAll(facade.m_tabAUserObject.GetTableName());
    for (const s_AUserObject& permission : m_permissions) {
        // A fresh row for each entry: of the entry held in the form only the object and its
        // default group are carried over, so loaded and newly ticked permissions are written
        // alike.
        s_AUserObject row;
        row.REG_ID = user.REG_ID;
        row.AUSER = user.ID;
        row.OID = permission.OID;
        row.DEFAULT_GROUP = permission.DEFAULT_GROUP;
        facade.m_tabAUserObject.Add(db, &row);
    }
    // Written only when changed in the form; it is the object Reload filled.
    if (IsRegistrationModified())
        facade.m_tabRegistration.Add(db, &HeldRegistration());
}

// ---- messages and commands ---------------------------------------------------------

zq::win::LRESULT CUserEditView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_CELLCHANGED:
        // For both grid messages wParam is a pointer to the grid's data and is used only during
        // this call; the return value is the grid's answer. For the choices, lParam is the combo
        // to fill.
        return OnCellChanged(*reinterpret_cast<const zq::grid::s_GridCellChange*>(wParam));
    case zq::win::WM_GRID_FILLCHOICES:
        return OnFillChoices(*reinterpret_cast<const zq::grid::s_GridCellRequest*>(wParam),
                             reinterpret_cast<CExtCombo*>(lParam));
    default:
        return CRecordFormView::windowProc(msg, wParam, lParam);
    }
}

bool CUserEditView::onCommandState(UINT id, zq::win::CmdState& state)
{
    // The last argument is true here, where the grid is only asked about the command, and false in
    // onCommand, where it carries it out.
    if (zq::grid::ExtGridOnCommand(*m_grid, id, true))
        return true;
    if (id == CmdSaveInterface) {
        state.enabled = true;
        return true;
    }
    return CRecordFormView::onCommandState(id, state);
}

bool CUserEditView::onCommand(UINT id)
{
    // The grid's own commands (its right-click menu), then the form's, then
    // the functions placed for the form.
    if (zq::grid::ExtGridOnCommand(*m_grid, id, false))
        return true;
    if (id == CmdSaveInterface) {
        SaveGridLayout(*m_grid, this);
        return true;
    }
    if (CRecordFormView::onCommand(id))
        return true;
    s_DynServices* s = State().services;
    // A result other than 0 means a function took the command; without the services or the
    // function the command counts as not handled.
    return s && s->ExecuteFunction && s->ExecuteFunction(this, static_cast<int>(id), DYNPLACE_POPUP, 0) != 0;
}
