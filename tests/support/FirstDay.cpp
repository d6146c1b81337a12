// The first-day runner: a new installation by the first-run script and the
// real program on it, driven as a user drives it.
#include "tests/support/FirstDay.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"

#include "core/TerminationSignals.h"
#include "host/app/CLoginDlg.h"
#include "host/app/CMainFrame.h"
#include "host/app/CZqDesk.h"

#include "platform/qtlayer/CommandRouting.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CFolderTabCtrl.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/grid/CExtGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileDialog>
#include <QDir>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace zq::firstday {

namespace {

// The login the first-run script gives the administrator: the system user's
// name in capitals, other characters as '_'.
std::string AdminLogin()
{
    const passwd* pw = ::getpwuid(::getuid());
    std::string name = pw ? pw->pw_name : "USER";
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            c = '_';
    }
    return name;
}

QMenu* OpenPopup()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

void CloseAllPopups()
{
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}

QList<MenuItem> Items(const QMenu& menu)
{
    QList<MenuItem> items;
    for (QAction* a : menu.actions())
        if (a->isVisible())
            items.append({a->isSeparator() ? QStringLiteral("-") : a->text(), a->isEnabled(), a->isChecked(), a->menu() != nullptr,
                          zq::win::commandId(a) ? static_cast<int>(zq::win::commandId(a)) : a->data().toInt()});
    return items;
}

// The window grabbed with the popup menus open over it (they are windows
// of their own), on a canvas large enough for both.
QImage WithOpenMenus(QWidget* window)
{
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    QList<QPair<QPoint, QPixmap>> menus;
    QRect canvas(QPoint(0, 0), window->size());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu || !menu->isVisible())
            continue;
        const QPoint at = menu->mapToGlobal(QPoint(0, 0)) - origin;
        menus.append({at, menu->grab()});
        canvas = canvas.united(QRect(at, menu->size()));
    }
    QImage image(canvas.size(), QImage::Format_ARGB32);
    image.fill(QColor(0x70, 0x80, 0x90));
    QPainter painter(&image);
    painter.drawPixmap(-canvas.topLeft(), window->grab());
    for (const auto& [at, pixmap] : menus)
        painter.drawPixmap(at - canvas.topLeft(), pixmap);
    return image;
}

bool SaveShot(const QImage& image, const QString& name)
{
    return image.save(zq::test::ShotDir() + name + QStringLiteral(".png"));
}

QAction* Item(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* a : actions)
        if (a->isVisible() && !a->isSeparator() && Plain(a->text()) == Plain(text))
            return a;
    return nullptr;
}

// A walk through popup menus along `path`, one step per poll of the event
// loop, as the keyboard does it (the item made current, Return): a submenu
// opens, the last item is chosen (with `readOnly`, every item must open a
// submenu and the last one is read instead). Polling from timers lets the
// walk go on inside a menu that runs its own event loop.
struct PopupWalk {
    QStringList path;
    bool readOnly = false;
    QStringList thenPath;  // a popup the chosen command opens in turn
    QList<MenuItem> shown;
    // Runs while the menu read at the end is still open.
    std::function<void()> whileOpen;
    // A menu that runs its own event loop (a right click's) is closed once
    // read, so that the loop ends.
    bool closeWhenRead = false;
    QString problem;
    bool done = false;
    bool picked = false;
    qsizetype step = 0;
    QPointer<QMenu> last;
    QElapsedTimer clock;
    std::shared_ptr<PopupWalk> then;
};

void Walk(const std::shared_ptr<PopupWalk>& walk);

void StartWalk(const std::shared_ptr<PopupWalk>& walk)
{
    walk->clock.start();
    QTimer::singleShot(0, [walk] { Walk(walk); });
}

void Walk(const std::shared_ptr<PopupWalk>& walk)
{
    QMenu* menu = OpenPopup();
    if (!menu || menu == walk->last) {
        if (walk->clock.elapsed() > 5000) {
            walk->problem = QStringLiteral("no menu opened for '%1'")
                                .arg(walk->step < walk->path.size() ? walk->path[walk->step] : QString());
            walk->done = true;
            CloseAllPopups();
            return;
        }
        QTimer::singleShot(20, [walk] { Walk(walk); });
        return;
    }
    walk->shown = Items(*menu);
    if (walk->step == walk->path.size()) {  // only reading
        if (walk->whileOpen)
            walk->whileOpen();
        walk->picked = walk->done = true;
        if (walk->closeWhenRead)
            CloseAllPopups();
        return;
    }
    const QString& text = walk->path[walk->step];
    QAction* item = Item(menu->actions(), text);
    if (!item || !item->isEnabled() || (walk->readOnly && !item->menu())) {
        walk->problem = QStringLiteral("'%1' is %2 in the menu [%3]")
                            .arg(text,
                                 !item ? QStringLiteral("missing")
                                       : (!item->isEnabled() ? QStringLiteral("disabled") : QStringLiteral("no submenu")),
                                 TextsOf(walk->shown).join(QStringLiteral(" | ")));
        walk->done = true;
        CloseAllPopups();
        return;
    }
    ++walk->step;
    walk->last = menu;
    const bool last = walk->step == walk->path.size();
    if (last && !walk->readOnly) {
        // The command may run its own event loop: the walk ends first.
        walk->picked = walk->done = true;
        if (!walk->thenPath.isEmpty()) {
            walk->then = std::make_shared<PopupWalk>();
            walk->then->path = walk->thenPath;
            walk->then->last = menu;
            StartWalk(walk->then);
        }
    } else {
        QTimer::singleShot(0, [walk] { Walk(walk); });
    }
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
}

