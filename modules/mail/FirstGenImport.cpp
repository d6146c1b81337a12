// The first-generation import's entry points.
#include "modules/mail/FirstGenImport.h"

#include "modules/mail/CEMailDlg.h"
#include "modules/mail/CEMailListDlg.h"
#include "modules/mail/FirstGenReader.h"
#include "modules/mail/FirstGenStore.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailSession.h"
#include "modules/mail/MailTempFolder.h"

#include "platform/mailclient/MailError.h"

#include "dialogs/CPendingDlgThr.h"

#include "facade/CDynDatabase.h"

#include "ui/WindowHelpers.h"

#include "core/AppMessageBox.h"
#include "core/CZQException.h"
#include "core/CException.h"

#include <QFile>
#include <QPointer>

#include <memory>

namespace zq::mail {
namespace {

constexpr qsizetype FirstGenMaxErrorText = 1024;

// The host may end every top-level window before the library unloads: the
// pointer follows the dialog's life.
QPointer<CEMailListDlg>& ListDialogSlot()
{
    static QPointer<CEMailListDlg> dialog;
    return dialog;
}

// Shows the newest sent message until the user stores it ("&OK"), skips
// it ("&Cancel") or reads it again ("Co&ntinue").
void ImportLastSentLoop(MailSession& session, CPendingDlgThr& progress, std::int64_t parent)
{
    MailTempFolder folder;
    if (!folder.IsValid())
        throw CZQException(QStringLiteral("The temporary folder for the mail cannot be made"));
    const FirstGenReadOptions options {session.Version(), folder.Path(), FirstGenDateRule::SentOn};
    for (;;) {
        const std::optional<zq::mailclient::MailItemRef> last = session.Client().lastSent();
        if (!last) {
            progress.Wait(QStringLiteral("Nothing selected"), 1);
            return;
        }
        s_EMailInfo info;
        info.parent = parent;
        info.sent = 1;
        ReadFirstGenMessage(*session.Client().open(*last), info, options);
        CEMailDlg dialog(info);
        const int code = dialog.Run();
        if (code == CEMailDlg::EndContinue) {
            QFile::remove(info.messageFile);
            continue;
        }
        if (code != IDOK)
            return;
        FirstGenStoreOptions store;
        store.markReceived = true;
        store.ask = [&progress](const QString& question) { return progress.Wait(question, 1 | 2) == 1; };
        StoreFirstGenMessage(info, store);
        if (info.noteRID > 0 && parent == 0 && State().services)
            State().services->ShowRecordInView(info.noteRID, NoteManagerView);
        return;
    }
}

// A query is answered "enabled" at once; true when the command is to run.
bool ToRun(s_DynFunctionParam* param)
{
    if (param && param->mode == DYNMODE_QUERY)
        param->result = 1;
    return param && param->mode != DYNMODE_QUERY;
}

void ShowCommandError(CPendingDlgThr& progress, const QString& text)
{
    ModuleLog().LogSource(QStringLiteral("CZQ_MSOutlook::ImportMailLastSent"), LogLevel::Error, u"%s", text);
    progress.Wait((QStringLiteral("ERROR: ") + text).left(FirstGenMaxErrorText), 2);
}

} // namespace

void DestroyFirstGenListDialog()
{
    delete ListDialogSlot().data();
    ListDialogSlot().clear();
}

void DragDropImport()
{
    QPointer<CEMailListDlg>& dialog = ListDialogSlot();
    if (!dialog)
        dialog = new CEMailListDlg();
    dialog->show();
    dialog->raise();
}

void ImportMail(s_DynFunctionParam* param)
{
    if (!ToRun(param))
        return;
    CExtWaitCursor wait;
    DragDropImport();
    ListDialogSlot()->ImportSelection();
}

void ImportMailLastSent(s_DynFunctionParam* param)
{
    if (!ToRun(param))
        return;
    CExtWaitCursor wait;
    // From the main menu the note manager opens first (the session stops
    // when it cannot); the parent is the active record window's record.
    const std::unique_ptr<MailSession> session = MailSession::Start(*param, MailFolderUse::Read);
    if (!session)
        return;
    const std::int64_t parent = State().services ? State().services->GetActiveRecordID() : 0;
    CPendingDlgThr progress(1 | 2, 2, QStringLiteral("Connecting to the mail folder"));
    try {
        progress.SetText(QStringLiteral("Importing last sent message"));
        ImportLastSentLoop(*session, progress, parent);
        session->Logoff();
        progress.Destroy();
    } catch (const CException& e) {
        ShowCommandError(progress, e.GetMessage());
    } catch (const zq::mailclient::MailError& e) {
        ShowCommandError(progress, e.message());
    }
    if (CDynDatabase* facade = State().facade)
        facade->m_updater.RefreshBlocking(facade->m_database);
}

} // namespace zq::mail
