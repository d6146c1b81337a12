// CRegistrationWatcher: a listener of the cache refresh that turns every
// REGISTRATION row changed or deleted after the first load into message
// 2006 (a RecordChangedEvent) for the user-interface thread. The notices of
// a pass are posted when the pass ends: the record's data rows may come in
// tables the pass reloads after REGISTRATION, and a window reading them
// from the cache before then would show the old record and hear no more.
#pragma once

#include "facade/CDAOCache.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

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
    void OnPassEnd() override;

private:
    std::atomic<QObject*> m_receiver;
    std::mutex m_lock;
    // rIDs heard in passes that have not ended yet, in the order heard.
    std::vector<std::int64_t> m_heard;
};