// Runs the walk after `open` opened the first popup; waits until it ended.
bool RunWalk(const std::shared_ptr<PopupWalk>& walk, const std::function<void()>& open, QString& problem)
{
    StartWalk(walk);
    open();
    const auto ended = [walk] { return walk->done && (!walk->then || walk->then->done); };
    if (!WaitFor(ended, 15000))
        problem = QStringLiteral("the menu walk did not end");
    walk->done = true;
    if (walk->then)
        walk->then->done = true;
    if (problem.isEmpty())
        problem = walk->problem.isEmpty() && walk->then ? walk->then->problem : walk->problem;
    return walk->picked && (!walk->then || walk->then->picked);
}

bool IsInput(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
        || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

// The input right of the label in its layout row, for labels without a buddy.
QWidget* FieldInLayout(QLabel* label)
{
    QWidget* parent = label->parentWidget();
    if (!parent)
        return nullptr;
    for (auto* form : parent->findChildren<QFormLayout*>()) {
        int row = -1;
        QFormLayout::ItemRole role {};
        form->getWidgetPosition(label, &row, &role);
        if (row >= 0 && role == QFormLayout::LabelRole)
            if (QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole))
                return field->widget();
    }
    for (auto* grid : parent->findChildren<QGridLayout*>()) {
        const int at = grid->indexOf(label);
        if (at < 0)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        if (QLayoutItem* field = grid->itemAtPosition(row, column + columns))
            return field->widget();
    }
    return nullptr;
}

// The nearest input right of the label whose middle is level with it (forms
// laid out by position).
QWidget* FieldRightOf(QLabel* label)
{
    QWidget* window = label->window();
    const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
    QWidget* best = nullptr;
    int bestDistance = INT_MAX;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !IsInput(w) || (w->parentWidget() && IsInput(w->parentWidget())))
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        const int middle = r.center().y();
        if (middle < at.top() - 4 || middle > at.bottom() + 4 || r.left() < at.right() - 4)
            continue;
        if (const int distance = r.left() - at.right(); distance < bestDistance) {
            bestDistance = distance;
            best = w;
        }
    }
    return best;
}

} // namespace

// ---- the installation --------------------------------------------------------

namespace {

// A password in a file of `dir` readable by its owner only, as the tools
// take it; the file's path.
QString WriteSecret(const QTemporaryDir& dir, const QString& name, const QString& secret)
{
    const QString file = dir.filePath(name);
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(secret.toUtf8() + "\n");
    f.close();
    ::chmod(QFile::encodeName(file).constData(), 0600);
    return file;
}

} // namespace

ScriptResult RunFirstRunScript(const QString& dataDir, const QStringList& arguments, const QByteArray& typed)
{
    const QString script = QString::fromStdString((zq::test::sourceDir() / "scripts" / "first-run.sh").string());
    QProcess p;
    zq::UnblockSignalsInChild(p);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList {script, dataDir, zq::test::ProgramDir()} + arguments);
    ScriptResult r;
    if (!p.waitForStarted(30000))
        return r;
    p.write(typed);
    p.closeWriteChannel();
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished(5000);
        r.output = QStringLiteral("(the first-run script did not end)\n");
    }
    r.output += QString::fromLocal8Bit(p.readAll());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

Installation::Installation()
    : m_password(QStringLiteral("First day; 1"))
{
    const QString passwordFile = WriteSecret(m_dir, QStringLiteral("password"), m_password);
    const ScriptResult r = RunFirstRunScript(DataDir(), {QStringLiteral("--password-file"), passwordFile});
    m_output = r.output;
    m_database.database = DatabaseFile().toStdString();
    m_database.user = AdminLogin();
    m_made = r.exitCode == 0 && QFile::exists(ProfileFile()) && QFile::exists(DatabaseFile());
}

Installation::Installation(const QString& serverDatabase, const QString& login, const QString& loginPassword)
    : m_password(QStringLiteral("Own desk; 2"))
{
    m_database = {serverDatabase.toStdString(), login.toStdString(), loginPassword.toStdString()};
    QDir().mkpath(DataDir());
    const QString profilePassword = WriteSecret(m_dir, QStringLiteral("password"), m_password);
    const QString databasePassword = WriteSecret(m_dir, QStringLiteral("db-password"), loginPassword);
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(zq::test::ProgramDir() + QStringLiteral("zqProfileTool"),
               {QStringLiteral("--file"), ProfileFile(), QStringLiteral("--name"), login, QStringLiteral("--db"),
                serverDatabase, QStringLiteral("--user"), login, QStringLiteral("--config"), ConfigDir(),
                QStringLiteral("--temp"), DataDir() + QStringLiteral("/temp"), QStringLiteral("--password-file"),
                profilePassword, QStringLiteral("--db-password-file"), databasePassword});
    tool.closeWriteChannel();
    const bool ended = tool.waitForFinished(60000);
    m_output = QString::fromLocal8Bit(tool.readAll());
    m_made = ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0 && QFile::exists(ProfileFile());
}

