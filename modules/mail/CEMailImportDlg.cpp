// The import dialog.
#include "modules/mail/CEMailImportDlg.h"

#include "modules/mail/CEMailImportList.h"
#include "modules/mail/MailFinders.h"
#include "platform/qtlayer/AtRest.h"
#include "modules/mail/MailImportRows.h"
#include "modules/mail/MailMatches.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailStore.h"

#include "moduletables/CDAOTabAccount.h"

#include "facade/CDynDatabase.h"

#include "ui/CExtCombo.h"
#include "ui/CExtList.h"
#include "ui/FillComboFromTable.h"
#include "ui/WindowHelpers.h"

#include "dialogs/CPendingDlgThr.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"

#include "core/AppMessageBox.h"
#include "core/CTimestamp.h"
#include "protocol/OptionDefaults.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <optional>

namespace zq::mail {
namespace {

// The dialogs open now; the module ends them before it goes.
std::vector<QPointer<CEMailImportDlg>>& OpenImportDialogs()
{
    // Created on first use. A QPointer turns null when its dialog is deleted, so an entry here
    // can't dangle.
    static std::vector<QPointer<CEMailImportDlg>> dialogs;
    return dialogs;
}

// The longest title asked for when the parent record is listed on the default tab.
constexpr int MailTitleLength = 32;
// A matching of this many addresses and attachments or more (a few
// statements' worth) shows its progress.
constexpr std::size_t MatchProgressShownFrom = 400;

// The option's handle is taken as a pointer to the image list. It is null when the services are
// not there, and rows then simply have no icon.
const zq::win::ImageList* MailSmallImages()
{
    s_DynServices* s = State().services;
    return s && s->GetOptionHandle ? reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"ismall")) : nullptr;
}

QIcon MailIcon(int index)
{
    const zq::win::ImageList* images = MailSmallImages();
    return images ? images->icon(index) : QIcon();
}

// Buttons made here never take Enter by having the focus. Import is built without this helper
// because it is the default button.
QPushButton* MailButton(const QString& text, int id, QWidget* parent)
{
    auto* button = zq::win::withCtrlId(new QPushButton(text, parent), id);
    button->setAutoDefault(false);
    return button;
}

// Gives an empty text while the facade or the account table is missing, so callers need no check
// of their own.
QString AccountDisplay(std::int64_t id, std::int64_t language)
{
    CDynDatabase* facade = State().facade;
    if (!facade || !State().accounts)
        return QString();
    return State().accounts->GetDisplayValue(facade->m_database, id, language, 0).GetText();
}

} // namespace

// Takes over the messages and their temporary folder and opens a dialog that runs on its own. The
// pointer returned is not for the caller to delete: End or CloseAll does that.
CEMailImportDlg* CEMailImportDlg::Open(std::vector<s_MailMessage> messages, std::unique_ptr<MailTempFolder> folder)
{
    // ShowMessage(0) reads the first message without a check, so an empty list has to stop here.
    if (messages.empty())
        return nullptr;
    auto* dialog = new CEMailImportDlg(std::move(messages), std::move(folder));
    // Registered before Start, which can process events and show message boxes, so that CloseAll
    // already knows the dialog by then.
    OpenImportDialogs().emplace_back(dialog);
    dialog->Start();
    return dialog;
}

void CEMailImportDlg::CloseAll()
{
    std::vector<QPointer<CEMailImportDlg>> dialogs;
    // The list is emptied before anything is deleted, because each destructor erases from that
    // same list and would upset the loop. Entries already null are harmless to delete.
    dialogs.swap(OpenImportDialogs());
    for (const QPointer<CEMailImportDlg>& d : dialogs)
        delete d.data();
}

// Has no parent and is not modal, so no window deletes it and the user can go on working beside
// it.
CEMailImportDlg::CEMailImportDlg(std::vector<s_MailMessage> messages, std::unique_ptr<MailTempFolder> folder)
    : QDialog(nullptr), m_messages(std::move(messages)), m_folder(std::move(folder))
{
    setObjectName(QStringLiteral("CEMailImportDlg"));
    setWindowTitle(QStringLiteral("Import messages from the mail folder"));
    setModal(false);
    zq::win::setCtrlId(this, IDD_MailImport);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);
    Build();
}

