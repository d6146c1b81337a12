// Presses the buttons of the "Pending operation" window (CPendingDlgThr, by
// its title, "Pending operation" unless the caller gave another) as a test
// says: from the event loop (a 0 ms timer, so also while the code under
// test serves the window), the handler sees the text shown and whether a
// question waits (OK is enabled) and answers with a button (1 OK, 2 Cancel)
// or 0 for none; it may look at the window (Window()). A question is
// answered once. A window the driver watches counts as handled for the
// guard of modal windows, also when it leaves it open.
#pragma once

#include "platform/qtlayer/ControlIds.h"
#include "tests/support/ModalGuard.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <set>
#include <vector>

namespace zq::test {

class PendingDriver
{
public:
    using Handler = std::function<int(const QString& text, bool question)>;
    explicit PendingDriver(Handler handler, QString title = QStringLiteral("Pending operation"))
        : m_handler(std::move(handler)), m_title(std::move(title))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(0);
    }
    const std::vector<QString>& Questions() const { return m_questions; }
    // Every text the window showed while the driver looked, in order (each once in a row).
    const std::vector<QString>& Texts() const { return m_texts; }
    // The window the handler is called for, as it shows the text (null outside the handler).
    QWidget* Window() const { return m_window; }

private:
    void Tick()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowTitle() != m_title)
                continue;
            auto* label = qobject_cast<QLabel*>(zq::win::dlgItem(w, 10000));
            auto* ok = qobject_cast<QPushButton*>(zq::win::dlgItem(w, 1));
            auto* cancel = qobject_cast<QPushButton*>(zq::win::dlgItem(w, 2));
            if (!label || !ok || !cancel)
                continue;
            ModalHandled(w);
            const QString text = label->text();
            if (m_texts.empty() || m_texts.back() != text)
                m_texts.push_back(text);
            const bool question = ok->isEnabled();
            if (question && !m_answered.insert(text).second)
                continue;
            if (question)
                m_questions.push_back(text);
            m_window = w;
            const int button = m_handler(text, question);
            m_window = nullptr;
            if (button == 1)
                ok->click();
            else if (button == 2)
                cancel->click();
        }
    }

    Handler m_handler;
    QString m_title;
    QTimer m_timer;
    QWidget* m_window = nullptr;
    std::set<QString> m_answered;
    std::vector<QString> m_questions;
    std::vector<QString> m_texts;
};

} // namespace zq::test