QString Installation::DataDir() const
{
    return m_dir.filePath(QStringLiteral("zqdesk"));
}

QString Installation::ProfileFile() const
{
    return DataDir() + QStringLiteral("/zqProfile.ini");
}

QString Installation::DatabaseFile() const
{
    return DataDir() + QStringLiteral("/desk.fdb");
}

QString Installation::ConfigDir() const
{
    return DataDir() + QStringLiteral("/config");
}

QString Installation::LogFile() const
{
    return m_dir.filePath(QStringLiteral("log.txt"));
}

zq::fb::FbSession Installation::Attach() const
{
    return zq::fb::FbSession::attach(m_database);
}

QStringList Installation::Query(const std::string& sql) const
{
    QStringList out;
    for (const std::string& v : Attach().queryColumn(sql))
        out << QString::fromStdString(v);
    return out;
}

// ---- an office on the server -----------------------------------------------------

Office::Office(const QString& admin)
    : m_admin(admin)
{
    // The server writes the database as its own user, in the folder the
    // tests' server databases live in.
    std::error_code error;
    m_folder = zq::test::makeTempDir("/var/tmp/zqdesk-fb", "zqoffice");
    std::filesystem::permissions(m_folder, std::filesystem::perms::all, error);
    m_database = QStringLiteral("localhost:") + QString::fromStdString((m_folder / "office.fdb").string());
    m_adminPassword = QStringLiteral("Chief's %1").arg(QRandomGenerator::global()->bounded(100000, 999999));
    QProcess create;
    create.setProcessChannelMode(QProcess::MergedChannels);
    create.start(zq::test::ProgramDir() + QStringLiteral("zqCreateDb"),
                 {QStringLiteral("--admin"), admin, QStringLiteral("--password-file"),
                  WriteSecret(m_secrets, QStringLiteral("admin"), m_adminPassword), QStringLiteral("--server-password-file"),
                  WriteSecret(m_secrets, QStringLiteral("server"),
                              QString::fromStdString(zq::test::serverAdminPassword())), m_database});
    create.closeWriteChannel();
    const bool ended = create.waitForFinished(180000);
    m_output = QString::fromLocal8Bit(create.readAll());
    m_made = ended && create.exitStatus() == QProcess::NormalExit && create.exitCode() == 0;
    if (m_made || m_output.contains(QStringLiteral("Created")))
        m_logins << admin;
}

Office::~Office()
{
    try {
        zq::fb::FbSession server = zq::fb::FbSession::attach(
            {m_database.toStdString(), "SYSDBA", zq::test::serverAdminPassword()});
        for (const QString& login : m_logins) {
            try {
                server.executeLoginStatement("DROP USER \"" + login.toUpper().toStdString() + "\"", "removing the login");
            } catch (const zq::fb::FbError&) {
            }
        }
        server.dropDatabase();
    } catch (const zq::fb::FbError&) {
    }
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

QStringList Office::Query(const std::string& sql) const
{
    QStringList out;
    zq::fb::FbSession server = zq::fb::FbSession::attach({m_database.toStdString(), "SYSDBA", zq::test::serverAdminPassword()});
    for (const std::string& v : server.queryColumn(sql))
        out << QString::fromStdString(v);
    return out;
}

// ---- a second computer ---------------------------------------------------------

std::unique_ptr<QProcess> StartSecondComputer(const QString& test, const QProcessEnvironment& environment)
{
    return zq::test::StartChildTestProgram(test, environment);
}

std::string OutputOf(QProcess& process)
{
    // Read without taking it: a later look sees it again.
    return QString::fromLocal8Bit(process.peek(process.bytesAvailable())).right(8000).toStdString();
}

// ---- the program ---------------------------------------------------------------

namespace {

// The program meets a screen of a desktop's size, 1600 x 1000: the offscreen
// platform's own is 800 x 600, smaller than the main window the runner makes,
// so windows fitted to the screen would be fitted to nothing a user has.
void UseDesktopScreen()
{
    if (QCoreApplication::instance())
        return;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;  // a real display (xvfb-run) has a screen of its own
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile config(path);
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly))
        return;
    config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600, "height": 1000}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

} // namespace

Desk::Desk(const Installation& installation)
    : m_installation(installation)
{
    UseDesktopScreen();
    zq::test::EnsureDeskApplication("FirstDayTest");
}

Desk::~Desk()
{
    if (m_watch)
        m_watch->stop();
    CloseAllPopups();
    m_desk.reset();
    zq::test::HandlePending();  // deferred deletions
}