CEMailImportDlg::~CEMailImportDlg()
{
    // Drops this dialog and any entries gone null. After the swap in CloseAll the list is empty
    // and there is nothing to remove.
    std::erase_if(OpenImportDialogs(), [this](const QPointer<CEMailImportDlg>& d) { return d.isNull() || d == this; });
}

// Creates the controls and lays them out, with the tabs and rows on the left, the account search
// on the right and the assign button between them. The signals are connected last.
void CEMailImportDlg::Build()
{
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Number"), this), 0, 0);
    m_position = zq::win::withCtrlId(new QLabel(QStringLiteral("1 / 15"), this), IDC_MailPosition);
    m_position->setAlignment(Qt::AlignCenter);
    top->addWidget(m_position, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Language"), this), 0, 2);
    m_language = zq::win::withCtrlId(new CExtCombo(this), IDC_MailLanguage);
    top->addWidget(m_language, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Subject"), this), 1, 0);
    m_subject = zq::win::withCtrlId(new QLabel(this), IDC_MailSubject);
    // The subject comes from the mail. Without this, QLabel would guess the format and could
    // render markup in it.
    m_subject->setTextFormat(Qt::PlainText);
    top->addWidget(m_subject, 1, 1, 1, 3);
    m_date = zq::win::withCtrlId(new QLabel(this), IDC_MailDate);
    m_date->setAlignment(Qt::AlignCenter);
    top->addWidget(m_date, 2, 0, 1, 4);
    top->setColumnStretch(3, 1);

    m_tabs = zq::win::withCtrlId(new QTabBar(this), IDC_MailTabs);
    m_tabs->setExpanding(false);
    // Tabs are added in the order of ImportTabs, so a tab's index is also its index there.
    // FillList depends on that.
    for (const s_ImportTab& tab : ImportTabs())
        m_tabs->addTab(QString::fromUtf16(tab.text));
    m_tabs->setCurrentIndex(TabAllAccounts);
    m_list = zq::win::withCtrlId(new CEMailImportList(this), IDC_MailRows);
    m_notice = zq::win::withCtrlId(new QLabel(this), IDC_MailNotice);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: #b03000"));
    m_notice->hide();
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(MailButton(QStringLiteral("Select all"), IDC_MailSelectAll, this));
    rowButtons->addWidget(MailButton(QStringLiteral("Clear all"), IDC_MailClearAll, this));
    auto* refresh = MailButton(QStringLiteral("Refresh"), IDC_MailRefresh, this);
    rowButtons->addWidget(refresh);
    rowButtons->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(m_tabs);
    left->addWidget(m_list, 1);
    left->addWidget(m_notice);
    left->addLayout(rowButtons);

    auto* assign = MailButton(QStringLiteral("<<"), IDC_MailAssign, this);
    assign->setFixedWidth(36);

    auto* group = new QGroupBox(QStringLiteral("Account"), this);
    auto* account = new QGridLayout(group);
    account->addWidget(new QLabel(QStringLiteral("Search"), group), 0, 0);
    m_search = zq::win::withCtrlId(new QLineEdit(group), IDC_MailSearch);
    // Lets eventFilter see Enter in this field before the dialog does.
    m_search->installEventFilter(this);
    account->addWidget(m_search, 0, 1);
    auto* edit = MailButton(QStringLiteral("&Edit"), IDC_MailEdit, group);
    account->addWidget(edit, 0, 2);
    auto* add = MailButton(QStringLiteral("&New"), IDC_MailNew, group);
    add->hide();
    account->addWidget(add, 0, 3);
    m_accounts = zq::win::withCtrlId(new CExtList(group), IDC_MailAccounts);
    account->addWidget(m_accounts, 1, 0, 1, 3);
    account->addWidget(new QLabel(QStringLiteral("E-Mails"), group), 2, 0, Qt::AlignTop);
    m_mails = zq::win::withCtrlId(new QLabel(group), IDC_MailAddresses);
    m_mails->setTextFormat(Qt::PlainText);
    m_mails->setMinimumHeight(3 * fontMetrics().height());
    m_mails->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    account->addWidget(m_mails, 2, 1, 1, 2);
    account->setRowStretch(1, 1);

    auto* import = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Import"), this), IDOK);
    import->setDefault(true);
    auto* cancel = MailButton(QStringLiteral("&Cancel"), IDCANCEL, this);
    auto* right = new QVBoxLayout;
    right->addWidget(group, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(import);
    bottom->addWidget(cancel);
    right->addLayout(bottom);

    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 3);
    main->addWidget(assign, 0, Qt::AlignVCenter);
    main->addLayout(right, 2);
    // 458 x 226 dialog units of Arial 8.
    resize(760, 400);

    // Connected only now because adding the first tab already changes the current index, and
    // FillList needs the list to exist.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { FillList(); });
    connect(m_list, &CEMailImportList::markClicked, this, &CEMailImportDlg::OnMarkClicked);
    connect(refresh, &QPushButton::clicked, this, &CEMailImportDlg::OnRefresh);
    connect(m_accounts, &QListWidget::currentRowChanged, this, &CEMailImportDlg::OnAccountChosen);
    connect(m_accounts, &QListWidget::itemDoubleClicked, this, &CEMailImportDlg::OnEdit);
    connect(edit, &QPushButton::clicked, this, &CEMailImportDlg::OnEdit);
    connect(assign, &QPushButton::clicked, this, &CEMailImportDlg::OnAssign);
    connect(import, &QPushButton::clicked, this, &CEMailImportDlg::OnImport);
    connect(cancel, &QPushButton::clicked, this, &CEMailImportDlg::OnCancel);
}

// Shows the window first and fills it afterwards, so that boxes and progress raised by the first
// message come up over a visible dialog.
void CEMailImportDlg::Start()
{
    show();
    raise();
    activateWindow();
    CDynDatabase* facade = State().facade;
    const std::int64_t language = Language();
    if (facade) {
        CExtIDArray ids;
        facade->m_tabLanguageDomain.GetIDs(facade->m_database, ids, false);
        FillComboFromTable(*m_language, facade->m_database, facade->m_tabLanguageDomain, ids, QString(), QString(), language, 0);
        // Set only here and not for each message, so a language the user picks stays for the
        // messages that follow.
        m_language->SelectItem(language);
    }
    if (State().services && State().services->AddFreeWindow)
        State().services->AddFreeWindow(this);
    ShowMessage(0);
}

// Makes the message at this index the current one: matches its addresses and files, sets the
// default marks, then fills the fields and rows. The index is not checked, so callers must pass
// one within the list.
void CEMailImportDlg::ShowMessage(int index)
{
    m_index = index;
    const s_MailMessage& message = m_messages[std::size_t(index)];
    m_files.clear();
    {
        // The index already points to the new message while the address matches are still the old
        // one's. A tab change signalled now would run FillList on that mixture.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(TabAllAccounts);
    }
    Match(message);
    // The message's attachments are stored with it unless the user skips
    // them; the whole message (the last file, whatever the others are named)
    // only when the note cannot hold its text.
    if (!m_files.empty()) {
        // Only the skip bit is changed; the other flags from the matching stay.
        if (BodyTooLongForNote(message.body))
            m_files.back().flags &= ~MatchSkip;
        else
            m_files.back().flags |= MatchSkip;
    }
    // Counted from 1 for the user: index 0 of three messages shows "1 / 3".
    m_position->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(m_messages.size()));
    m_subject->setText(message.subject);
    m_date->setText(message.date.IsNull() ? QString() : FormatTimestamp(message.date, 0));
    const QString notice = Notice(message);
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    // Called directly because the tab signal was blocked above, and would not come anyway if the
    // tab was already the current one.
    FillList();
    // Last, so that the box appears over a dialog that already shows the message in question.
    WarnIfImported(message);
}

// The matching of a message with many recipients or attachments shows its
// progress with Cancel; a cancelled one leaves the rest not found (Refresh
// looks up the selected rows).
void CEMailImportDlg::Match(const s_MailMessage& message)
{
    // Stays empty until the matching reports a total of 400 or more, so a short matching never
    // opens a window.
    std::optional<CPendingDlgThr> progress;
    // Called back during the matching; true lets it go on and false stops it. A total of 399 goes
    // on without a window, 400 opens one at the first call.
    const MatchProgress onProgress = [&](std::size_t done, std::size_t total) {
        if (total < MatchProgressShownFrom)
            return true;
        const bool opening = !progress;
        if (opening)
            progress.emplace(2, 2, QString(), QStringLiteral("Importing messages"));
        progress->SetText(QStringLiteral("Matching message %1: %2 / %3").arg(m_index + 1).arg(done).arg(total));
        // Shown at once (polling serves it only now and then), and a Cancel
        // pressed from then on counts.
        if (opening) {
            const zq::win::BusyLoop busy;  // the import waits on the stack
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // A press of Cancel makes this false, and that ends the matching.
        return progress->IsPressed(2) == 0;
    };
    BuildMatches(message, m_addresses, m_files, onProgress);
    if (progress)
        progress->Destroy();
}

// Collects a line for each thing that will be stored differently from what the mail holds. The
// text is empty when nothing changes, and ShowMessage then hides the label.
QString CEMailImportDlg::Notice(const s_MailMessage& message) const
{
    QStringList lines;
    const QString subject = StorableSubject(message.subject);
    // The name or subject is put through the same conversion to its storable form and reported
    // only if that altered it.
    if (subject != message.subject)
        lines.append(QStringLiteral("The subject is stored as \"%1\": its column cannot hold every character of it.").arg(subject));
    for (const s_MailAttachment& a : message.attachments) {
        const QString name = StorableFileName(a.name);
        if (name != a.name)
            lines.append(QStringLiteral("The attachment \"%1\" is stored as \"%2\".").arg(a.name, name));
    }
    if (BodyTooLongForNote(message.body))
        lines.append(QStringLiteral("The text is longer than a note can hold: the note keeps its beginning, and the whole "
                                    "message is marked to be stored as a file."));
    return lines.join(u'\n');
}

void CEMailImportDlg::WarnIfImported(const s_MailMessage& message)
{
    // An empty entry ID names no message.
    if (message.entryID.isEmpty())
        return;
    s_IDPair note {0, 0};
    // A failed lookup and a message not found are both passed over in silence. Only a note with an
    // ID counts as already imported.
    if (!FindOldMessage(message.entryID, &note) || note.first == 0)
        return;
    // This is only a warning: the existing note is opened, and the message can still be imported a
    // second time.
    AppMessageBox(QStringLiteral("This message is already in database"), MB_OK | MB_ICONEXCLAMATION);
    if (State().services && State().services->OpenRecord)
        State().services->OpenRecord(note.second);
}

int CEMailImportDlg::CurrentTab() const
{
    return m_tabs->currentIndex();
}

// Rebuilds the rows for the current tab. Every row added gets an entry in m_rowSources at the same
// position, so the two must be filled and cleared together; the redraw methods index one by the
// other.
void CEMailImportDlg::FillList()
{
    const int tab = CurrentTab();
    m_list->DeleteAllItems();
    m_rowSources.clear();
    // The tab bar reports -1 when it has no current tab.
    if (tab < 0 || tab >= int(ImportTabs().size()))
        return;
    const s_ImportTab& def = ImportTabs()[std::size_t(tab)];
    QStringList headers;
    for (const s_ImportColumn& c : def.columns)
        headers.append(QString::fromUtf16(c.text));
    // The tabs differ in the number and width of their columns, so these are set again on every
    // change.
    m_list->setColumnCount(int(headers.size()));
    m_list->setHeaderLabels(headers);
    for (int c = 0; c < int(def.columns.size()); ++c)
        m_list->setColumnWidth(c, def.columns[std::size_t(c)].width);

    const s_MailMessage& message = m_messages[std::size_t(m_index)];
    if (IsAddressTab(tab)) {
        for (std::size_t i = 0; i < message.recipients.size(); ++i) {
            const s_MailRecipient& r = message.recipients[i];
            // Recipients can share one match. If recipient 0 is To and recipient 2 is Cc with the
            // same match 0, both rows have key 0, while their sources are 0 and 2.
            const int key = m_addresses.Find(r);
            if (key < 0 || !ShowsRecipient(tab, r.type))
                continue;
            // The key leads to the match, where the flags and the account are; the source recorded
            // next leads back to the recipient.
            const int row = m_list->InsertItem(r.name, key);
            m_rowSources.push_back(int(i));
            SetAddressRow(m_list->topLevelItem(row), r, m_addresses[std::size_t(key)]);
        }
    } else if (tab == TabAttachments) {
        // Each attachment its own row, keyed by its position.
        const std::vector<QString> names = AttachmentRowNames(message.attachments);
        // Bounded by both lists, so that each row has an attachment and a file match behind it.
        for (std::size_t i = 0; i < message.attachments.size() && i < m_files.size(); ++i) {
            const int row = m_list->InsertItem(names[i], std::int64_t(i));
            m_rowSources.push_back(int(i));
            SetFileRow(m_list->topLevelItem(row), names[i], m_files[i]);
        }
    } else if (tab == TabDefault && message.parent != 0 && State().facade) {
        CDynDatabase& facade = *State().facade;
        const int row = m_list->InsertItem(facade.rID2Title(message.parent, Language(), 0, MailTitleLength), 0);
        // The parent's row stands for no recipient. Its key of 0 is no match index either, so the
        // handlers check the tab before they use a key.
        m_rowSources.push_back(-1);
        s_ObjectType type;
        facade.rID2ObjectType(type, message.parent, true);
        m_list->topLevelItem(row)->setIcon(0, MailIcon(type.ICON));
    }
}

// Fills a row anew from the match. FillList and both redraw methods use it, so a changed match
// looks the same as a freshly listed one.
void CEMailImportDlg::SetAddressRow(QTreeWidgetItem* item, const s_MailRecipient& recipient, const s_MailAddressMatch& match)
{
    const QStringList texts = AddressRowTexts(recipient, match, CurrentTab());
    for (int c = 0; c < int(texts.size()); ++c)
        item->setText(c, texts[c]);
    item->setIcon(0, MailIcon(MarkImage(match.flags)));
}

// The name is passed in because the list shows a name of its own for each attachment, and a redraw
// hands back the text already in the row.
void CEMailImportDlg::SetFileRow(QTreeWidgetItem* item, const QString& shownName, const s_MailFileMatch& match)
{
    const QStringList texts = FileRowTexts(shownName, match);
    for (int c = 0; c < int(texts.size()); ++c)
        item->setText(c, texts[c]);
    item->setIcon(0, MailIcon(MarkImage(match.flags)));
}

// Every row of the match: an account that is both To and Cc has two rows.
void CEMailImportDlg::RedrawRows(std::int64_t key)
{
    const int tab = CurrentTab();
    const s_MailMessage& message = m_messages[std::size_t(m_index)];
    // On this tab the key is both the row and the index into the files, so no search is needed.
    if (tab == TabAttachments) {
        // One row per attachment, at its position.
        if (key >= 0 && key < m_list->topLevelItemCount() && std::size_t(key) < m_files.size())
            SetFileRow(m_list->topLevelItem(int(key)), m_list->topLevelItem(int(key))->text(0), m_files[std::size_t(key)]);
        return;
    }
    if (!IsAddressTab(tab))
        return;
    // The loop doesn't stop at the first hit, since several rows can have the same key.
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        if (m_list->GetItemKey(row) != key)
            continue;
        // The match alone can't fill the row: the name and type belong to the recipient, which
        // differs between rows of one match.
        const int source = m_rowSources[std::size_t(row)];
        SetAddressRow(m_list->topLevelItem(row), message.recipients[std::size_t(source)], m_addresses[std::size_t(key)]);
    }
}

// After a change to many matches: each row once, not each row per match.
void CEMailImportDlg::RedrawAllRows()
{
    // The callers, refresh and assign, change address matches only, so the other tabs have nothing
    // to redraw.
    if (!IsAddressTab(CurrentTab()))
        return;
    const s_MailMessage& message = m_messages[std::size_t(m_index)];
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const std::int64_t key = m_list->GetItemKey(row);
        if (key < 0)
            continue;
        SetAddressRow(m_list->topLevelItem(row), message.recipients[std::size_t(m_rowSources[std::size_t(row)])],
                      m_addresses[std::size_t(key)]);
    }
}

