// The modeless list of the first-generation import.
#include "modules/mail/CEMailListDlg.h"

#include "modules/mail/CEMailDlg.h"
#include "modules/mail/FirstGenReader.h"
#include "modules/mail/FirstGenStore.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailSession.h"
#include "modules/mail/MailTempFolder.h"

#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/MimeMailItem.h"

#include "platform/qtlayer/ControlIds.h"

#include "ui/CExtListCtrl.h"
#include "ui/WindowHelpers.h"
#include "ui/grid/DragRecords.h"

#include "core/AppMessageBox.h"
#include "core/CZQException.h"
#include "core/db/CDBException.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zq::mail {
namespace {

// Imports messages one after another, from the mail client's selection or from dropped .eml files.
// Both ways hand ImportItems a count and a function that opens the message at an index. Each
// message is read, given a row, shown in its own dialog and stored on OK before the next one is
// opened. The records are kept in m_messages, from which a Shift-move over the list drags the
// stored notes, until reject() clears them.
constexpr int EMailListStatusColumn = 1;
constexpr std::size_t EMailListMaxDragged = 1000;

// "&Cancel" of the per-message dialog, the message errors and a refused
// start end the reading.
void ShowReadError(const QString& text)
{
    AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// Filters by name and by what is on disk: of a.EML, b.txt, a web link and a directory called
// c.eml, a.EML alone is returned, provided it exists. An empty result makes the event filter
// refuse the drag.
QStringList DroppedMailFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (path.endsWith(QStringLiteral(".eml"), Qt::CaseInsensitive) && QFileInfo(path).isFile())
            paths.append(path);
    }
    return paths;
}

CEMailListDlg::CEMailListDlg() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("CEMailListDlg"));
    setWindowTitle(QStringLiteral("E-Mail import"));
    setModal(false);
    resize(446, 427);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Accounts"), this));
    m_list = new CExtListCtrl(this);
    zq::win::setCtrlId(m_list, IdList);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Status")});
    m_list->setColumnWidth(0, 250);
    m_list->setColumnWidth(1, 150);
    m_list->setRootIsDecorated(false);
    layout->addWidget(m_list);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    zq::win::setCtrlId(cancel, IDCANCEL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    // Dropped messages and the Shift-drag of the notes go through the list.
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    m_list->viewport()->setMouseTracking(true);
    // The filter sits on the viewport because an item view gets its mouse and drop events there.
    // Without mouse tracking, Qt would send no moves while no button is down, and the Shift-drag
    // depends on those.
    m_list->viewport()->installEventFilter(this);
}

// Closing hides the dialog and does not delete it. Records and rows go together, so a list shown
// again has nothing left to drag.
void CEMailListDlg::reject()
{
    m_messages.clear();
    m_list->DeleteAllItems();
    hide();
}

std::vector<std::int64_t> CEMailListDlg::NoteRIDs() const
{
    std::vector<std::int64_t> rIDs;
    for (const s_EMailInfo& info : m_messages) {
        // Records without a positive noteRID have no note to drag and are skipped. The limit
        // counts collected IDs, not records: with 1200 notes, the first 1000 in import order are
        // returned.
        if (info.noteRID > 0 && rIDs.size() < EMailListMaxDragged)
            rIDs.push_back(info.noteRID);
    }
    return rIDs;
}