bool Desk::Start(int timeoutMs, const QStringList& arguments)
{
    // Nothing answers for the user: the login and the questions come up as
    // they do on a desktop, and the runner clicks them.
    qunsetenv("ZQDESK_PASSWORD_FILE");
    qunsetenv("ZQDESK_ANSWER");
    qputenv("ZQDESK_LOG", m_installation.LogFile().toLocal8Bit());
    QFile::remove(m_installation.LogFile());
    WatchDialogs();
    WhenDialog(QStringLiteral("Login"), [this](QDialog& dialog) {
        auto* login = qobject_cast<CLoginDlg*>(&dialog);
        if (!login) {
            Note(QStringLiteral("the login window is no login dialog"));
            return;
        }
        TypeInto(login->PasswordEdit(), m_installation.Password());
        ClickButton(login, QStringLiteral("&OK"));
    });
    // A new database has no language of the user's yet: where the desktop's
    // locale names none of its languages, the program offers them; the user
    // ticks the first one and confirms.
    WhenDialog(QStringLiteral("Selected"), [this](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>();
        if (!tree || tree->topLevelItemCount() == 0) {
            Note(QStringLiteral("the language question offers no language"));
            return;
        }
        QPointer<QDialog> guard(&dialog);
        tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // The dialog counts the tick when it has handled the click.
        WaitFor([guard] { return !guard || guard->windowTitle().contains(QStringLiteral("Selected 1")); }, 5000);
        if (guard)
            ClickButton(guard, QStringLiteral("OK"));
    });
    m_desk = std::make_unique<CZqDesk>();
    if (!m_desk->InitInstance(QStringList {QStringLiteral("-pfile"), m_installation.ProfileFile()} + arguments,
                              zq::test::ProgramDir())) {
        Note(QStringLiteral("the program did not start"));
        return false;
    }
    const bool connected = WaitFor(
        [this] {
            return m_desk->IsConnected() && !m_desk->IsConnecting() && !QApplication::activeModalWidget();
        },
        timeoutMs);
    // A first-login question the program did not ask stays unanswered.
    m_rules.clear();
    if (!connected) {
        Note(QStringLiteral("not connected after %1 ms").arg(timeoutMs));
        return false;
    }
    // The user makes the window a comfortable size on their screen.
    MainWindow()->showNormal();
    MainWindow()->resize(1280, 800);
    MainWindow()->activateWindow();
    return zq::test::WaitForLayout(MainWindow()) && MainWindow()->isVisible();
}

std::string Desk::Diagnose() const
{
    QString text;
    QFile log(m_installation.LogFile());
    if (log.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(log.readAll()).right(6000);
    for (const auto& m : m_answers.Messages())
        text += QStringLiteral("\nmessage: ") + m.text;
    for (const QString& n : m_notes)
        text += QStringLiteral("\nrunner: ") + n;
    return text.toStdString();
}

CMainFrame* Desk::MainWindow() const
{
    return m_desk ? m_desk->MainFrame() : nullptr;
}

void Desk::Note(const QString& text) const
{
    m_notes << text;
}

void Desk::WhenDialog(const QString& title, std::function<void(QDialog&)> action)
{
    m_rules.append({title, std::move(action)});
}

void Desk::WatchDialogs()
{
    if (m_watch)
        return;
    m_watch = std::make_unique<QTimer>();
    m_watch->setInterval(20);
    QObject::connect(m_watch.get(), &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            m_unexpected = nullptr;
            return;
        }
        if (m_look && dialog->property("firstDaySeen").toString() != dialog->windowTitle()) {
            dialog->setProperty("firstDaySeen", dialog->windowTitle());
            m_look(*dialog);
        }
        // A dialog answered already is left to its answer; one the answer
        // leaves open, like one nobody expected, is named in a failure and
        // closed by the guard of modal windows, so that a case never hangs.
        if (dialog->property("firstDayAnswered").isValid())
            return;
        for (qsizetype i = 0; i < m_rules.size(); ++i) {
            if (!m_rules[i].title.isEmpty() && !dialog->windowTitle().contains(m_rules[i].title))
                continue;
            auto action = std::move(m_rules[i].action);
            m_rules.removeAt(i);
            dialog->setProperty("firstDayAnswered", true);
            // A dialog the program keeps and shows again is answered anew.
            QObject::connect(
                dialog, &QDialog::finished, dialog, [dialog] { dialog->setProperty("firstDayAnswered", QVariant()); },
                Qt::SingleShotConnection);
            // Run from the event loop: what the action opens in turn (a
            // message, another dialog) is watched again meanwhile.
            QPointer<QDialog> guard(dialog);
            QTimer::singleShot(0, [guard, action = std::move(action)] {
                if (guard)
                    action(*guard);
            });
            return;
        }
        if (m_unexpected != dialog) {
            m_unexpected = dialog;
            Note(QStringLiteral("a dialog nobody expected: '%1' (%2)")
                     .arg(dialog->windowTitle(), QString::fromLatin1(dialog->metaObject()->className())));
        }
    });
    m_watch->start();
}

