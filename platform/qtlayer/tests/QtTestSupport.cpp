// QApplication fixture and modal-dialog driver for the widget tests.
#include "platform/qtlayer/tests/QtTestSupport.h"

#include "platform/qtlayer/ControlIds.h"
#include "tests/support/ModalGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace zq::test {

namespace {

// Gives widget tests a shared QApplication and lets them drive a dialog whose exec() blocks the
// test. ensureApplication() builds the application on demand and hands it to a gtest environment,
// which destroys it at tear-down. whenModal() has to be called before a blocking exec(): its
// timers then fire inside the dialog's own event loop and run the action there, where the press
// and type helpers can be used.
class AppEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app.reset(); }
    std::unique_ptr<QApplication> app;
};

AppEnvironment* g_env = nullptr;
// QApplication keeps referring to argc and argv, so both must outlive it.
int g_argc = 1;
char g_name[] = "zqtest";
char* g_argv[] = {g_name, nullptr};

} // namespace

void ensureApplication()
{
    if (QApplication::instance())
        return;
    if (!g_env)
        g_env = static_cast<AppEnvironment*>(::testing::AddGlobalTestEnvironment(new AppEnvironment));
    // The platform plugin is chosen while QApplication is constructed, so this comes first; a
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_env->app = std::make_unique<QApplication>(g_argc, g_argv);
}

void whenModal(std::function<void(QDialog*)> action, int timeoutMs)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // The function holds a pointer to itself, which keeps it alive between timer shots until it is
    // cleared.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action = std::move(action), timer, timeoutMs, poll]() mutable {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dlg && dlg->isVisible()) {
            QPointer<QDialog> guard(dlg);
            action(dlg);
            // A dialog the action left open is closed after the time-out.
            QTimer::singleShot(timeoutMs, [guard] {
                // The dialog may be deleted before this fires; guard then reads as null.
                if (guard && guard->isVisible()) {
                    ADD_FAILURE() << "dialog left open: " << guard->windowTitle().toStdString();
                    guard->reject();
                }
            });
            QTimer::singleShot(0, [poll] { *poll = nullptr; });  // breaks the cycle
            return;
        }
        if (timer->elapsed() > timeoutMs) {
            ADD_FAILURE() << "no modal dialog appeared";
            // Cleared from a later event, since doing it here would destroy the lambda while it
            // runs.
            QTimer::singleShot(0, [poll] { *poll = nullptr; });
            return;
        }
        QTimer::singleShot(5, [poll] { if (*poll) (*poll)(); });
    };
    QTimer::singleShot(0, [poll] { if (*poll) (*poll)(); });
}

void typeInto(QWidget* widget, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->selectAll();
        // insert() replaces the selection made above.
        edit->insert(text);
    }
}

bool pressAccept(QDialog* dialog)
{
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                button->click();
                return true;
            }
    return false;
}

bool pressOk(QDialog* dialog)
{
    if (pressAccept(dialog))
        return true;
    constexpr int OkID = 1;
    auto* ok = qobject_cast<QPushButton*>(zq::win::dlgItem(dialog, OkID));
    if (!ok)
        return false;
    ok->click();
    return true;
}

} // namespace zq::test
