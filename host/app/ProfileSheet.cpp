// The profile sheet and its connection test.
#include "host/app/ProfileSheet.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "ui/WindowHelpers.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/FileDialogStart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace zq::app {

namespace {

// A tabbed editor for one s_Profile, working on its own copy, m_edited. The pages are built from
// small factories that give each field a numeric control ID, and the code later finds a field by
// page and ID rather than by pointer. EnterPage copies the profile into a page's fields; LeavePage
// copies them back and returns false when a check fails. Pages exchange values only through
// m_edited. The database page can also try a connection with what is typed there. The values of
// this enum are tab indexes and must follow the order in which the constructor adds the tabs.
enum Page { ProfilePageIndex, DatabasePageIndex, SharedPageIndex, SshPageIndex };

// The ID set here is the field's only handle for the reading and writing helpers. A hidden field
// masks its input but returns the real text.
QLineEdit* Edit(QWidget* page, int id, bool hidden = false)
{
    auto* e = new QLineEdit(page);
    zq::win::setCtrlId(e, id);
    if (hidden)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QPlainTextEdit* MultiLine(QWidget* page, int id)
{
    auto* e = new QPlainTextEdit(page);
    zq::win::setCtrlId(e, id);
    e->setMaximumHeight(64);
    return e;
}

QCheckBox* Check(QWidget* page, int id, const QString& text)
{
    auto* c = new QCheckBox(text, page);
    zq::win::setCtrlId(c, id);
    return c;
}

// A field with a "..." button that picks a folder into it.
QWidget* WithFolderButton(QWidget* page, QLineEdit* edit, int buttonID)
{
    auto* box = new QWidget(page);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The layout moves the edit from the page into the box. It is still found by ID, since the
    // search goes through nested children.
    row->addWidget(edit);
    auto* button = new QPushButton(QStringLiteral("..."), box);
    zq::win::setCtrlId(button, buttonID);
    button->setFixedWidth(32);
    row->addWidget(button);
    // The edit is the context object, so the connection ends with it and the captured pointer is
    // not used after its deletion.
    QObject::connect(button, &QPushButton::clicked, edit, [edit] {
        const QString dir = QFileDialog::getExistingDirectory(edit, QString(), zq::win::FileDialogStart(edit->text()));
        // A cancelled dialog returns an empty path; the field then keeps its text.
        if (dir.isEmpty())
            return;
        zq::win::RememberFileDialogChoice(dir);
        edit->setText(dir);
    });
    return box;
}

template <class T>
T* Find(QWidget* page, int id)
{
    // Searches below one page and by widget type, because IDs repeat across pages: 1297 is the
    // configuration directory on the first page and the database user on the second. The first
    // match is returned, null when there is none.
    for (T* w : page->findChildren<T*>()) {
        if (zq::win::ctrlId(w) == id)
            return w;
    }
    return nullptr;
}

// This and the helpers below use the result of the search unchecked: the ID must exist on that
// page with that widget type. A renumbered control therefore needs the same change in its enter
// and leave code.
QString Txt(QWidget* page, int id) { return Find<QLineEdit>(page, id)->text(); }
void SetTxt(QWidget* page, int id, const QString& text) { Find<QLineEdit>(page, id)->setText(text); }
QString Multi(QWidget* page, int id) { return Find<QPlainTextEdit>(page, id)->toPlainText(); }
void SetMulti(QWidget* page, int id, const QString& text) { Find<QPlainTextEdit>(page, id)->setPlainText(text); }
int Checked(QWidget* page, int id) { return Find<QCheckBox>(page, id)->isChecked() ? 1 : 0; }
void SetChecked(QWidget* page, int id, int flag) { Find<QCheckBox>(page, id)->setChecked(flag != 0); }

// Both exchange pages carry these fields under the same control IDs.
void ReadExchangeFields(QWidget* page, s_Profile& profile)
{
    profile.exchRoot = Txt(page, 1303);
    profile.remoteRoot = Txt(page, 1309);
    profile.exchLog = Txt(page, 1311);
    profile.exchCrypted = Checked(page, 1013);
    profile.exchKey = Multi(page, 1302);
}

// Opens the profile's database once and looks its user up: the outcome as
// the connection test reports it.
QString ProbeConnection(const s_Profile& profile)
{
    QString message;
    CExtDatabase db(profile.dbType == 1 ? CExtDatabase::SqlAnywhere : CExtDatabase::Firebird);
    // Declared outside the try block so that the handler can tell a failed connection from a
    // failed query on an open one.
    bool opened = false;
    try {
        const QString connect = profile.BuildConnectString();
        // An empty string means that no connection string could be built; the database is then not
        // asked to open.
        opened = !connect.isEmpty() && db.OpenEx(connect, 0);
        if (!opened) {
            message = QStringLiteral("Connection failed with: %1").arg(QStringLiteral("no connection"));
        } else {
            // The user name is bound, never written into the statement.
            const QString id = db.SQL2String(QStringLiteral("SELECT ID FROM AUSER WHERE NAME = ?"), true,
                                             {zq::db::QueryParam::Text(profile.user)});
            // An empty ID means no row for this user: the connection works, but the name is not in
            // the table.
            message = id.isEmpty() ? QStringLiteral("Connection succesfull but user '%1' does not exist").arg(profile.user)
                                   : QStringLiteral("Connection succesfull");
        }
    } catch (const CDBException& e) {
        message = (opened ? QStringLiteral("Connection succesfull but: %1") : QStringLiteral("Connection failed with: %1"))
                      .arg(e.GetMessage());
    }
    // Reached after success and after an exception alike, so a connection opened before a failing
    // query is closed too.
    if (db.IsOpen())
        db.Close();
    return message;
}

} // namespace

// The profile is copied, so editing does not touch the caller's object.
ProfileSheet::ProfileSheet(const s_Profile& profile, QWidget* parent)
    : CPropertySheet(parent)
    , m_edited(profile)
{
    setWindowTitle(QStringLiteral("Profile"));
    setObjectName(QStringLiteral("profileSheet"));
    // The order of these four calls fixes the tab indexes that the Page enum stands for.
    Tabs()->addTab(ProfilePage(), QStringLiteral("Profile"));
    Tabs()->addTab(DatabasePage(), QStringLiteral("Database"));
    Tabs()->addTab(SharedPage(), QStringLiteral("Exchange via shared directories"));
    Tabs()->addTab(SshPage(), QStringLiteral("Exchange via SSH server"));
    StartPages();
    resize(560, 420);
}

// Takes the page as well as the ID, because an ID alone is not unique in the sheet.
QWidget* ProfileSheet::Control(int page, int id) const
{
    return zq::win::dlgItem(Tabs()->widget(page), id);
}

QWidget* ProfileSheet::ProfilePage()
{
    // Created without a parent; the tab widget takes ownership when the constructor adds the page.
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Profile name"), Edit(page, 1299));
    form->addRow(QStringLiteral("Profile password"), Edit(page, 1653, true));
    form->addRow(QStringLiteral("Confirm password"), Edit(page, 1295, true));
    form->addRow(QStringLiteral("Configuration directory"), WithFolderButton(page, Edit(page, 1297), 1052));
    form->addRow(QStringLiteral("Temporary files dir."), WithFolderButton(page, Edit(page, 1296), 1051));
    return page;
}

QWidget* ProfileSheet::DatabasePage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* type = new QComboBox(page);
    zq::win::setCtrlId(type, 1808);
    // The item data is the dbType number, so list position and stored value are independent:
    // Firebird is at position 0 with value 3, Sybase at position 1 with value 1.
    type->addItem(QStringLiteral("Firebird"), 3);  // sorted: Firebird before Sybase
    type->addItem(QStringLiteral("Sybase"), 1);
    form->addRow(QStringLiteral("DB type"), type);
    form->addRow(QStringLiteral("DB driver name"), Edit(page, 1310));
    QLineEdit* file = Edit(page, 1301);
    auto* fileBox = new QWidget(page);
    fileBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(fileBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(file);
    auto* browse = new QPushButton(QStringLiteral("..."), fileBox);
    zq::win::setCtrlId(browse, 10039);
    browse->setFixedWidth(32);
    row->addWidget(browse);
    // Like the folder button, but it picks an existing file; cancelling leaves the field alone.
    connect(browse, &QPushButton::clicked, file, [file] {
        const QString path = QFileDialog::getOpenFileName(file, QString(), zq::win::FileDialogStart(file->text()),
                                                          QStringLiteral("DB files (*.fdb *.db);;All Files (*)"));
        if (path.isEmpty())
            return;
        zq::win::RememberFileDialogChoice(path);
        file->setText(path);
    });
    form->addRow(QStringLiteral("DB file"), fileBox);
    form->addRow(QStringLiteral("SID"), Edit(page, 1300));
    form->addRow(QStringLiteral("DB user"), Edit(page, 1297));
    form->addRow(QStringLiteral("DB password"), Edit(page, 1298, true));
    form->addRow(QStringLiteral("Confirm DB password"), Edit(page, 1308, true));
    form->addRow(QStringLiteral("Other DB parameters"), MultiLine(page, 1302));
    form->addRow(Check(page, 1810, QStringLiteral("Automatically start the database if it isn't running")));
    auto* test = new QPushButton(QStringLiteral("&Test DB connection"), page);
    zq::win::setCtrlId(test, 1573);
    // The returned message is not needed here, as TestConnection shows it itself.
    connect(test, &QPushButton::clicked, this, [this] { TestConnection(); });
    form->addRow(test);
    return page;
}

// Its five fields carry the same IDs as on the SSH page, which lets ReadExchangeFields and
// EnterPage serve both.
QWidget* ProfileSheet::SharedPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Import / export dir."), WithFolderButton(page, Edit(page, 1303), 1050));
    form->addRow(QStringLiteral("Shared dir."), WithFolderButton(page, Edit(page, 1309), 1575));
    form->addRow(QStringLiteral("Dir. for LOG files"), WithFolderButton(page, Edit(page, 1311), 1577));
    form->addRow(Check(page, 1013, QStringLiteral("Exchange is crypted")));
    form->addRow(QStringLiteral("Exchange private key"), MultiLine(page, 1302));
    return page;
}