namespace {

QMenuBar* BarOf(QWidget* window)
{
    auto* main = qobject_cast<QMainWindow*>(window);
    return main ? main->menuBar() : nullptr;
}

// On a display the user's click on a menu bar first makes its window the
// active one (the window manager does it), and the menus then fill for that
// window's view; the walk's own clicks reach the widgets only. The window is
// clicked where its menu bar holds no title, left of any corner buttons (a
// maximized view's), or else on its status bar.
bool ActivateOnDisplay(QMainWindow* window)
{
    if (!OnDisplay() || !window || QApplication::activeWindow() == window)
        return true;
    QMenuBar* bar = window->menuBar();
    int free = 0;
    for (QAction* a : bar->actions())
        if (a->isVisible())
            free = std::max(free, bar->actionGeometry(a).right() + 1);
    int end = bar->width();
    for (Qt::Corner corner : {Qt::TopRightCorner, Qt::TopLeftCorner})
        if (QWidget* w = bar->cornerWidget(corner); w && w->isVisible() && w->x() > free)
            end = std::min(end, w->x());
    if (end - free < 16)
        return ClickWindow(window);
    ClickOnDisplay(bar, QPoint((free + end) / 2, bar->height() / 2));
    return WaitForActive(window);
}

} // namespace

QAction* Desk::MenuBarItem(QWidget* window, const QString& title)
{
    QMenuBar* bar = BarOf(window ? window : MainWindow());
    QAction* item = bar ? Item(bar->actions(), title) : nullptr;
    if (!item || !item->isEnabled()) {
        QStringList titles;
        if (bar)
            for (QAction* a : bar->actions())
                titles << a->text();
        Note(QStringLiteral("menu bar: '%1' is %2 in [%3]")
                 .arg(title, item ? QStringLiteral("disabled") : QStringLiteral("missing"), titles.join(QStringLiteral(" | "))));
        return nullptr;
    }
    return item;
}

bool Desk::WalkMenuBar(QWidget* window, const QStringList& path, bool readOnly, const QStringList& then,
                       QList<MenuItem>* shown, const std::function<void()>& whileOpen)
{
    QAction* title = path.isEmpty() ? nullptr : MenuBarItem(window, path.first());
    if (!title)
        return false;
    CloseAllPopups();
    QMenuBar* bar = BarOf(window ? window : MainWindow());
    if (!ActivateOnDisplay(qobject_cast<QMainWindow*>(bar->window()))) {
        Note(QStringLiteral("the window of the menu '%1' did not become the active one").arg(path.first()));
        return false;
    }
    auto walk = std::make_shared<PopupWalk>();
    walk->path = path.mid(1);
    walk->readOnly = readOnly;
    walk->thenPath = then;
    walk->whileOpen = whileOpen;
    QString problem;
    const bool ok = RunWalk(walk, [bar, title] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center()); },
                            problem);
    if (shown)
        *shown = walk->shown;
    if (!problem.isEmpty())
        Note(problem);
    return ok;
}

QStringList Desk::MenuTexts(const QStringList& path)
{
    return TextsOf(MenuItems(path));
}

QList<MenuItem> Desk::MenuItems(const QStringList& path, QWidget* window)
{
    QList<MenuItem> shown;
    const bool read = WalkMenuBar(window, path, true, {}, &shown);
    CloseAllPopups();
    return read ? shown : QList<MenuItem>();
}

bool Desk::ChooseMenu(const QStringList& path, const QStringList& thenPopup)
{
    return ChooseMenuIn(nullptr, path, thenPopup);
}

bool Desk::ChooseMenuIn(QWidget* window, const QStringList& path, const QStringList& thenPopup)
{
    if (path.size() < 2)
        return false;
    const bool chosen = WalkMenuBar(window, path, false, thenPopup, nullptr);
    CloseAllPopups();
    zq::test::HandlePending();  // what the command posted
    return chosen;
}

QString Desk::MenuShot(const QStringList& path, const QString& name, QWidget* window)
{
    QWidget* shown = window ? window : MainWindow();
    bool saved = false;
    WalkMenuBar(window, path, true, {}, nullptr, [&] { saved = SaveShot(WithOpenMenus(shown), name); });
    CloseAllPopups();
    return saved ? zq::test::ShotDir() + name + QStringLiteral(".png") : QString();
}

QWidget* Desk::ActiveView() const
{
    if (!MainWindow())
        return nullptr;
    QMdiArea* mdi = MainWindow()->Mdi();
    QMdiSubWindow* sub = mdi->activeSubWindow() ? mdi->activeSubWindow() : mdi->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

QList<QWidget*> Desk::Windows() const
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            out << w;
    return out;
}

QWidget* Desk::WaitForNewWindow(const QList<QWidget*>& before, int timeoutMs) const
{
    QWidget* found = nullptr;
    WaitFor(
        [&] {
            for (QWidget* w : Windows())
                if (!before.contains(w))
                    return (found = w) != nullptr;
            return false;
        },
        timeoutMs);
    return found;
}

// ---- what a user does with widgets ------------------------------------------

QString Plain(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'\t')
            break;  // the shortcut shown after the text
        out += text[i];
    }
    return out.trimmed();
}

