// CTopFrameList: the top-level frames (main frame, record windows) in the
// order of their last activation; the most recent one is the window that
// message boxes and dialogs belong to. A registered modal window, or a pop-up
// another frame has open, is brought to the top instead of a frame.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class CTopFrameList
{
public:
    CTopFrameList();
    ~CTopFrameList();

    int Find(const QWidget* frame) const;
    // Adds the frame and follows it from now on: its activations, and its
    // end (closed or destroyed), after which it is no longer listed.
    void Add(QWidget* frame);
    void Remove(QWidget* frame);
    // 0 when the activation was refused in favour of the modal window.
    int OnActivateTopLevel(QWidget* frame, bool activating);
    void AddFreeWindow(QWidget* window);
    QWidget* SetModalWindow(QWidget* window);

    // The most recently activated frame that still exists.
    QWidget* MainWindow() const;
    int FrameCount() const { return int(m_frames.size()); }
    int FreeWindowCount() const { return int(m_free.size()); }

private:
    class Watcher;
    void Prune();
    bool IsFree(const QWidget* window) const;

    std::unique_ptr<Watcher> m_watcher;
    QPointer<QWidget> m_modal;
    QPointer<QWidget> m_main;
    std::vector<QPointer<QWidget>> m_frames;  // least recently activated first
    std::vector<QPointer<QWidget>> m_free;
};

namespace zq::app {
CTopFrameList& TopFrames();
}
