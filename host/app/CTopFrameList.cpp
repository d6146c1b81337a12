// The top-level frame list.
#include "host/app/CTopFrameList.h"

#include <QApplication>
#include <QEvent>

namespace {

// Keeps the listed frames in activation order and decides what comes to the front when one of them
// is activated. Add installs the Watcher on a frame; the Watcher passes activation changes to
// OnActivateTopLevel and a closing hide to Remove. The entries are QPointers that turn null when a
// window is destroyed, so Prune drops them and loops test for null.
void BringToTop(QWidget* window)
{
    window->raise();
    window->activateWindow();
}

// The pop-up a frame has open: a visible modal or tool window parented to it.
QWidget* LastActivePopup(QWidget* frame)
{
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Comparing window() with the frame also catches a dialog whose parent is a control deep
        // inside the frame.
        if (w != frame && w->isVisible() && w->parentWidget() && w->parentWidget()->window() == frame
            && (w->isModal() || w->windowType() == Qt::Dialog))
            found = w;
    }
    return found;
}

} // namespace

// Follows the listed frames: activation changes and their end.
class CTopFrameList::Watcher : public QObject
{
public:
    explicit Watcher(CTopFrameList& list) : m_list(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* frame = qobject_cast<QWidget*>(watched);
        if (!frame)
            return false;
        switch (event->type()) {
        case QEvent::ActivationChange:
            m_list.OnActivateTopLevel(frame, frame->isActiveWindow());
            break;
        // Remove also takes the filter off, so a frame shown again later is followed only after
        // another Add.
        case QEvent::Hide:
            // A frame that is closed (not minimised) is no longer a candidate.
            if (!event->spontaneous() && !frame->isMinimized())
                m_list.Remove(frame);
            break;
        default:
            break;
        }
        // The event is only observed; the frame still handles it itself.
        return false;
    }

private:
    CTopFrameList& m_list;
};

CTopFrameList::CTopFrameList()
    : m_watcher(std::make_unique<Watcher>(*this))
{
}

CTopFrameList::~CTopFrameList()
{
    for (const auto& f : m_frames)
        if (f)
            f->removeEventFilter(m_watcher.get());
}

int CTopFrameList::Find(const QWidget* frame) const
{
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        if (m_frames[i] == frame)
            return int(i);
    }
    return -1;
}

void CTopFrameList::Add(QWidget* frame)
{
    Prune();
    if (frame && Find(frame) < 0) {
        m_frames.emplace_back(frame);
        frame->installEventFilter(m_watcher.get());
        // The list forgets a destroyed frame by itself (its pointer goes null).
        QObject::connect(frame, &QObject::destroyed, m_watcher.get(), [this] { Prune(); });
    }
    // A newly added frame becomes the main one only if there is none; otherwise it has to be
    // activated first.
    if (!m_main)
        m_main = frame;
}

void CTopFrameList::Remove(QWidget* frame)
{
    const int i = Find(frame);
    if (i < 0)
        return;
    frame->removeEventFilter(m_watcher.get());
    m_frames.erase(m_frames.begin() + i);
    // Pruning first makes sure that back() below is a living frame, the one activated last among
    // those left.
    Prune();
    if (m_main == frame || !m_main)
        m_main = m_frames.empty() ? nullptr : m_frames.back().data();
}

QWidget* CTopFrameList::MainWindow() const
{
    if (m_main)
        return m_main;
    // Reached when the main frame was destroyed: with A, B listed and B gone, the search from the
    // back gives A.
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

int CTopFrameList::OnActivateTopLevel(QWidget* frame, bool activating)
{
    if (!activating)
        return 1;
    if (m_modal) {
        BringToTop(m_modal);
        return 0;
    }
    // Another frame's open pop-up goes first, and the order then stays as it was. Pop-ups
    // registered through AddFreeWindow do not hold a frame back.
    if (frame != m_main) {
        for (const auto& f : m_frames) {
            if (!f)
                continue;
            QWidget* popup = LastActivePopup(f);
            if (popup && !IsFree(popup) && popup != f) {
                BringToTop(popup);
                return 1;
            }
        }
    }
    // Moves the frame to the end: activating A in A, B, C gives B, C, A.
    const int i = Find(frame);
    if (i >= 0)
        m_frames.erase(m_frames.begin() + i);
    m_frames.emplace_back(frame);
    m_main = frame;
    return 1;
}

void CTopFrameList::AddFreeWindow(QWidget* window)
{
    std::erase_if(m_free, [](const QPointer<QWidget>& w) { return w.isNull(); });
    m_free.emplace_back(window);
}

QWidget* CTopFrameList::SetModalWindow(QWidget* window)
{
    m_modal = window;
    return window;
}

void CTopFrameList::Prune()
{
    std::erase_if(m_frames, [](const QPointer<QWidget>& w) { return w.isNull(); });
}

bool CTopFrameList::IsFree(const QWidget* window) const
{
    for (const auto& w : m_free) {
        if (w == window)
            return true;
    }
    return false;
}

namespace zq::app {
// Created on the first call and shared by all callers.
CTopFrameList& TopFrames()
{
    static CTopFrameList list;
    return list;
}
} // namespace zq::app
