// The calling thread without root's right to read and write any file. What
// happens to a user with a file they may not read or a folder they may not
// write happens only to an ordinary user, and CI runs the tests as root.
// While an OrdinaryUser lives, the thread that made it is checked by the
// files' own modes, as the ordinary owner of the test's files is: it gives
// up root's capabilities to pass over file modes (DAC_OVERRIDE,
// DAC_READ_SEARCH, FOWNER) in its effective set, and takes them back at the
// end. Only this thread changes: the code under test keeps its embedded
// database, whose threads and files stay as they were. Run by an ordinary
// user, nothing changes. A program started from the thread is root again.
// Header-only.
//
//   zq::test::OrdinaryUser user;
//   ASSERT_TRUE(user.Error().empty()) << user.Error();
//   ASSERT_FALSE(QFile(locked).open(QIODevice::ReadOnly));  // mode 000
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zq::test {

class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (!Get(m_saved)) {
            m_error = std::string("capget: ") + std::strerror(errno);
            return;
        }
        if ((m_saved[0].effective & Overrides) == 0)
            return;  // an ordinary user already
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~Overrides;
        if (!Set(lowered)) {
            m_error = std::string("capset: ") + std::strerror(errno);
            return;
        }
        m_lowered = true;
    }
    ~OrdinaryUser()
    {
        if (m_lowered)
            Set(m_saved);
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Empty when the thread is checked as an ordinary user; else why not.
    const std::string& Error() const { return m_error; }

private:
    static constexpr __u32 Overrides =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

    // The system calls themselves: for pid 0 they read and change the calling
    // thread only.
    static bool Get(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool Set(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct m_saved[2] {};
    bool m_lowered = false;
    std::string m_error;
};

} // namespace zq::test
