// CDAOCache: a listener of the cache refresh. It hears of every row the
// refresh reads or drops, and of the end of every pass; the refresh never
// owns or deletes a listener.
#pragma once

#include <atomic>
#include <cstdint>

class CDAOCache
{
public:
    // Kind bits of OnChange.
    static constexpr int Read = 1;    // the row was read (inserted or changed)
    static constexpr int Deleted = 2; // the row was deleted
    static constexpr int Later = 4;   // the table had been loaded before this pass

    CDAOCache() = default;
    virtual ~CDAOCache() = default;
    CDAOCache(const CDAOCache&) = delete;
    CDAOCache& operator=(const CDAOCache&) = delete;

    // Offered once per cache start; TRUE means accepted (not checked).
    virtual bool Register() = 0;
    virtual void Unregister() = 0;
    // `row` is the table's row record (a copy owned by the refresh, valid for
    // the call), or nullptr for a deletion. Runs on the thread of the pass,
    // the watchdog thread included.
    virtual void OnChange(std::int64_t tableID, std::int64_t rowID, int kind, const void* row) = 0;
    // A pass has ended: every table it reloads holds what it read, so a
    // reader told of a change now finds it in whichever cached table it
    // looks. Not called for a pass that failed part way; its changes are
    // in the next pass that ends. Runs on the thread of the pass.
    virtual void OnPassEnd() {}

    // Set and cleared by the listener itself; the refresh only reads it.
    std::atomic<bool> registered {false};
};
