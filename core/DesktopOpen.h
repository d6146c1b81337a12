// Opening a file or folder with the desktop's program for it (xdg-open, of
// xdg-utils), started without a shell. What xdg-open prints is kept and
// logged, never written to the terminal the program was started from; when
// it cannot be started or reports a failure (no program for the file, no
// desktop), the caller hears why and tells the user.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace zq {

// Called on the user-interface thread with a text saying why nothing opened.
using DesktopOpenFailed = std::function<void(const QString& why)>;

// Hands `path` to `opener` (xdg-open unless a test names another program);
// `failed` runs when the opener is missing or ends with an error. Waits up
// to `waitMs` for the opener to end (a failure found by then is reported
// before the call returns, so that the caller can say it in one message);
// a later failure runs `failed` from the event loop while `context` lives.
// Without a context a later failure is shown from here instead: the
// caller's code (a module's) may be unloaded by then.
void OpenWithDesktop(const QString& path, DesktopOpenFailed failed, QObject* context = nullptr, int waitMs = 0,
                     const QString& opener = QStringLiteral("xdg-open"));

// Tests stand in for the desktop: `standIn` is called instead of the opener
// with the path and returns the failure text (empty: opened). An empty
// function gives the desktop back.
using DesktopStandIn = std::function<QString(const QString& path)>;
void SetDesktopStandIn(DesktopStandIn standIn);

} // namespace zq
