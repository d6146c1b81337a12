// The registration watcher and the record-change notice.
#include "facade/CRegistrationWatcher.h"
#include "facade/RecordChangedEvent.h"

#include <QCoreApplication>
#include <QTimer>

namespace zq::facade {

// The static is set on the first call and then holds for the whole run. Qt hands out 3006 (User is
// 1000, plus 2006) if that number is free and another free one if not, so compare an event's type
// with EventType() and not with a fixed number.
QEvent::Type RecordChangedEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + RecordChangedMessage));
    return type;
}

RecordChangeNotifier::RecordChangeNotifier(QObject* parent) : QObject(parent) {}

bool RecordChangeNotifier::event(QEvent* e)
{
    // The base class must get every other event, since it handles queued calls and deleteLater for
    // this object.
    if (e->type() != RecordChangedEvent::EventType())
        return QObject::event(e);
    // The type test above is what makes this cast valid. For rID 4294967301 the event gives WParam
    // 5 and LParam 1, which join to the same number again.
    const auto* notice = static_cast<RecordChangedEvent*>(e);
    ++m_received;
    // rID rebuilt from the two halves, as the message carries it.
    const std::int64_t rID =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(notice->WParam()) | (static_cast<std::uint64_t>(notice->LParam()) << 32));
    // Three notices for rID 7 before a delivery raise m_received by 3 but leave one entry here, so
    // m_delivered grows by 1.
    m_pending.insert(rID);
    if (!m_scheduled) {
        m_scheduled = true;
        // A zero timer runs once the queued events are handled: when idle.
        QTimer::singleShot(0, this, &RecordChangeNotifier::Deliver);
    }
    return true;
}

void RecordChangeNotifier::Deliver()
{
    // The flag is cleared and the set emptied before anything is emitted. A notice that arrives
    // while a slot runs then schedules a new delivery and cannot disturb the loop.
    m_scheduled = false;
    std::set<std::int64_t> ready;
    ready.swap(m_pending);
    for (const std::int64_t rID : ready) {
        ++m_delivered;
        emit recordChanged(rID);
    }
}

} // namespace zq::facade

bool CRegistrationWatcher::Register()
{
    registered = true;
    return true;
}

void CRegistrationWatcher::Unregister()
{
    // Rows heard but not yet posted are dropped with the registration.
    registered = false;
    const std::lock_guard lock(m_lock);
    m_heard.clear();
}

void CRegistrationWatcher::OnChange(std::int64_t tableID, std::int64_t rowID, int kind, const void*)
{
    if (tableID != daoREGISTRATION || !(kind & CDAOCache::Later))
        return;
    const std::lock_guard lock(m_lock);
    m_heard.push_back(rowID);
}

void CRegistrationWatcher::OnPassEnd()
{
    // The list is swapped out under the lock and posted after its release, so OnChange does not
    // wait for the posting.
    std::vector<std::int64_t> heard;
    {
        const std::lock_guard lock(m_lock);
        heard.swap(m_heard);
    }
    QObject* target = m_receiver.load();
    if (!target)
        target = QCoreApplication::instance();
    // Without an application object the rIDs just taken out are lost, not kept for the next pass.
    if (!target)
        return;
    // The event queue owns each posted event and deletes it, so there is no delete here. Repeated
    // rIDs are posted as often as they were heard.
    for (const std::int64_t rID : heard)
        QCoreApplication::postEvent(target, new zq::facade::RecordChangedEvent(rID));
}