// Returns the rows from top to bottom; callers turn each into its key before touching a match.
std::vector<int> CEMailImportDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        if (m_list->topLevelItem(row)->isSelected())
            rows.push_back(row);
    return rows;
}

// Toggles the mark on the match, not on the row, and so RedrawRows has to update every row that
// shares it. On the default tab a click does nothing.
void CEMailImportDlg::OnMarkClicked(int row)
{
    const int tab = CurrentTab();
    const std::int64_t key = m_list->GetItemKey(row);
    if (key < 0)
        return;
    if (IsAddressTab(tab))
        ToggleAddressSkip(m_addresses[std::size_t(key)]);
    else if (tab == TabAttachments)
        ToggleFileSkip(m_files[std::size_t(key)]);
    else
        return;
    RedrawRows(key);
}

// Looks up the selected addresses again, for instance after an account was edited or a matching
// was cancelled.
void CEMailImportDlg::OnRefresh()
{
    if (!IsAddressTab(CurrentTab()))
        return;
    for (const int row : SelectedRows()) {
        const std::int64_t key = m_list->GetItemKey(row);
        if (key < 0)
            continue;
        s_MailAddressMatch& match = m_addresses[std::size_t(key)];
        s_IDPair found {0, 0};
        if (!ResolveAddress(match.text, &found))
            return;
        // An address still not found keeps what it had, including an account the user assigned by
        // hand.
        if (found.first == 0)
            continue;
        match.accountID = found.first;
        match.accountRID = found.second;
        // The flags are replaced as a whole, so an earlier skip or manual choice ends here. The
        // chosen account is cleared with it, to keep the match consistent.
        match.flags = MatchFound;
        match.chosen.clear();
        match.chosenID = match.chosenRID = 0;
        match.account = AccountDisplay(found.first, Language());
        match.lookedUp = true;
    }
    RedrawAllRows();
}

