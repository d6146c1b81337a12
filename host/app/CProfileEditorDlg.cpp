// The profile editor.
#include "host/app/CProfileEditorDlg.h"

#include "host/app/ProfileSheet.h"
#include "host/views/DialogButton.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/FileDialogStart.h"

#include "core/AppMessageBox.h"
#include "dialogs/CPWDEnter.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// Lets the user choose a profile file, lists the names stored in it and creates, edits, copies or
// removes entries there. A change in the file field refills the list, and Edit, Duplicate and
// Delete act on its current item. New, Edit and Duplicate run EditProfile on an s_Profile in
// memory and repeat it until a save succeeds or the user cancels; Edit and Duplicate first go
// through LoadSelectedProfile, which asks for the password. When m_sheetRunner or m_passwordAsker
// is set, it takes the place of its dialog and the rest of the path stays the same.
CProfileEditorDlg::CProfileEditorDlg(QString profileFile, QString currentName, bool connected, QWidget* parent)
    : QDialog(parent)
    , m_currentName(std::move(currentName))
    , m_connected(connected)
    , m_file(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Profile editor"));
    setObjectName(QStringLiteral("profileEditor"));
    zq::win::setCtrlId(m_file, 10030);
    zq::win::setCtrlId(m_list, 1157);
    m_list->setSortingEnabled(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Profile (.ini)"), this), 0, 0, 1, 2);
    grid->addWidget(m_file, 1, 0);
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Profile name"), this), 2, 0, 1, 2);
    grid->addWidget(m_list, 3, 0, 6, 1);
    auto addButton = [this, grid](const QString& text, int row, int id) {
        QPushButton* b = zq::host::views::MakeButton(this, text, id);
        grid->addWidget(b, row, 1);
        return b;
    };
    connect(addButton(QStringLiteral("&Edit"), 3, 10035), &QPushButton::clicked, this, &CProfileEditorDlg::OnEdit);
    connect(addButton(QStringLiteral("&New"), 4, 10034), &QPushButton::clicked, this, &CProfileEditorDlg::OnNew);
    connect(addButton(QStringLiteral("&Duplicate"), 5, 10037), &QPushButton::clicked, this, &CProfileEditorDlg::OnDuplicate);
    connect(addButton(QStringLiteral("&Delete"), 6, 10036), &QPushButton::clicked, this, &CProfileEditorDlg::OnDelete);
    // Row 7 has no button and takes the spare height, so the four action buttons stay together at
    // the top and Close sits in row 8, level with the end of the list.
    grid->setRowStretch(7, 1);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setDefault(true);
    grid->addWidget(close, 8, 1);
    // Closing has nothing to accept, since each action has already written its change to the file.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QString(), zq::win::FileDialogStart(m_file->text()), QStringLiteral("All Files (*)"));
        if (path.isEmpty())
            return;
        zq::win::RememberFileDialogChoice(path);
        // Emits textChanged, which refills the list; choosing the path already shown emits nothing
        // and leaves the list alone.
        m_file->setText(path);
    });
    // Set before textChanged is connected, so the list is filled once, by the direct call below.
    // That call also covers an empty start path, which would emit no change.
    m_file->setText(profileFile);
    connect(m_file, &QLineEdit::textChanged, this, &CProfileEditorDlg::FillProfileList);
    FillProfileList();
    resize(520, 320);
}

QString CProfileEditorDlg::ProfileFile() const { return m_file->text(); }

QString CProfileEditorDlg::SelectedName() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->text() : QString();
}

// Falls back to the first row when the name is not listed; an empty list is left without a current
// item, and SelectedName then returns an empty string.
void CProfileEditorDlg::Select(const QString& name)
{
    const auto found = m_list->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.first());
    else if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

// Runs on every change of the path, typing included, and goes back to m_currentName rather than to
// the item selected before.
void CProfileEditorDlg::FillProfileList()
{
    m_list->clear();
    for (const QString& name : zq::profile::ListNames(ProfileFile()))
        m_list->addItem(name);
    Select(m_currentName);
}

