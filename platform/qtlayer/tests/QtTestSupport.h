// Test support for widget tests: one QApplication for the test program and a
// way to act on a modal dialog once it is running; the waits of
// tests/support/WaitFor.h come with it.
#pragma once

#include "tests/support/WaitForLayout.h"

#include <QDialog>
#include <QString>

#include <functional>

namespace zq::test {

// Creates the application on first use (offscreen in the test environment).
void ensureApplication();

// Runs `action` on the next modal dialog shown (polled from the event loop),
// within `timeoutMs`; the dialog is rejected when the action leaves it open
// for longer than that, so that a failing test never hangs.
void whenModal(std::function<void(QDialog*)> action, int timeoutMs = 5000);

// Replaces the text of a line edit as typing over a full selection would.
void typeInto(QWidget* widget, const QString& text);

// Clicks the dialog's accepting button as the user does (its own OK handler
// runs); false when its button boxes have none.
bool pressAccept(QDialog* dialog);
// The same, else the button with the control ID of OK; false when neither.
bool pressOk(QDialog* dialog);

} // namespace zq::test