QAbstractButton* FindButton(QWidget* window, const QString& text)
{
    if (!window)
        return nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && Plain(b->text()) == Plain(text))
            return b;
    return nullptr;
}

bool ClickButton(QWidget* window, const QString& text)
{
    QAbstractButton* button = FindButton(window, text);
    if (!button || !button->isEnabled())
        return false;
    // A window just shown may not be laid out yet (seen on a display under
    // load: a button of no height, which a click misses): the user clicks
    // the button once it is drawn.
    QPointer<QAbstractButton> guard(button);
    if (!WaitFor([&] { return !guard || !guard->rect().isEmpty(); }, DeskWaitMs) || !guard)
        return false;
    // A check box or radio button takes a click on its box and its text
    // only, which a wide one's middle misses.
    QStyleOptionButton option;
    option.initFrom(button);
    const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
    const QRect clickable = check || qobject_cast<QRadioButton*>(button)
        ? button->style()->subElementRect(check ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect, &option, button)
        : button->rect();
    QTest::mouseClick(button, Qt::LeftButton, {}, clickable.center());
    return true;
}

QWidget* FieldByLabel(QWidget* window, const QString& label)
{
    if (!window)
        return nullptr;
    const auto bare = [](const QString& t) {
        QString p = Plain(t);
        if (p.endsWith(u':'))
            p.chop(1);
        return p.trimmed();
    };
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || bare(l->text()) != bare(label))
            continue;
        if (l->buddy())
            return l->buddy();
        if (QWidget* field = FieldInLayout(l))
            return field;
        if (QWidget* field = FieldRightOf(l))
            return field;
    }
    return nullptr;
}

bool TypeInto(QWidget* field, const QString& text)
{
    if (!field)
        return false;
    QWidget* target = field;
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        if (!combo->isEditable())
            return false;
        target = combo->lineEdit();
    }
    field->window()->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
    else if (auto* edit = qobject_cast<QTextEdit*>(target))
        edit->selectAll();
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(target))
        edit->selectAll();
    else
        return false;
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        QTest::keyClicks(target, text);
    return true;
}

bool ChooseInCombo(QWidget* field, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(field);
    if (!combo || !combo->isEnabled())
        return false;
    int index = -1;
    for (int i = 0; i < combo->count() && index < 0; ++i)
        if (Plain(combo->itemText(i)) == Plain(text))
            index = i;
    if (index < 0)
        return false;
    combo->setFocus();
    combo->showPopup();
    if (!WaitFor([combo] { return combo->view() && combo->view()->isVisible(); }, 3000))
        return false;
    combo->view()->setCurrentIndex(combo->model()->index(index, combo->modelColumn()));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    return WaitFor([combo, index] { return combo->currentIndex() == index && !combo->view()->isVisible(); }, 3000);
}

bool MakeUserJob(Desk& desk, const QString& name, const QString& process, std::function<void(QDialog&)> options)
{
    auto managerDone = std::make_shared<bool>(false);
    auto editorDone = std::make_shared<bool>(false);
    auto optionsDone = std::make_shared<bool>(false);
    desk.WhenDialog(QStringLiteral("User jobs manager"), [managerDone](QDialog& manager) {
        if (auto* tree = manager.findChild<QTreeWidget*>(); tree && tree->topLevelItemCount() > 0)
            tree->setCurrentItem(tree->topLevelItem(0));  // "<root>"
        QPointer<QDialog> guard(&manager);
        // The editor and the job's options open from here in turn.
        ClickButton(&manager, QStringLiteral("&New user job"));
        if (guard)
            ClickButton(guard, QStringLiteral("&Close"));
        *managerDone = true;
    });
    desk.WhenDialog(QStringLiteral("User job editor"), [name, process, editorDone](QDialog& editor) {
        TypeInto(FieldByLabel(&editor, QStringLiteral("User job name")), name);
        if (ChooseInCombo(FieldByLabel(&editor, QStringLiteral("Process name")), process))
            *editorDone = ClickButton(&editor, QStringLiteral("&Next >>"));
        else
            editor.reject();
    });
    desk.WhenDialog(process, [options = std::move(options), optionsDone](QDialog& dialog) {
        QPointer<QDialog> guard(&dialog);
        options(dialog);
        *optionsDone = !guard || guard->result() == QDialog::Accepted;
    });
    if (!desk.ChooseMenu({QStringLiteral("Import / E&xport"), QStringLiteral("&Modify...")}))
        return false;
    return WaitFor([&] { return *managerDone && QApplication::activeModalWidget() == nullptr; }, 30000) && *editorDone
        && *optionsDone;
}

bool MakeExportJob(Desk& desk, const QString& name, const QString& process, const QString& templatePath,
                   const QString& translator)
{
    return MakeUserJob(desk, name, process, [templatePath, translator](QDialog& options) {
        if (!ChooseInCombo(FieldByLabel(&options, QStringLiteral("Translator:")), translator)) {
            options.reject();
            return;
        }
        // The template's field stands beside its "&Template" button.
        if (!templatePath.isEmpty())
            if (auto* edit = options.findChild<QLineEdit*>())
                TypeInto(edit, templatePath);
        ClickButton(&options, QStringLiteral("&Finish"));
    });
}