bool CEMailImportDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the search field searches; it does not import.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnSearch();
            // Reported as handled, so the key doesn't travel on to the dialog and press Import.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Replaces the account list with the hits for the search text. A failed or empty search returns
// early and leaves the previous list and its hits in place.
void CEMailImportDlg::OnSearch()
{
    CExtWaitCursor wait;
    const int gridMax = zq::dyn::GridMax(State().services);
    s_AccountSearch found = SearchAccounts(m_search->text(), gridMax);
    if (found.failed)
        return;
    if (found.hits.empty()) {
        AppMessageBox(QStringLiteral("No records found"));
        return;
    }
    // The box only informs; the hits that were returned are listed afterwards.
    if (found.truncated)
        AppMessageBox(QStringLiteral("More than %1 records found. Result was truncated").arg(gridMax));
    // Row i of the list belongs to m_hits[i]. OnAssign uses this, so both are replaced together.
    m_hits = std::move(found.hits);
    // Clearing the list changes its current row, and without the block that would call
    // OnAccountChosen in the middle of the refill.
    const QSignalBlocker block(m_accounts);
    m_accounts->ResetContent();
    m_accounts->setCurrentRow(-1);
    m_mails->clear();
    const std::int64_t language = Language();
    for (const s_AccountHit& hit : m_hits)
        m_accounts->AddItem(AccountDisplay(hit.id, language), hit.id);
}

