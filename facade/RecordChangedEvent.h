// The record-changed notice (message 2006): a queued Qt event carrying the
// rID of a changed or deleted record, posted from any thread to the
// user-interface thread, and the notifier there that collects the rIDs and
// hands each out once when the event loop is idle.
#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <set>

namespace zq::facade {

constexpr int RecordChangedMessage = 2006;

class RecordChangedEvent : public QEvent
{
public:
    explicit RecordChangedEvent(std::int64_t rID) : QEvent(EventType()), m_rID(rID) {}
    // wParam and lParam of the message: the low and high 32 bits.
    std::uint32_t WParam() const { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_rID)); }
    std::uint32_t LParam() const { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_rID) >> 32); }
    std::int64_t RID() const { return m_rID; }
    static QEvent::Type EventType();

private:
    std::int64_t m_rID;
};

// Lives on the user-interface thread. A second notice for a rID before the
// pending set is handed out adds nothing.
class RecordChangeNotifier : public QObject
{
    Q_OBJECT
public:
    explicit RecordChangeNotifier(QObject* parent = nullptr);

    bool event(QEvent* e) override;
    // Notices received (before coalescing) and rIDs handed out.
    int ReceivedCount() const { return m_received; }
    int DeliveredCount() const { return m_delivered; }

signals:
    void recordChanged(qint64 rID);

private:
    void Deliver();

    std::set<std::int64_t> m_pending;
    bool m_scheduled = false;
    int m_received = 0;
    int m_delivered = 0;
};

} // namespace zq::facade