// The profile is overwritten only after the sheet was accepted, so a caller can pass the same
// object in again and the user finds the earlier entries still there.
bool CProfileEditorDlg::EditProfile(s_Profile& profile)
{
    if (m_sheetRunner)
        return m_sheetRunner(profile);
    zq::app::ProfileSheet sheet(profile, this);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    profile = sheet.Edited();
    return true;
}

// False means that no item is current, the password prompt was cancelled or the profile could not
// be loaded; the callers then stop without opening the sheet.
bool CProfileEditorDlg::LoadSelectedProfile(s_Profile& out)
{
    if (!m_list->currentItem())
        return false;
    QString password;
    if (m_passwordAsker) {
        if (!m_passwordAsker(password))
            return false;
    } else {
        CPWDEnter enter;
        if (!enter.Enter(1))
            return false;
        password = enter.Get();
    }
    // The typed password is kept in the profile because the callers hand profile.password to
    // SaveProfile later.
    out.password = password;
    return LoadProfile(ProfileFile(), SelectedName(), password, out);
}

void CProfileEditorDlg::OnNew()
{
    for (;;) {
        // Declared inside the loop, so each new round starts from these defaults.
        s_Profile profile;
        profile.driver = QStringLiteral("ZqFirebird");
        profile.dbType = 3;
        if (!EditProfile(profile))
            return;
        if (zq::profile::Exists(ProfileFile(), profile.name)) {
            AppMessageBox(QStringLiteral("Profile name already exists. Choose another one"));
            continue;
        }
        if (SaveProfile(ProfileFile(), profile.name, profile.password, profile)) {
            m_list->addItem(profile.name);
            // The list is sorted, so the new item can land in any row and has to be found by name.
            Select(profile.name);
            return;
        }
    }
}

void CProfileEditorDlg::OnEdit()
{
    s_Profile profile;
    if (!LoadSelectedProfile(profile))
        return;
    // A failed save opens the sheet again with the edited values; only a successful save or a
    // cancel leaves the loop.
    for (;;) {
        if (!EditProfile(profile))
            return;
        if (SaveProfile(ProfileFile(), profile.name, profile.password, profile))
            break;
    }
    if (m_connected && profile.name == m_currentName)
        AppMessageBox(QStringLiteral("Changes were made to the profile you are currently using. Please reconnect to use the new settings"));
}

void CProfileEditorDlg::OnDuplicate()
{
    s_Profile original;
    if (!LoadSelectedProfile(original))
        return;
    // Lives outside the loop, so after a name clash or a failed save the sheet reopens with what
    // was entered. The name has to be changed in the sheet, as the original's own name exists
    // already.
    s_Profile copy = original;
    for (;;) {
        if (!EditProfile(copy))
            return;
        if (zq::profile::Exists(ProfileFile(), copy.name)) {
            AppMessageBox(QStringLiteral("Profile name already exists. Choose another one."));
            continue;
        }
        if (SaveProfile(ProfileFile(), copy.name, copy.password, copy)) {
            m_list->addItem(copy.name);
            Select(copy.name);
            return;
        }
    }
}

void CProfileEditorDlg::OnDelete()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    if (AppMessageBox(QStringLiteral("Are you sure you want to delete profile '%1' ?").arg(name), MB_OKCANCEL) != IDOK)
        return;
    if (!zq::profile::Remove(ProfileFile(), name))
        return;
    // The row is read while the item is still in the list. takeItem hands over ownership, hence
    // the delete.
    const int row = m_list->row(item);
    delete m_list->takeItem(row);
    // Selects the row above the deleted one: after row 3 goes, row 2 is current; after row 0, the
    // new row 0.
    if (m_list->count() > 0)
        m_list->setCurrentRow(row > 0 ? row - 1 : 0);
}
