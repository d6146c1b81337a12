// The picker dialog: settings row, folders, messages, OK and Cancel.
#include "platform/mailclient/MailPicker.h"

#include "platform/mailclient/MailFolders.h"
#include "platform/mailclient/MessageListModel.h"
#include "platform/qtlayer/FileDialogStart.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace zq::mailclient {
namespace {

// Headers are read between user events in slices this long.
constexpr std::chrono::milliseconds ReadSlice(10);

} // namespace

MailPicker::MailPicker(const MailSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle(tr("Select messages"));
    setObjectName(QStringLiteral("MailPicker"));
    buildWidgets();
    m_reader.setInterval(0);
    connect(&m_reader, &QTimer::timeout, this, &MailPicker::readMore);
    fillFolders();
    resize(920, 560);
}

MailPicker::~MailPicker() = default;

void MailPicker::buildWidgets()
{
    m_root = new QLineEdit(m_settings.mailRoot, this);
    m_root->setObjectName(QStringLiteral("mailRoot"));
    m_root->installEventFilter(this);
    connect(m_root, &QLineEdit::editingFinished, this, &MailPicker::applyMailRoot);
    auto* browse = new QPushButton(tr("&Browse..."), this);
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &MailPicker::browseMailRoot);
    m_sent = new QComboBox(this);
    m_sent->setObjectName(QStringLiteral("sentFolder"));
    connect(m_sent, &QComboBox::activated, this, [this](int index) { m_settings.sentFolder = m_sent->itemText(index); });

    auto* settingsGrid = new QGridLayout;
    settingsGrid->addWidget(new QLabel(tr("&Mail folder:"), this), 0, 0);
    settingsGrid->addWidget(m_root, 0, 1);
    settingsGrid->addWidget(browse, 0, 2);
    settingsGrid->addWidget(new QLabel(tr("&Sent folder:"), this), 1, 0);
    settingsGrid->addWidget(m_sent, 1, 1);
    settingsGrid->setColumnStretch(1, 1);
    qobject_cast<QLabel*>(settingsGrid->itemAtPosition(0, 0)->widget())->setBuddy(m_root);
    qobject_cast<QLabel*>(settingsGrid->itemAtPosition(1, 0)->widget())->setBuddy(m_sent);

    m_folderList = new QListWidget(this);
    m_folderList->setObjectName(QStringLiteral("folders"));
    connect(m_folderList, &QListWidget::currentRowChanged, this, &MailPicker::showFolder);

    m_model = new MessageListModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("messages"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->hide();
    // Fixed sizes: sizing to the contents would read every message's headers.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    QHeaderView* columns = m_view->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionResizeMode(MessageListModel::UnreadColumn, QHeaderView::Fixed);
    columns->setSectionResizeMode(MessageListModel::SubjectColumn, QHeaderView::Stretch);
    columns->resizeSection(MessageListModel::UnreadColumn, 24);
    columns->resizeSection(MessageListModel::SenderColumn, 180);
    columns->resizeSection(MessageListModel::DateColumn, 130);
    connect(m_view, &QTableView::doubleClicked, this, &QDialog::accept);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_folderList);
    splitter->addWidget(m_view);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 740});

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settingsGrid);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
}

void MailPicker::done(int result)
{
    m_reader.stop();
    m_selected.clear();
    if (result == QDialog::Accepted) {
        QModelIndexList rows = m_view->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        for (const QModelIndex& row : rows)
            m_selected.push_back(m_model->itemAt(row.row()));
    }
    QDialog::done(result);
}

// Enter in the mail folder field applies it rather than closing the dialog.
bool MailPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_root && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyMailRoot();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MailPicker::applyMailRoot()
{
    const QString root = m_root->text().trimmed();
    if (root == m_settings.mailRoot)
        return;
    m_settings.mailRoot = root;
    fillFolders();
}

void MailPicker::browseMailRoot()
{
    const QString chosen =
        QFileDialog::getExistingDirectory(this, tr("Mail folder"), zq::win::FileDialogStart(m_settings.mailRoot));
    if (chosen.isEmpty())
        return;
    zq::win::RememberFileDialogChoice(chosen);
    m_root->setText(chosen);
    applyMailRoot();
}

void MailPicker::fillFolders()
{
    m_folders = ListMailFolders(m_settings.mailRoot);
    const QSignalBlocker blockList(m_folderList);
    const QSignalBlocker blockSent(m_sent);
    m_folderList->clear();
    m_sent->clear();
    for (const MailFolder& folder : m_folders) {
        m_folderList->addItem(folder.name);
        m_sent->addItem(folder.name);
    }
    const std::optional<MailFolder> sent = FindMailFolder(m_folders, m_settings.sentFolder);
    if (!sent)
        m_sent->addItem(m_settings.sentFolder);
    m_sent->setCurrentText(sent ? sent->name : m_settings.sentFolder);
    if (m_folders.empty()) {
        m_model->clear();
        m_reader.stop();
        showStatus();
        return;
    }
    m_folderList->setCurrentRow(0);
    showFolder(0);
}

void MailPicker::showFolder(int row)
{
    if (row < 0 || std::size_t(row) >= m_folders.size())
        return;
    m_model->setFolder(m_settings.mailRoot, m_folders[std::size_t(row)]);
    m_view->scrollToTop();
    showStatus();
    m_reader.start();
}

void MailPicker::readMore()
{
    if (!m_model->readMore(ReadSlice))
        m_reader.stop();
}

void MailPicker::showStatus()
{
    if (m_folders.empty()) {
        m_status->setText(tr("Mail folder '%1' not found").arg(m_settings.mailRoot));
        return;
    }
    const int count = m_model->rowCount();
    m_status->setText((count == 1 ? tr("1 message") : tr("%1 messages").arg(count)) + tr(", %1 unread").arg(m_model->unreadCount()));
}

} // namespace zq::mailclient
