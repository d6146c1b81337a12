// Test support: application, log capture, clean host state.
#include "host/tests/HostTestSupport.h"

#include "core/CAppLog.h"

#include <QApplication>

namespace zq::test {

namespace {

// Gives the host tests one QApplication and one log sink for the whole run, and a host emptied
// before and after each test. The sink appends the text of each root log entry to a single static
// vector, which the query functions read and ClearLog() empties. HostTest::SetUp() clears it last,
// so a test does not see what the reset logged.
std::vector<QString>& Captured()
{
    static std::vector<QString> entries;
    return entries;
}

int CaptureSink(const s_LogEntry* entry)
{
    Captured().push_back(entry->text);
    return 1;
}

class AppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so both must live as long as it does.
        static int argc = 1;
        static char name[] = "hosttest";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        zq::RootLog().SetOutput(nullptr, CaptureSink, 100000);
        zq::host::Services();
    }
    void TearDown() override
    {
        // Modules are unloaded while the application and the sink still exist.
        ResetHost();
        zq::RootLog().SetOutput(nullptr, nullptr, 100000);
        m_app.reset();
    }

private:
    std::unique_ptr<QApplication> m_app;
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace

std::vector<QString> LoggedTexts()
{
    return Captured();
}

bool Logged(const QString& text)
{
    return CountLogged(text) > 0;
}

int CountLogged(const QString& text)
{
    int n = 0;
    for (const auto& e : Captured())
        n += e == text ? 1 : 0;
    return n;
}

void ClearLog()
{
    Captured().clear();
}

QString ProgramDir()
{
    const QByteArray dir = qgetenv("ZQ_BINARY_DIR");
    return QString::fromLocal8Bit(dir) + QStringLiteral("/bin/");
}

QString FixturePath(const QString& name)
{
    return ProgramDir() + QStringLiteral("lib") + name + QStringLiteral(".so");
}

void ResetHost()
{
    using namespace zq::host;
    HostContext& c = Context();
    // The callbacks go first: a test may have set one that refers to its own locals, which are
    // gone by TearDown().
    c.isConnected = nullptr;
    c.quit = nullptr;
    c.shutdown = nullptr;
    ShutdownModules();
    Reg().commands.RemoveAll();
    Reg().userJobs.Clear();
}

void HostTest::SetUp()
{
    ASSERT_TRUE(m_temp.isValid());
    ResetHost();
    zq::host::HostContext& c = zq::host::Context();
    c.appDir = ProgramDir();
    c.developer = false;
    c.wordWrap = false;
    zq::host::Reg().options.SetDefaultFile(m_temp.filePath(QStringLiteral("zqDesk.ini")));
    ClearLog();
}

void HostTest::TearDown()
{
    ResetHost();
}

} // namespace zq::test
