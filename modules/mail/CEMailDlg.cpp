// The per-message dialog of the first-generation import.
#include "modules/mail/CEMailDlg.h"

#include "modules/mail/FirstGenReader.h"
#include "modules/mail/MailModule.h"

#include "facade/CDynDatabase.h"

#include "ui/CExtCombo.h"
#include "ui/CExtListCtrl.h"
#include "ui/FillComboFromTable.h"
#include "ui/WindowHelpers.h"

#include "platform/qtlayer/ControlIds.h"

#include "core/AppMessageBox.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QUrl>

#include <functional>
#include <set>

namespace zq::mail {
namespace {

// The longest title asked for when the parent record is shown.
constexpr int EMailParentTitleLength = 64;

QLineEdit* ReadOnlyEdit(QWidget* parent, int id)
{
    auto* edit = zq::win::withCtrlId(new QLineEdit(parent), id);
    edit->setReadOnly(true);
    return edit;
}

// Falls back to 0 when the module has no services.
std::int64_t ActualLanguage()
{
    return State().services ? State().services->GetActualLanguage() : 0;
}

} // namespace

// Only builds and connects the controls; Run puts the data in. The message is held by reference
// and changed in place, so it must outlive the dialog.
CEMailDlg::CEMailDlg(s_EMailInfo& info, QWidget* parent) : QDialog(parent), m_info(info)
{
    setObjectName(QStringLiteral("CEMailDlg"));
    setWindowTitle(QStringLiteral("E-Mail import"));
    setModal(true);
    resize(446, 341);

    auto* grid = new QGridLayout(this);
    m_date = ReadOnlyEdit(this, IdDate);
    // The date and time show whole beside the two choices: the field is at
    // least as wide as its format (every digit is as wide as the others).
    m_date->setMinimumWidth(m_date->fontMetrics().horizontalAdvance(FormatTimestamp(CTimestamp(2028, 12, 28, 20, 58, 58), 0))
                            + 2 * m_date->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_date) + 8);
    // Radio buttons with the same parent exclude each other in Qt, so these two need no button
    // group.
    m_sent = zq::win::withCtrlId(new QRadioButton(QStringLiteral("Sent"), this), IdSent);
    m_received = zq::win::withCtrlId(new QRadioButton(QStringLiteral("Received"), this), IdReceived);
    auto* sentRow = new QHBoxLayout;
    sentRow->addWidget(m_date);
    sentRow->addWidget(m_sent);
    sentRow->addWidget(m_received);
    grid->addWidget(new QLabel(QStringLiteral("Date"), this), 0, 0);
    grid->addLayout(sentRow, 0, 1);

    m_parent = ReadOnlyEdit(this, IdParent);
    auto* change = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Change"), this), IdChange);
    auto* parentRow = new QHBoxLayout;
    parentRow->addWidget(m_parent);
    parentRow->addWidget(change);
    grid->addWidget(new QLabel(QStringLiteral("Parent"), this), 1, 0);
    grid->addLayout(parentRow, 1, 1);

    m_subject = ReadOnlyEdit(this, IdSubject);
    auto* more = zq::win::withCtrlId(new QPushButton(QStringLiteral("&More"), this), IdMore);
    auto* subjectRow = new QHBoxLayout;
    subjectRow->addWidget(m_subject);
    subjectRow->addWidget(more);
    grid->addWidget(new QLabel(QStringLiteral("Subject"), this), 2, 0);
    grid->addLayout(subjectRow, 2, 1);

    m_language = zq::win::withCtrlId(new CExtCombo(this), IdLanguage);
    grid->addWidget(new QLabel(QStringLiteral("Language"), this), 3, 0);
    grid->addWidget(m_language, 3, 1);

    m_addresses = zq::win::withCtrlId(new CExtListCtrl(this), IdAddresses);
    m_addresses->setColumnCount(3);
    m_addresses->setHeaderLabels({QStringLiteral("Recipient"), QStringLiteral("E-Mail"), QStringLiteral("Account")});
    for (int column = 0; column < 3; ++column)
        m_addresses->setColumnWidth(column, 150);
    // Several rows can be selected at once, for the Delete key to remove together.
    m_addresses->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_addresses->setRootIsDecorated(false);
    grid->addWidget(new QLabel(QStringLiteral("Addresses -> parents"), this), 4, 0, 1, 2);
    grid->addWidget(m_addresses, 5, 0, 1, 2);

    m_append = zq::win::withCtrlId(new QCheckBox(QStringLiteral("Append message"), this), IdAppend);
    grid->addWidget(m_append, 6, 0, 1, 2);

