// Peak resident memory of the test process from a starting point on: the
// kernel's high-water mark (VmHWM) is reset to the current size at
// construction (/proc/self/clear_refs), so growthMb() is the most the process
// grew since. A measured figure, never a time.
#pragma once

#include <fstream>
#include <string>

namespace zq::test {

class PeakMemory {
public:
    PeakMemory()
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.close();
        m_measured = static_cast<bool>(reset);
        m_startKb = field("VmHWM:");
    }
    // False where the high-water mark cannot be reset or read.
    bool measured() const { return m_measured && m_startKb > 0; }
    long long growthMb() const { return growthKb() / 1024; }
    long long growthKb() const { return field("VmHWM:") - m_startKb; }
    static long long currentMb() { return currentKb() / 1024; }
    static long long currentKb() { return field("VmRSS:"); }

private:
    static long long field(const std::string& name)
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(name, 0) == 0)
                return std::stoll(line.substr(name.size()));
        return 0;
    }

    bool m_measured = false;
    long long m_startKb = 0;
};

} // namespace zq::test