bool OnDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void ClickOnDisplay(QWidget* widget, QPoint at, Qt::MouseButton button, int clicks)
{
    // The X server numbers the buttons: left 1, middle 2, right 3.
    const int number = button == Qt::MiddleButton ? 2 : button == Qt::RightButton ? 3 : 1;
    const QPoint global = widget->mapToGlobal(at);
    QStringList steps;
    // A move waited for (--sync) to where the pointer is already waits
    // until xdotool gives up.
    if (QCursor::pos() != global)
        steps << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(global.x()) << QString::number(global.y());
    steps << QStringLiteral("click");
    // Clicks of a double click come as quickly as a user's hand gives them.
    if (clicks > 1)
        steps << QStringLiteral("--repeat") << QString::number(clicks) << QStringLiteral("--delay") << QStringLiteral("80");
    QProcess::execute(QStringLiteral("xdotool"), steps << QString::number(number));
}

namespace {

// The centre of `widget`, else the first point on its middle line, that no
// other shown window of the program covers; its centre when all are covered.
QPoint UncoveredPoint(const QWidget* widget)
{
    QList<QRect> others;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != widget->window() && w->isVisible() && !w->isMinimized())
            others << w->frameGeometry();
    const auto free = [&](QPoint at) {
        const QPoint global = widget->mapToGlobal(at);
        return std::none_of(others.begin(), others.end(), [&](const QRect& r) { return r.contains(global); });
    };
    if (free(widget->rect().center()))
        return widget->rect().center();
    for (int x = 2; x < widget->width() - 2; x += 4)
        if (free(QPoint(x, widget->height() / 2)))
            return {x, widget->height() / 2};
    return widget->rect().center();
}

} // namespace

bool ClickWindow(QMainWindow* window)
{
    QStatusBar* bar = window->statusBar();
    if (OnDisplay()) {
        ClickOnDisplay(bar, UncoveredPoint(bar));
    } else {
        window->activateWindow();
        QTest::mouseClick(bar, Qt::LeftButton);
    }
    return WaitForActive(window);
}

bool WaitForActive(QWidget* window)
{
    const auto active = [window] { return QApplication::activeWindow() == window; };
    if (!OnDisplay())
        return WaitFor(active, DeskWaitMs);
    // Qt's X11 layer can miss the focus of a window the window manager did
    // activate (seen on a loaded machine): it then keeps the window before
    // as the active one, and clicking again changes nothing, as the window
    // manager has the window active already. Where the window manager names
    // this window the active one, Qt is told what the user sees.
    if (WaitFor(active, 2000))
        return true;
    QProcess manager;
    manager.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    if (manager.waitForFinished(DeskWaitMs) && manager.readAllStandardOutput().trimmed().toULongLong() == window->winId())
        QApplication::setActiveWindow(window);
    return WaitFor(active, DeskWaitMs);
}

void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = widget ? widget : QApplication::focusWidget();
    if (target)
        QTest::keyClick(target, Qt::Key(key), modifiers);
}

bool ChooseFromPopup(const std::function<void()>& open, const QStringList& path, QStringList* shown)
{
    if (path.isEmpty())
        return false;
    auto walk = std::make_shared<PopupWalk>();
    walk->path = path;
    QString problem;
    const bool picked = RunWalk(walk, open, problem);
    CloseAllPopups();
    if (shown)
        *shown = TextsOf(walk->shown);
    if (!problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    return picked;
}

namespace {

// A right click of `widget` at `at` (its centre when null). The click goes
// through the window system's path, which also sends the context-menu
// event, as a real right click does.
std::function<void()> RightClick(QWidget* widget, QPoint at)
{
    if (at.isNull())
        at = widget->rect().center();
    return [widget, at] {
        QWidget* window = widget->window();
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, widget->mapTo(window, at));
    };
}

} // namespace

bool ChooseFromContextMenu(QWidget* widget, const QStringList& path, QPoint at, QStringList* shown)
{
    return widget && ChooseFromPopup(RightClick(widget, at), path, shown);
}

QList<MenuItem> PopupItems(const std::function<void()>& open, const QStringList& path, const std::function<void()>& whileOpen)
{
    auto walk = std::make_shared<PopupWalk>();
    walk->path = path;
    walk->readOnly = true;
    walk->closeWhenRead = true;
    walk->whileOpen = whileOpen;
    QString problem;
    const bool read = RunWalk(walk, open, problem);
    CloseAllPopups();
    return read ? walk->shown : QList<MenuItem>();
}

QList<MenuItem> ContextMenuItems(QWidget* widget, QPoint at, const QStringList& path, const QString& shotName)
{
    if (!widget)
        return {};
    QWidget* window = widget->window();
    std::function<void()> shot;
    if (!shotName.isEmpty())
        shot = [window, shotName] { SaveShot(WithOpenMenus(window), shotName); };
    return PopupItems(RightClick(widget, at), path, shot);
}