bool CEMailListDlg::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves the two cases.
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData() && !DroppedMailFiles(drag->mimeData()->urls()).isEmpty()) {
            // Copy is forced so that the drag source does not take the drop for a move and remove
            // its files.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = drop->mimeData() ? DroppedMailFiles(drop->mimeData()->urls()) : QStringList();
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The reading shows dialogs: it runs once the drop has ended.
        QMetaObject::invokeMethod(this, [this, paths] { ImportFiles(paths); }, Qt::QueuedConnection);
        return true;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        // The drag starts from a move with Shift held and no button pressed, so ordinary clicks
        // and selecting by mouse reach the list unchanged.
        if (move->buttons() == Qt::NoButton && (move->modifiers() & Qt::ShiftModifier)) {
            const std::vector<std::int64_t> rIDs = NoteRIDs();
            if (!rIDs.empty())
                zq::grid::DragListRecords(rIDs);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool CEMailListDlg::ImportSelection()
{
    // The list imports without a parent record and opens no view.
    s_DynFunctionParam param {};
    param.place = DYNPLACE_POPUP;
    const std::unique_ptr<MailSession> session = MailSession::Start(param, MailFolderUse::Choose);
    if (!session)
        return false;
    try {
        // Errors of selection() end up in the catch below. Messages are opened later, inside
        // ImportItems, which reports a failed open itself. The session stays alive for those calls
        // because ImportItems returns before it goes out of scope.
        const std::vector<zq::mailclient::MailItemRef> items = session->Client().selection(this);
        return ImportItems(items.size(), [&](std::size_t i) { return session->Client().open(items[i]); }, session->Version());
    } catch (const zq::mailclient::MailError& e) {
        ShowReadError(e.message());
        return false;
    }
}

bool CEMailListDlg::ImportFiles(const QStringList& paths)
{
    return ImportItems(std::size_t(paths.size()), [&](std::size_t i) {
        const QString& path = paths[qsizetype(i)];
        return std::make_unique<zq::mailclient::MimeMailItem>(path, QFileInfo(path).fileName());
    }, QString::fromLatin1(zq::mailclient::MaildirClient::Version));
}

// Returns true when all messages were gone through, also for a count of 0. A read error or a
// dialog answer that ends the reading returns false; messages stored before that stay stored.
bool CEMailListDlg::ImportItems(std::size_t count, const OpenItem& open, const QString& version)
{
    show();
    raise();
    activateWindow();
    // The message files live while this reading runs.
    MailTempFolder folder;
    if (!folder.IsValid()) {
        ShowReadError(QStringLiteral("The temporary folder for the mail cannot be made"));
        return false;
    }
    m_list->DeleteAllItems();
    const FirstGenReadOptions options {version, folder.Path(), FirstGenDateRule::LaterOfSentAndReceived};
    for (std::size_t i = 0; i < count; ++i) {
        s_EMailInfo info;
        try {
            // The wait cursor and the opened item end with the try block, so neither is still
            // there when the message's dialog appears.
            CExtWaitCursor wait;
            const std::unique_ptr<zq::mailclient::MailItem> item = open(i);
            ReadFirstGenMessage(*item, info, options);
        } catch (const CZQException& e) {
            ShowReadError(e.GetMessage());
            return false;
        } catch (const zq::mailclient::MailError& e) {
            ShowReadError(e.message());
            return false;
        }
        const bool goOn = HandleMessage(info);
        // The temporary folder lasts no longer than this call, while the record stays in
        // m_messages, so the path into it is dropped. This has to follow HandleMessage, which may
        // still need the file.
        info.messageFile.clear();
        // The record is kept before goOn is looked at, so the message that ended the reading is in
        // the list's records too.
        m_messages.push_back(std::move(info));
        if (!goOn)
            return false;
    }
    return true;
}

// The result says whether to read on, not whether the message was stored. OK and EndContinue go on
// to the next message; other codes end the reading. The row is added before the dialog runs, so
// its status stays blank until the user has answered.
bool CEMailListDlg::HandleMessage(s_EMailInfo& info)
{
    const int row = m_list->InsertItem(info.subject);
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    CEMailDlg dialog(info, this);
    const int code = dialog.Run();
    int status = FirstGenCanceled;
    if (code == IDOK)
        status = InsertMessageToDB(info);
    item->setText(EMailListStatusColumn, FirstGenStatusText(status));
    return code == IDOK || code == CEMailDlg::EndContinue;
}

// Database and other CException failures are logged, shown and turned into FirstGenCanceled. As
// HandleMessage goes by the dialog's code, a message that failed to store gets that status and the
// next one is still read.
int CEMailListDlg::InsertMessageToDB(s_EMailInfo& info)
{
    const QString source = QStringLiteral("CEMailListDlg::InsertMessageToDB");
    FirstGenStoreOptions options;
    options.ask = [](const QString& question) { return AppMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) == IDOK; };
    try {
        return StoreFirstGenMessage(info, options);
    } catch (const CDBException& e) {
        ModuleLog().LogSource(source, LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
    } catch (const CException& e) {
        ModuleLog().LogSource(source, LogLevel::Error, u"%s", e.GetMessage());
        AppMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION);
    }
    return FirstGenCanceled;
}

} // namespace zq::mail
