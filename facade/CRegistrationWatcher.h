// CRegistrationWatcher: a listener of the cache refresh that turns every
// REGISTRATION row changed or deleted after the first load into message
// 2006 (a RecordChangedEvent) for the user-interface thread.
#pragma once

#include "facade/CDAOCache.h"

#include <QObject>

#include <atomic>

class CRegistrationWatcher : public CDAOCache
{
public:
    // `receiver` lives on the user-interface thread; with none the notices
    // go to the application object.
    explicit CRegistrationWatcher(QObject* receiver = nullptr) : m_receiver(receiver) {}

    void SetReceiver(QObject* receiver) { m_receiver = receiver; }

    bool Register() override;
    void Unregister() override;
    void OnChange(std::int64_t tableID, std::int64_t rowID, int kind, const void* row) override;

private:
    std::atomic<QObject*> m_receiver;
};