    auto* retry = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Retry"), this), IdRetry);
    m_ok = zq::win::withCtrlId(new QPushButton(QStringLiteral("&OK"), this), IDOK);
    m_ok->setDefault(true);
    auto* next = zq::win::withCtrlId(new QPushButton(QStringLiteral("Co&ntinue"), this), IdContinue);
    auto* cancel = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Cancel"), this), IDCANCEL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. Switched off, Enter stays with OK.
    for (QPushButton* b : {retry, m_ok, next, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    m_ok->setDefault(true);
    grid->addLayout(buttons, 7, 0, 1, 2);

    // "&Change" has no action: the parent is the record the import came from.
    connect(more, &QPushButton::clicked, this, [this] {
        if (!m_info.messageFile.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_info.messageFile));
    });
    // Looks the addresses up again, for instance after an account was added meanwhile, and puts
    // the sent choice back to the message's own. The language and append choices stay as the user
    // left them.
    connect(retry, &QPushButton::clicked, this, [this] {
        FillAddresses();
        ResetSentButtons();
    });
    // The code passed to done is what exec, and so Run, returns to the caller.
    connect(next, &QPushButton::clicked, this, [this] { done(EndContinue); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

// Fills the controls from the message and blocks until the dialog ends. Without a facade the
// parent and language stay empty, but the dialog still runs.
int CEMailDlg::Run()
{
    CDynDatabase* facade = State().facade;
    const std::int64_t language = ActualLanguage();
    m_date->setText(FormatTimestamp(m_info.date, 0));
    m_subject->setText(m_info.subject);
    if (facade && m_info.parent > 0)
        m_parent->setText(facade->rID2Title(m_info.parent, language, 0, EMailParentTitleLength));
    m_append->setChecked(m_info.append != 0);
    ResetSentButtons();
    if (facade) {
        CExtIDArray ids;
        facade->m_tabLanguageDomain.GetIDs(facade->m_database, ids, true);
        FillComboFromTable(*m_language, facade->m_database, facade->m_tabLanguageDomain,
                           std::vector<std::int64_t>(ids.begin(), ids.end()), QString(), QString(), language, 0);
        // The combo must be filled first, or there is no entry to select. The names are in the
        // user's language, while the selection is the message's own.
        m_language->SelectItem(m_info.language);
    }
    // Comes before exec, so the box about unresolved addresses appears before the dialog does.
    FillAddresses();
    return exec();
}

// Both buttons are set because Qt ignores unchecking the checked one of an exclusive pair. Going
// from Sent to Received, the first call does nothing and the second one makes the change.
void CEMailDlg::ResetSentButtons()
{
    m_sent->setChecked(m_info.sent != 0);
    m_received->setChecked(m_info.sent == 0);
}

// Resolves the recipients and adds one row for each, in their order. Row i therefore stands for
// recipient i, which RemoveSelectedRows relies on.
void CEMailDlg::FillAddresses()
{
    CExtWaitCursor wait;
    m_addresses->DeleteAllItems();
    const int resolved = ResolveRecipients(m_info);
    CDynDatabase* facade = State().facade;
    const std::int64_t language = ActualLanguage();
    for (std::size_t i = 0; i < m_info.recipients.size(); ++i) {
        const s_EMailRecipient& r = m_info.recipients[i];
        const int row = m_addresses->InsertItem(r.name, std::int64_t(i));
        QTreeWidgetItem* item = m_addresses->topLevelItem(row);
        item->setText(1, r.address);
        // An unresolved recipient keeps an empty account column.
        if (r.accountRID > 0 && facade)
            item->setText(2, facade->rID2Text(r.accountRID, language, 0).GetText());
    }
    m_ok->setEnabled(resolved > 0);
    // With five recipients and three resolved, the box reports 3 and 2. When all are resolved no
    // box appears.
    const int unresolved = int(m_info.recipients.size()) - resolved;
    if (unresolved > 0)
        AppMessageBox(QStringLiteral("%1 resolved addresses\r\n%2 unresolved addresses !").arg(resolved).arg(unresolved), MB_OK);
}

// Removes the selected recipients from the message itself as well as from the list, so cancelling
// afterwards doesn't bring them back.
void CEMailDlg::RemoveSelectedRows()
{
    // Highest row first, so that a removal doesn't shift the rows still to come. With rows 1 and
    // 3, taking 1 first would move the other one to 2.
    std::set<int, std::greater<>> rows;
    for (QTreeWidgetItem* item : m_addresses->selectedItems())
        rows.insert(m_addresses->indexOfTopLevelItem(item));
    for (const int row : rows) {
        if (row >= 0 && row < int(m_info.recipients.size())) {
            m_info.recipients.erase(m_info.recipients.begin() + row);
            // takeTopLevelItem hands the item over to the caller, which has to delete it.
            delete m_addresses->takeTopLevelItem(row);
        }
    }
    // Goes by the accounts already found and makes no new lookup. An emptied list leaves OK
    // disabled.
    bool anyResolved = false;
    for (const s_EMailRecipient& r : m_info.recipients)
        anyResolved = anyResolved || r.accountRID > 0;
    m_ok->setEnabled(anyResolved);
}

void CEMailDlg::Accept()
{
    // Nothing is written back while no address is resolved.
    if (!m_ok->isEnabled())
        return;
    m_info.append = m_append->isChecked() ? 1 : 0;
    m_info.sent = m_sent->isChecked() ? 1 : 0;
    const std::int64_t language = m_language->GetSelKey();
    // With no language selected the message keeps the one it had.
    if (language > 0)
        m_info.language = language;
    done(IDOK);
}

void CEMailDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        RemoveSelectedRows();
        return;
    }
    // Enter is swallowed while OK is disabled, so it doesn't reach the base class's handling of
    // the default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_ok->isEnabled())
        return;
    QDialog::keyPressEvent(event);
}

// Escape and closing the window end up here. The base class would end with its own rejected code,
// not the IDCANCEL that callers of Run expect.
void CEMailDlg::reject()
{
    done(IDCANCEL);
}

} // namespace zq::mail
