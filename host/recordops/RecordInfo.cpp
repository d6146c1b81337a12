// The record details (slot 52) and the two dialogs that live until the
// application quits.
#include "host/recordops/RecordInfo.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"
#include "host/recordops/CRecordDetailsDlg.h"
#include "host/recordops/CRecordInfoDlg.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/RecordGoneMessage.h"
#include "platform/qtlayer/Fonts.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace zq::host::recordops {

namespace {

// The dialogs are made on first use and go when the application quits. A
// dialog still held when the program's statics go (no application object
// any more) is left to the process end: a widget cannot be destroyed then.
struct InfoDialogs {
    std::unique_ptr<CRecordInfoDlg> info;
    std::unique_ptr<CRecordDetailsDlg> details;
    bool quitHooked = false;

    ~InfoDialogs()
    {
        if (!QCoreApplication::instance()) {
            (void)info.release();
            (void)details.release();
        }
    }

    void HookQuit()
    {
        if (quitHooked || !QCoreApplication::instance())
            return;
        quitHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { ReleaseRecordInfoDialogs(); });
    }
};

InfoDialogs& Dialogs()
{
    static InfoDialogs dialogs;
    return dialogs;
}

} // namespace

CRecordInfoDlg& RecordInfoDialog()
{
    InfoDialogs& d = Dialogs();
    if (!d.info) {
        d.info = std::make_unique<CRecordInfoDlg>();
        d.HookQuit();
    }
    return *d.info;
}

CRecordDetailsDlg& RecordDetailsDialog()
{
    InfoDialogs& d = Dialogs();
    if (!d.details) {
        d.details = std::make_unique<CRecordDetailsDlg>();
        d.HookQuit();
    }
    return *d.details;
}

CRecordDetailsDlg* ExistingRecordDetailsDialog() { return Dialogs().details.get(); }

void ReleaseRecordInfoDialogs()
{
    Dialogs().info.reset();
    Dialogs().details.reset();
}

void ShowRecordInfo(std::int64_t rID, int reuse)
{
    CDynDatabase* db = info::Database();
    if (!db) {
        zq::RootLog().LogSource(QStringLiteral("ShowRecordInfo"), LogLevel::Error, u"Not connected");
        return;
    }
    if (!Context().developer) {
        CRecordInfoDlg& dlg = RecordInfoDialog();
        s_Registration reg;
        // Read past the cache: the details show what is stored now. Without
        // a record the dialog opens empty; a record that could not be read
        // is said as such, not as gone.
        if (const RecordRead read = ReadRegistrationOf(*db, rID, reg, false); rID != 0 && read.state != RecordNow::There) {
            if (read.state == RecordNow::Unread)
                AppMessageBox(read.failure);
            else
                zq::frames::SayRecordGone(rID);
            return;
        }
        dlg.registration = reg;
        dlg.DoModal();
        return;
    }
    const QString rid = rID ? db->rID2RID(rID, false) : QString();
    if (reuse) {
        RecordDetailsDialog().ShowModeless(rid);
        return;
    }
    CRecordDetailsDlg dlg;
    dlg.DoModal(rid);
}

namespace info {

CDynDatabase* Database() { return Context().database; }

QString UserText(CDynDatabase& db, std::int64_t user)
{
    return user ? db.m_tabAUser.GetDisplayValue(db.m_database, user, ActualLanguage(), 0).GetText() : QString();
}

QString LanguageText(CDynDatabase& db, std::int64_t language)
{
    return language ? db.m_tabLanguageDomain.GetDisplayValue(db.m_database, language, ActualLanguage(), 0).GetText()
                    : QString();
}

QString ObjectTypeName(CDynDatabase& db, std::int64_t rID)
{
    s_ObjectType type;
    return db.rID2ObjectType(type, rID, true).NAME;
}

CExtIDArray RoutedDatabases(CDynDatabase& db)
{
    CExtDatabase& con = db.m_database;
    CExtIDArray bases;
    db.m_tabABase.GetRoutedDBs(con, db.m_DBID, bases, true);
    // By ID, whatever order the cache keeps the rows in.
    std::sort(bases.begin(), bases.end());
    const std::int32_t parent = db.m_tabABase.GetRoutingDB(con, db.m_DBID);
    if (parent != 0) {
        const std::int64_t parentBase = db.m_tabABase.FindDB(con, parent);
        if (parentBase > 0)
            bases.push_back(parentBase);
    }
    return bases;
}

QString TimeText(const CTimestamp& time) { return time.IsNull() ? QString() : time.Format(TS_DATETIME); }

void SetDialogFont(QWidget* dialog) { dialog->setFont(zq::win::dialogFont(8)); }

void SetId(QWidget* widget, int id) { zq::win::setCtrlId(widget, id); }

} // namespace info
} // namespace zq::host::recordops
