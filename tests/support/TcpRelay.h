// Test support: a TCP relay between a client and the local Firebird server
// (port 3050) for one connection. Frozen, it stops passing anything on
// while both links stay open, which is what a client sees of a server that
// no longer answers. Connect through "127.0.0.1/<port()>:<path>"; once
// frozen, holding() tells that the client has sent a request that waits.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zq::test {

class TcpRelay {
public:
    TcpRelay()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~TcpRelay()
    {
        m_stop = true;
        m_thread.join();
        for (int fd : {m_listen, m_client, m_server})
            if (fd >= 0)
                ::close(fd);
    }
    int port() const { return m_port; }
    // The name of a server database ("host:path") reached through the relay.
    std::string database(const std::string& serverName) const
    {
        return "127.0.0.1/" + std::to_string(m_port) + ":" + serverName.substr(serverName.find(':') + 1);
    }
    // True once the relay passes nothing more on: a request the client
    // sends after this is held, never slipped through by a pass that began
    // before. False when the relay did not stop within the limit (no client
    // came, or its thread is stuck).
    [[nodiscard]] bool freeze(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        m_frozen = true;
        return m_changed.wait_for(lock, limit, [this] { return m_frozenSeen || m_ended; });
    }
    // Frozen, the client has sent something that is not passed on: a call
    // of the client now waits for an answer.
    bool holding() const { return m_holding; }

private:
    void serve()
    {
        relay();
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }

    void relay()
    {
        pollfd p{m_listen, POLLIN, 0};
        while (!m_stop && ::poll(&p, 1, 50) <= 0) {
        }
        if (m_stop)
            return;
        m_client = ::accept(m_listen, nullptr, nullptr);
        m_server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(3050);
        if (::connect(m_server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        pass();
    }

    // Passes bytes both ways until the relay ends or a link closes.
    void pass()
    {
        char buf[65536];
        while (!m_stop) {
            pollfd fds[2] = {{m_client, POLLIN, 0}, {m_server, POLLIN, 0}};
            if (m_frozen) {
                if (!m_frozenSeen) {
                    std::lock_guard lock(m_mutex);
                    m_frozenSeen = true;
                    m_changed.notify_all();
                }
                // Bytes from the client are noticed and left unread; the
                // look repeats until the relay ends.
                if (!m_holding && ::poll(fds, 1, 50) > 0 && (fds[0].revents & POLLIN))
                    m_holding = true;
                else
                    ::poll(nullptr, 0, 50);
                continue;
            }
            if (::poll(fds, 2, 50) <= 0 || m_frozen)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0)
                    return;
                if (::write(fds[1 - i].fd, buf, static_cast<size_t>(n)) != n)
                    return;
            }
        }
    }

    int m_listen = -1, m_client = -1, m_server = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false}, m_frozen{false}, m_frozenSeen{false}, m_holding{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;  // under m_mutex: the relay passes nothing more, ever
    std::thread m_thread;
};

} // namespace zq::test