QWidget* ProfileSheet::SshPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Import / export dir."), WithFolderButton(page, Edit(page, 1303), 1049));
    // Edits the same profile field as "Shared dir." on the shared page, but as typed text without
    // a folder button.
    form->addRow(QStringLiteral("Remote root dir."), Edit(page, 1309));
    form->addRow(QStringLiteral("Dir. for LOG files"), WithFolderButton(page, Edit(page, 1311), 1577));
    form->addRow(QStringLiteral("SSH profile name"), Edit(page, 1304));
    form->addRow(QStringLiteral("SSH server address"), Edit(page, 1312));
    QLineEdit* port = Edit(page, 1313);
    // Admits an empty field or up to five digits while typing. Text set by the program, as in
    // EnterPage, does not pass through the validator.
    port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), port));
    form->addRow(QStringLiteral("Port"), port);
    form->addRow(QStringLiteral("SSH username"), Edit(page, 1305));
    form->addRow(QStringLiteral("SSH password"), Edit(page, 1306, true));
    form->addRow(QStringLiteral("Confirm SSH password"), Edit(page, 1307, true));
    form->addRow(Check(page, 1013, QStringLiteral("Exchange is crypted")));
    form->addRow(QStringLiteral("Exchange private key"), MultiLine(page, 1302));
    return page;
}