CExtGrid* FindGrid(QWidget* window)
{
    if (!window)
        return nullptr;
    for (CExtGrid* g : window->findChildren<CExtGrid*>())
        if (g->isVisible())
            return g;
    return nullptr;
}

int GridRows(const CExtGrid& grid)
{
    return grid.Data().RowCount();
}

bool WaitForRows(const CExtGrid& grid, int rows, int timeoutMs)
{
    return WaitFor([&] { return GridRows(grid) == rows; }, timeoutMs);
}

QString GridCell(const CExtGrid& grid, int row, const QString& column)
{
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const auto& c = grid.Column(i);
        if (c.position >= 0 && Plain(c.Title()) == Plain(column))
            return grid.GetCellText(row + 1, c.position + 1);
    }
    return QString();
}

QStringList GridColumn(const CExtGrid& grid, const QString& column)
{
    QStringList out;
    for (int r = 0; r < GridRows(grid); ++r)
        out << GridCell(grid, r, column);
    return out;
}

QPoint CellPoint(const CExtGrid& grid, int row, bool checkColumn)
{
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        const auto& column = grid.Column(c);
        if (column.position < 0 || (column.domain == zq::grid::GD_CHECK) != checkColumn)
            continue;
        return QPoint(grid.columnViewportPosition(column.position) + 5, grid.rowViewportPosition(row) + 3);
    }
    return QPoint(-1, -1);
}

QWidget* OpenManager(Desk& desk, const QString& item)
{
    if (!desk.ChooseMenu({QStringLiteral("&Modules"), item}))
        return nullptr;
    QWidget* manager = desk.ActiveView();
    return WaitFor([&] { return FindGrid(manager) != nullptr; }, DeskWaitMs) ? manager : nullptr;
}

QWidget* NewRecord(Desk& desk, const QString& manager, const QStringList& kind)
{
    if (!OpenManager(desk, manager))
        return nullptr;
    const QList<QWidget*> before = desk.Windows();
    if (!desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&New")}, kind))
        return nullptr;
    return desk.WaitForNewWindow(before);
}

CExtGrid* FindEverything(QWidget* manager)
{
    QAbstractButton* ignoreTree = manager ? FindButton(manager, QStringLiteral("&ignore tree selection")) : nullptr;
    if (!ignoreTree || (!ignoreTree->isChecked() && !ClickButton(manager, QStringLiteral("&ignore tree selection"))))
        return nullptr;
    return ClickButton(manager, QStringLiteral("&Find")) ? FindGrid(manager) : nullptr;
}

bool CloseWindow(QWidget* window)
{
    if (!window)
        return false;
    QPointer<QWidget> guard(window);
    window->close();
    return WaitFor([&] { return !guard || !guard->isVisible(); }, DeskWaitMs);
}

QWidget* ShowRecordPage(QWidget* recordWindow, const QString& tab)
{
    auto* window = qobject_cast<CRecordSplitFrame*>(recordWindow);
    if (!window)
        return nullptr;
    for (CFolderFrame* folder : {window->UpperFolder(), window->LowerFolder()}) {
        CFolderTabCtrl* tabs = folder ? folder->Tabs() : nullptr;
        for (int i = 0; tabs && i < tabs->GetItemCount(); ++i) {
            if (Plain(tabs->GetTab(i)->Text()) != tab)
                continue;
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->GetTab(i)->Rect().center());
            const bool shown = WaitFor([&] { return tabs->GetCurSel() == i && folder->Page() && folder->Page()->isVisible(); }, DeskWaitMs);
            return shown ? folder->Page() : nullptr;
        }
    }
    return nullptr;
}

bool AddDocument(Desk& desk, const QString& path, const QByteArray& content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return false;
    f.close();
    desk.WhenDialog(QString(), [path](QDialog& dialog) {
        auto* picker = qobject_cast<QFileDialog*>(&dialog);
        auto* name = picker ? picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || !TypeInto(name, path)) {
            dialog.reject();
            return;
        }
        PressKey(name, Qt::Key_Return);
    });
    return desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&New")}, {QStringLiteral("&New"), QStringLiteral("&File")});
}

QString Shot(QWidget* window, const QString& name, QWidget* popup)
{
    if (!window)
        return QString();
    const QString path = zq::test::ShotDir() + QStringLiteral("first-day-") + name + QStringLiteral(".png");
    if (!popup)
        return window->grab().save(path) ? path : QString();
    popup = popup->window();
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect dropped(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    const QRect both = frame.united(dropped);
    QImage image(both.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(frame.topLeft() - both.topLeft(), window->grab());
    painter.drawPixmap(dropped.topLeft() - both.topLeft(), popup->grab());
    painter.end();
    return image.save(path) ? path : QString();
}

QStringList TextsOf(const QList<MenuItem>& items)
{
    QStringList texts;
    for (const MenuItem& item : items)
        texts << item.text;
    return texts;
}

const MenuItem* FindItem(const QList<MenuItem>& items, const QString& text)
{
    for (const MenuItem& item : items)
        if (item.text != QStringLiteral("-") && Plain(item.text) == Plain(text))
            return &item;
    return nullptr;
}

} // namespace zq::firstday
