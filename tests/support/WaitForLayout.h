// Waiting for a window's layout to settle (with the waits of WaitFor.h).
// Header-only.
#pragma once

#include "tests/support/WaitFor.h"

#include <QList>
#include <QRect>
#include <QWidget>

namespace zq::test {

// Waits until the window and every widget in it keep their place, size and
// visibility from one round of events to the next: its layouts have settled.
inline bool WaitForLayout(QWidget* window, int timeoutMs = WaitLimitMs)
{
    const auto shape = [window] {
        QList<QRect> out {window->geometry()};
        for (const QWidget* w : window->findChildren<QWidget*>())
            out.push_back(w->isVisible() ? w->geometry() : QRect());
        return out;
    };
    QList<QRect> last;
    return WaitFor([&] {
        QCoreApplication::sendPostedEvents();
        QList<QRect> now = shape();
        const bool settled = now == last;
        last = std::move(now);
        return settled;
    }, timeoutMs);
}

} // namespace zq::test