// Fills a page from m_edited, overwriting what its fields showed. A field added to a page needs a
// line here and one in the matching leave method.
void ProfileSheet::EnterPage(int index)
{
    QWidget* page = Tabs()->widget(index);
    const s_Profile& p = m_edited;
    switch (index) {
    case ProfilePageIndex:
        SetTxt(page, 1299, p.name);
        SetTxt(page, 1653, p.password);
        // The confirmation gets the stored password too; otherwise a page left without changes
        // would fail the comparison.
        SetTxt(page, 1295, p.password);
        SetTxt(page, 1297, p.configDir);
        SetTxt(page, 1296, p.tempDir);
        break;
    case DatabasePageIndex: {
        auto* type = Find<QComboBox>(page, 1808);
        // An unknown type is not found, which gives index -1 and leaves the box without a
        // selection.
        type->setCurrentIndex(type->findData(p.dbType));
        SetTxt(page, 1310, p.driver);
        SetTxt(page, 1301, p.file);
        SetTxt(page, 1300, p.sid);
        SetTxt(page, 1297, p.user);
        SetTxt(page, 1298, p.dbPassword);
        SetTxt(page, 1308, p.dbPassword);
        SetMulti(page, 1302, p.other);
        SetChecked(page, 1810, p.autostart);
        break;
    }
    case SharedPageIndex:
    case SshPageIndex:
        // Both exchange pages show the same profile fields, so a directory changed on one appears
        // on the other once the first has been left and the second is entered.
        SetTxt(page, 1303, p.exchRoot);
        SetTxt(page, 1309, p.remoteRoot);
        SetTxt(page, 1311, p.exchLog);
        SetChecked(page, 1013, p.exchCrypted);
        SetMulti(page, 1302, p.exchKey);
        if (index == SshPageIndex) {
            SetTxt(page, 1304, p.sshProfile);
            SetTxt(page, 1312, p.sshServer);
            SetTxt(page, 1313, p.sshPort);
            SetTxt(page, 1305, p.sshUser);
            SetTxt(page, 1306, p.sshPassword);
            SetTxt(page, 1307, p.sshPassword);
        }
        break;
    default:
        break;
    }
}