// Returns 0 when no row is current or its key is not positive, and the callers take 0 as nothing
// chosen.
std::int64_t CEMailImportDlg::ChosenAccount() const
{
    const int row = m_accounts->currentRow();
    const std::int64_t key = row >= 0 ? m_accounts->GetItemKey(row) : 0;
    return key > 0 ? key : 0;
}

void CEMailImportDlg::OnAccountChosen()
{
    const std::int64_t id = ChosenAccount();
    CDynDatabase* facade = State().facade;
    if (id == 0 || !facade || !State().accounts)
        return;
    s_Account account;
    if (!State().accounts->GetElement(facade->m_database, id, account))
        return;
    QString mails = QStringList {account.CONTACT_MAIL, account.CONTACT_MAIL2, account.CONTACT_MAIL3}.join(QStringLiteral("\r\n"));
    // Empty addresses at the end leave bare line breaks. With only the first one filled, two
    // "\r\n" pairs follow it and all four characters are cut; an empty one in the middle still
    // shows as a blank line.
    while (mails.endsWith(u'\n') || mails.endsWith(u'\r'))
        mails.chop(1);
    m_mails->setText(mails);
}

void CEMailImportDlg::OnEdit()
{
    const std::int64_t id = ChosenAccount();
    CDynDatabase* facade = State().facade;
    if (id == 0 || !facade || !State().services || !State().services->OpenRecord)
        return;
    // The list holds account IDs, but OpenRecord takes a record ID, so it is converted first.
    const std::int64_t rID = facade->ID2rIDByTable(daoACCOUNT, id, true);
    if (rID > 0)
        State().services->OpenRecord(rID);
}

