// A test process's own home: a temporary folder with HOME, the XDG folders
// (configuration, data, cache, state, runtime) and TMPDIR below it, set in
// the environment for the process and every program it starts, removed with
// everything in it when the object goes. No test reads or writes the home of
// whoever runs it, and none sees what another test program left there.
#pragma once

#include <atomic>
#include <filesystem>

namespace zq::test {

class TestHome
{
public:
    // Remembers the server's administrator password file of the real home
    // in ZQ_FB_ADMIN_PASSWORD_FILE first. Throws std::runtime_error when
    // the folders cannot be made.
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    // The folder that holds the home and the runtime folder.
    const std::filesystem::path& Root() const { return m_root; }
    // Removes the folder; once, also when called from two threads.
    void Remove() noexcept;

private:
    std::filesystem::path m_root;
    std::atomic<bool> m_removed {false};
};

} // namespace zq::test
