// CRecordNotifier: the host's record-change notifier. Windows register once;
// a change this program made is announced at once to every registered window
// but its sender; changes the cache refresh finds (handed over by the
// facade's RecordChangeNotifier) are queued once per rID and announced one per
// idle step, unless the record has not changed since this program announced it
// or its version is one this program's own connection wrote (a record gone
// since is announced in any case; one whose registration could not be read
// is not, and the windows keep what they show).
#pragma once

#include "core/CTimestamp.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CDynDatabase;
struct s_RecordChange;
struct s_Registration;

namespace zq::facade {
class RecordChangeNotifier;
}

class CRecordNotifier : public QObject
{
    Q_OBJECT
public:
    explicit CRecordNotifier(QObject* parent = nullptr);
    ~CRecordNotifier() override;

    // The facade whose rows describe the changes (null while disconnected).
    void SetDatabase(CDynDatabase* database) { m_database = database; }
    // Takes the coalesced journal notices of the facade's notifier.
    void Attach(zq::facade::RecordChangeNotifier* source);

    void AddWindow(QWidget* wnd);
    void Notify(std::int64_t rID, QWidget* sender);
    // The thread message 2006 from the watchdog: queues the rID.
    void Queue(std::int64_t rID);
    // One idle step: 0 when nothing more is wanted, else the number still pending.
    int NotifyQueued();
    // The old value of the delivery switch; sets it when value is given.
    int Enable(const int* value);
    // Empties the queues for a new connection (bucket count from REGISTRATION).
    void Init();

    int WindowCount() const { return static_cast<int>(m_windows.size()); }
    int PendingCount() const { return static_cast<int>(m_pending.size()); }
    bool IsPending(std::int64_t rID) const { return m_pending.contains(rID); }
    // Whether keyboard or mouse input waits; by default recent input (50 ms).
    void SetInputPending(std::function<bool()> test) { m_inputPending = std::move(test); }
    // Starts the idle steps (called when notices arrive or delivery is enabled).
    void ScheduleIdle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Connected() const;
    // The record's rows as they are now; Gone when it is gone (read, and
    // not there), Unread when its registration could not be read: either
    // described by its rID alone.
    enum class Described { There, Gone, Unread };
    Described Describe(std::int64_t rID, s_RecordChange& change, bool local);
    void Deliver(s_RecordChange& change, QWidget* sender);
    void IdleStep();
    // The change is one this program's own connection wrote (announced or not).
    bool WrittenHere(const s_Registration& registration) const;
    // Input is waiting (or was seen just now): the user goes before notices.
    bool InputWaiting() const;

    CDynDatabase* m_database = nullptr;
    std::vector<QPointer<QWidget>> m_windows;
    std::deque<std::int64_t> m_order;
    std::unordered_set<std::int64_t> m_pending;
    // The registration's UPDATE_TIME last announced, per rID.
    std::unordered_map<std::int64_t, CTimestamp> m_lastUpdate;
    int m_enabled = 1;
    bool m_scheduled = false;
    std::int64_t m_lastInputMs = -1000;
    std::function<bool()> m_inputPending;
};

namespace zq::host::views {
// The host's one notifier.
CRecordNotifier& Notifier();
} // namespace zq::host::views
