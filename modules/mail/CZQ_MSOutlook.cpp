// The three mail commands.
#include "modules/mail/CZQ_MSOutlook.h"

#include "modules/mail/MailFinders.h"
#include "modules/mail/MailImportHandoff.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailReading.h"
#include "modules/mail/MailSelectionLoop.h"
#include "modules/mail/MailSession.h"

#include "platform/mailclient/MailError.h"

#include "ui/WindowHelpers.h"

#include "core/AppMessageBox.h"
#include "core/CException.h"
#include "core/CZQException.h"

#include <QWidget>

namespace zq::mail {
namespace {

constexpr qsizetype MaxErrorText = 1024;

QWidget* Owner(const s_DynFunctionParam* param)
{
    return param->target ? param->target->window() : nullptr;
}

// Runs a command's work after the common start; errors the work does not
// handle end the command with their text.
void RunCommand(s_DynFunctionParam* param, const char* name, MailFolderUse use, const std::function<void(MailSession&)>& work)
{
    if (!param)
        return;
    if (param->mode == DYNMODE_QUERY) {
        param->result = 1;
        return;
    }
    CExtWaitCursor wait;
    try {
        const std::unique_ptr<MailSession> session = MailSession::Start(*param, use);
        if (session)
            work(*session);
    } catch (const CException& e) {
        ModuleLog().LogSource(QString::fromLatin1(name), LogLevel::Error, u"%s", e.GetMessage());
        AppMessageBox(e.GetMessage().left(MaxErrorText), MB_OK);
    } catch (const zq::mailclient::MailError& e) {
        ModuleLog().LogSource(QString::fromLatin1(name), LogLevel::Error, u"%s", e.message());
        AppMessageBox(e.message().left(MaxErrorText), MB_OK);
    }
}

// A layer error while handling one message counts as that message's error.
void AsMessageError(const std::function<void()>& work)
{
    try {
        work();
    } catch (const zq::mailclient::MailError& e) {
        throw CZQException(e.message());
    }
}

std::unique_ptr<MailTempFolder> ImportFolder()
{
    auto folder = std::make_unique<MailTempFolder>();
    if (!folder->IsValid())
        throw CZQException(QStringLiteral("The temporary folder for the mail cannot be made"));
    return folder;
}

void ReadForImport(MailSession& session, const std::vector<zq::mailclient::MailItemRef>& items)
{
    std::unique_ptr<MailTempFolder> folder = ImportFolder();
    std::vector<s_MailMessage> messages;
    CPendingDlgThr progress = OpenMailProgress();
    ForEachSelected(progress, items, [&](const zq::mailclient::MailItemRef& item, const zq::mailclient::CancelCheck& cancelled) {
        s_MailMessage message;
        message.parent = session.Parent();
        ReadMailItem(session.Client(), item, message, session.Version(), folder->Path(), cancelled);
        messages.push_back(std::move(message));
    });
    progress.Destroy();
    session.Logoff();
    HandOverToImport(std::move(messages), std::move(folder));
}

} // namespace

void CZQ_MSOutlook::ImportMail2(s_DynFunctionParam* param)
{
    RunCommand(param, "CZQ_MSOutlook::ImportMail2", MailFolderUse::Choose, [param](MailSession& session) {
        const std::vector<zq::mailclient::MailItemRef> items = session.Client().selection(Owner(param));
        if (items.empty()) {
            CPendingDlgThr progress = OpenMailProgress();
            progress.Wait(QStringLiteral("Nothing selected"), 1);
            return;
        }
        ReadForImport(session, items);
    });
}

// One message and no progress dialog: an item that cannot be read (also one
// that is not a mail) ends the command with its error.
void CZQ_MSOutlook::ImportMailLastSent2(s_DynFunctionParam* param)
{
    RunCommand(param, "CZQ_MSOutlook::ImportMailLastSent2", MailFolderUse::Read, [](MailSession& session) {
        const std::optional<zq::mailclient::MailItemRef> last = session.Client().lastSent();
        if (!last) {
            AppMessageBox(QStringLiteral("Nothing selected"), MB_OK);
            return;
        }
        std::unique_ptr<MailTempFolder> folder = ImportFolder();
        std::vector<s_MailMessage> messages(1);
        messages.front().parent = session.Parent();
        ReadMailItem(session.Client(), *last, messages.front(), session.Version(), folder->Path());
        session.Logoff();
        HandOverToImport(std::move(messages), std::move(folder));
    });
}

// Marks every selected message that no note holds as unread; nothing is
// written to the database.
void CZQ_MSOutlook::SyncMail2(s_DynFunctionParam* param)
{
    RunCommand(param, "CZQ_MSOutlook::SyncMail2", MailFolderUse::Choose, [param](MailSession& session) {
        // The user marks the messages first; the progress follows the picker.
        const std::vector<zq::mailclient::MailItemRef> items = session.Client().selection(Owner(param));
        CPendingDlgThr progress = OpenMailProgress();
        if (items.empty()) {
            progress.Wait(QStringLiteral("Nothing selected"), 1);
            return;
        }
        ForEachSelected(progress, items, [&](const zq::mailclient::MailItemRef& item, const zq::mailclient::CancelCheck& cancelled) {
            s_MailMessage message;
            // Only the identity is needed: no file is written.
            ReadMailItem(session.Client(), item, message, session.Version(), QString(), cancelled);
            s_IDPair note;
            if (!FindOldMessage(message.entryID, &note) || note.first == 0)
                AsMessageError([&] { session.Client().setUnread(item, true); });
        });
        session.Logoff();
        progress.Destroy();
    });
}

} // namespace zq::mail