// Copies the fields first and checks afterwards, so m_edited holds the typed values even when the
// page is refused. The checks stop at the first problem, and the user sees one message at a time.
bool ProfileSheet::LeaveProfilePage()
{
    QWidget* page = Tabs()->widget(ProfilePageIndex);
    m_edited.name = Txt(page, 1299);
    m_edited.password = Txt(page, 1653);
    m_edited.configDir = Txt(page, 1297);
    m_edited.tempDir = Txt(page, 1296);
    // Two empty fields are equal and pass here; the next check refuses the empty password.
    if (m_edited.password != Txt(page, 1295)) {
        AppMessageBox(QStringLiteral("Passwords differ"));
        return false;
    }
    if (const QString problem = zq::profile::CheckPassword(m_edited.password); !problem.isEmpty()) {
        AppMessageBox(problem);
        return false;
    }
    if (m_edited.configDir.isEmpty()) {
        AppMessageBox(QStringLiteral("Configuration directory must be set"));
        return false;
    }
    if (m_edited.tempDir.isEmpty()) {
        AppMessageBox(QStringLiteral("Temporary directory must be set"));
        return false;
    }
    if (const QString problem = zq::profile::CheckName(m_edited.name); !problem.isEmpty()) {
        AppMessageBox(problem);
        return false;
    }
    return true;
}

bool ProfileSheet::LeaveDatabasePage()
{
    QWidget* page = Tabs()->widget(DatabasePageIndex);
    auto* type = Find<QComboBox>(page, 1808);
    // Without a selection the type becomes -1, which EnterPage shows as no selection again.
    m_edited.dbType = type->currentIndex() >= 0 ? type->currentData().toInt() : -1;
    m_edited.driver = Txt(page, 1310);
    m_edited.file = Txt(page, 1301);
    m_edited.sid = Txt(page, 1300);
    m_edited.user = Txt(page, 1297);
    m_edited.dbPassword = Txt(page, 1298);
    m_edited.other = Multi(page, 1302);
    m_edited.autostart = Checked(page, 1810);
    // Only the first field is stored; the confirmation is compared and then dropped.
    if (m_edited.dbPassword != Txt(page, 1308)) {
        AppMessageBox(QStringLiteral("Passwords differ"));
        return false;
    }
    return true;
}

// Has nothing to check, so this page can be left with empty fields.
bool ProfileSheet::LeaveSharedPage()
{
    ReadExchangeFields(Tabs()->widget(SharedPageIndex), m_edited);
    return true;
}

bool ProfileSheet::LeaveSshPage()
{
    QWidget* page = Tabs()->widget(SshPageIndex);
    // Takes over the fields shared with the other exchange page; the SSH ones follow. When both
    // pages are visited, the one left last decides the shared values.
    ReadExchangeFields(page, m_edited);
    m_edited.sshProfile = Txt(page, 1304);
    m_edited.sshServer = Txt(page, 1312);
    m_edited.sshPort = Txt(page, 1313);
    m_edited.sshUser = Txt(page, 1305);
    m_edited.sshPassword = Txt(page, 1306);
    if (m_edited.sshPassword != Txt(page, 1307)) {
        AppMessageBox(QStringLiteral("Passwords differ"));
        return false;
    }
    return true;
}

// Gives the answer of the page's own method: false means that a message was shown and the input
// was refused. An index outside the four pages is accepted.
bool ProfileSheet::LeavePage(int index)
{
    switch (index) {
    case ProfilePageIndex: return LeaveProfilePage();
    case DatabasePageIndex: return LeaveDatabasePage();
    case SharedPageIndex: return LeaveSharedPage();
    case SshPageIndex: return LeaveSshPage();
    default: return true;
    }
}

// Tests what is typed now, not what was last saved: leaving the database page copies its fields
// into m_edited, where they stay after the test. An empty result means that the two passwords
// differed and no connection was tried.
QString ProfileSheet::TestConnection()
{
    if (!LeaveDatabasePage())
        return {};
    QString message;
    {
        // The inner block ends the wait cursor before the message box opens.
        CExtWaitCursor wait;
        message = ProbeConnection(m_edited);
    }
    AppMessageBox(message);
    return message;
}

} // namespace zq::app