// Gives the chosen account to the matches of all selected rows. Rows that share a match change
// together, even when only one of them is selected.
void CEMailImportDlg::OnAssign()
{
    const std::int64_t id = ChosenAccount();
    if (id == 0 || !IsAddressTab(CurrentTab()))
        return;
    const int row = m_accounts->currentRow();
    // The record ID is taken from the search hit if row and ID agree, which saves a lookup.
    // Otherwise it is 0 and the facade is asked.
    std::int64_t rID = row >= 0 && row < int(m_hits.size()) && m_hits[std::size_t(row)].id == id ? m_hits[std::size_t(row)].rID : 0;
    if (rID == 0 && State().facade)
        rID = State().facade->ID2rIDByTable(daoACCOUNT, id, true);
    const QString chosen = u'[' + AccountDisplay(id, Language()) + u']';
    for (const int r : SelectedRows()) {
        const std::int64_t key = m_list->GetItemKey(r);
        if (key < 0)
            continue;
        s_MailAddressMatch& match = m_addresses[std::size_t(key)];
        // Kept beside accountID and accountRID, which stay as the lookup left them. A later
        // refresh that finds the address drops the choice again.
        match.chosenID = id;
        match.chosenRID = rID;
        // Replaces all flags, so assigning an account also takes away a skip mark.
        match.flags = MatchChosen;
        match.chosen = chosen;
    }
    RedrawAllRows();
}

