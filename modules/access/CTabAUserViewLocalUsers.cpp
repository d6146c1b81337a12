// CTabAUserView::LocalUserCreate and LocalUserDrop: the login of a user on
// the database server, with its permissions in this database. The user form
// calls them too.
#include "modules/access/CTabAUserView.h"

#include "modules/access/AdminRule.h"
#include "modules/access/GuardModule.h"
#include "modules/access/LocalLogins.h"

#include "catalogue/CDAOTabAUser.h"
#include "catalogue/CZQDynDBUserManager.h"
#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/FormatString.h"
#include "dialogs/CPWDEnter.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "ui/WindowHelpers.h"

using namespace zq::guard;

namespace {

const QString CreateSource = QStringLiteral("CTabAUserView::LocalUserCreate");
const QString DropSource = QStringLiteral("CTabAUserView::LocalUserDrop");

// The user manager's rights statements need only the main connection.
class MainConnectionContext : public IDbUserContext
{
public:
    explicit MainConnectionContext(CExtDatabase& db) : m_db(db) {}
    CExtDatabase* MainConnection() override { return &m_db; }
    QString ProfileUser() const override { return {}; }
    QString ProfilePassword() const override { return {}; }
    QString ProfileOptions() const override { return {}; }
    QString ProfileDatabase() const override { return {}; }

private:
    CExtDatabase& m_db;
};

void Report(const QString& source, const CException& e)
{
    ModuleLog().LogSource(source, LogLevel::Error, u"%s", e.GetMessage().left(2048));
    e.ReportError();
}

// The user of the ID when a login may be made or dropped for it; otherwise
// the reason is shown and FALSE returned.
bool UserForLogin(CDynDatabase& facade, std::int64_t userID, const QString& source, s_AUser& user)
{
    if (!RequireAdministrator(&facade, source))
        return false;
    if (!facade.m_tabAUser.GetElement(facade.m_database, userID, user))
        return false;
    if (const QString refusal = CZQDynDBUserManager::LoginNameRefusal(user.NAME); !refusal.isEmpty()) {
        AppMessageBox(FormatString(u"'%s' cannot have a local database user: %s", user.NAME, refusal),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    try {
        if (!CLocalLogins::HasServer(facade.m_database)) {
            AppMessageBox(CZQDynDBUserManager::EmbeddedText(), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    } catch (const CException& e) {
        Report(source, e);
        return false;
    }
    return true;
}

// The login the program is connected with, or the database administrator's
// (DBADMIN): neither is removed from the user list.
bool IsOwnOrAdministratorsLogin(CDynDatabase& facade, const QString& name)
{
    const QString login = name.trimmed();
    try {
        return login.compare(facade.m_database.GetUser().trimmed(), Qt::CaseInsensitive) == 0
            || login.compare(facade.GetDBAdmin().trimmed(), Qt::CaseInsensitive) == 0;
    } catch (const CException& e) {
        // Not knowing whose login it is, it is kept.
        ModuleLog().LogSource(DropSource, LogLevel::Error, u"%s", e.GetMessage());
        return true;
    }
}

} // namespace

int CTabAUserView::LocalUserCreate(std::int64_t userID)
{
    CDynDatabase* facade = Facade();
    s_DynServices* s = State().services;
    s_AUser user;
    if (!facade || !s || !UserForLogin(*facade, userID, CreateSource, user))
        return 0;
    // A deleted user only names the records he owned: he logs in no more.
    // A user whose record could not be read cannot be told from one: refused, saying why.
    s_Registration reg;
    if (const RecordRead read = ReadRegistrationOf(*facade, user.REG_ID, reg, false); read.state == RecordNow::Unread) {
        AppMessageBox(read.failure, MB_OK | MB_ICONERROR);
        return 0;
    } else if (read.state == RecordNow::There && reg.IsDeleted()) {
        AppMessageBox(FormatString(u"'%s' is a deleted user and cannot have a local database user", user.NAME),
                      MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    CPWD2Enter password(FormatString(u"Enter password for local DB user '%s'", user.NAME), 0);
    if (!password.Enter())
        return 0;
    CExtWaitCursor wait;
    const std::u16string name = user.NAME.toStdU16String();
    bool created = false;
    try {
        s->CreateDBUser(name.c_str(), password.Get().toStdU16String().c_str());
        created = true;
        s->GrantPermissions(name.c_str());
    } catch (const CException& e) {
        Report(CreateSource, e);
        // A login without its permissions is taken back: all or nothing.
        if (created) {
            try {
                s->DropDBUser(name.c_str());
            } catch (const CException& drop) {
                ModuleLog().LogSource(CreateSource, LogLevel::Error, u"%s", drop.GetMessage().left(2048));
            }
        }
        return 0;
    }
    return 1;
}

int CTabAUserView::LocalUserDrop(std::int64_t userID)
{
    CDynDatabase* facade = Facade();
    s_DynServices* s = State().services;
    s_AUser user;
    if (!facade || !s || !UserForLogin(*facade, userID, DropSource, user))
        return 0;
    if (IsOwnOrAdministratorsLogin(*facade, user.NAME)) {
        AppMessageBox(FormatString(u"'%s' is your own login: as the database administrator you cannot remove it, you "
                                   u"would lock yourself and everybody you administer out of the database.",
                                   user.NAME),
                      MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (AppMessageBox(FormatString(u"Are you sure you want to remove local DB user '%s' ?", user.NAME), MB_OKCANCEL) != IDOK)
        return 0;
    CExtWaitCursor wait;
    const std::u16string name = user.NAME.toStdU16String();
    try {
        s->DropDBUser(name.c_str());
    } catch (const CException& e) {
        Report(DropSource, e);
        return 0;
    }
    // The permissions go with the login: a later login of that name starts
    // without them.
    try {
        MainConnectionContext context(facade->m_database);
        CZQDynDBUserManager manager;
        manager.SetContext(&context);
        manager.DropPermissions(user.NAME);
    } catch (const CException& e) {
        Report(DropSource, e);
    }
    return 1;
}
