// SIGTERM and SIGINT as an ordinary event of the user-interface thread. The
// program blocks both signals in every thread before it starts any
// (BlockInProcess, first thing in main) and reads them from a signal file
// descriptor that a socket notifier watches: no handler ever interrupts a
// thread, in particular not the database engine's threads, which do not
// survive being interrupted while the program disconnects. Programs it
// starts get every signal unblocked again (RunProcess).
#pragma once

#include <QObject>

class QSocketNotifier;

class CSignalWatcher : public QObject
{
    Q_OBJECT
public:
    // Watches the signals when main blocked them with BlockInProcess (else
    // it stays inactive: an in-process host, whose process reads them its
    // own way).
    explicit CSignalWatcher(QObject* parent = nullptr);
    ~CSignalWatcher() override;

    // Blocks SIGTERM and SIGINT in the calling thread and so in every thread
    // it starts afterwards; call it before any thread exists.
    static void BlockInProcess();
    bool IsActive() const { return m_fd >= 0; }

signals:
    void terminateRequested(int signalNumber);

private:
    void OnReadable();

    QSocketNotifier* m_notifier = nullptr;
    int m_fd = -1;
};