// Stores the current message with the matches as they are marked now and moves on only if a note
// came back.
void CEMailImportDlg::OnImport()
{
    const std::optional<std::int64_t> note =
        StoreMailMessage(m_messages[std::size_t(m_index)], m_addresses, m_files, m_language->GetSelKey());
    // A failure has been shown: the dialog stays on the message.
    if (note)
        ShowNextOrEnd();
}

void CEMailImportDlg::OnCancel()
{
    // Asks only if another message follows. At index 1 of three, 2 < 3 holds and the question
    // appears; at index 2 the dialog ends without one.
    if (m_index + 1 < int(m_messages.size())
        && AppMessageBox(QStringLiteral("Continue with next message ?"), MB_OKCANCEL) == IDOK) {
        // The current message is passed over without being stored. Any answer but OK ends the
        // whole import.
        ShowMessage(m_index + 1);
        return;
    }
    End();
}

// After the last message there is nothing to show, so the dialog closes itself.
void CEMailImportDlg::ShowNextOrEnd()
{
    if (m_index + 1 < int(m_messages.size()))
        ShowMessage(m_index + 1);
    else
        End();
}

void CEMailImportDlg::End()
{
    // Further calls while the deletion is still queued do nothing. The flag is set before hide, so
    // anything hiding sets off already finds it.
    if (m_ending)
        return;
    m_ending = true;
    hide();
    // Deleted once the handler that ended it has returned (also from a
    // nested loop, where a deferred delete would wait for the outer one).
    QMetaObject::invokeMethod(
        qApp, [dialog = QPointer<CEMailImportDlg>(this)] { delete dialog.data(); }, Qt::QueuedConnection);
}

// Escape and closing the window arrive here and get the same question as the Cancel button. Once
// the dialog is ending, the base class closes it without asking again.
void CEMailImportDlg::reject()
{
    if (m_ending)
        QDialog::reject();
    else
        OnCancel();
}

// The user's current language, or 0 when the service is not there.
std::int64_t CEMailImportDlg::Language() const
{
    return State().services && State().services->GetActualLanguage ? State().services->GetActualLanguage() : 0;
}

} // namespace zq::mail
