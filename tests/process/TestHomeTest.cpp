// Every test program runs in a temporary home of its own: HOME and the XDG
// folders point below one private folder, which Qt and started programs use
// and which is gone when the program ends.
#include "tests/process/ChildRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

fs::path Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? fs::path(value) : fs::path();
}

bool Below(const fs::path& inner, const fs::path& outer)
{
    const fs::path relative = fs::weakly_canonical(inner).lexically_relative(fs::weakly_canonical(outer));
    return !relative.empty() && *relative.begin() != "..";
}

// The folder the test home lies in: HOME's parent.
fs::path HomeRoot() { return Variable("HOME").parent_path(); }

TEST(TestHome, EveryFolderLiesInAPrivateTemporaryFolder)
{
    const fs::path root = HomeRoot();
    // The test's own temporary files are kept below it (TMPDIR).
    ASSERT_TRUE(Below(fs::temp_directory_path(), root)) << fs::temp_directory_path();
    struct stat info {};
    ASSERT_EQ(::stat(root.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const fs::path user = ::getpwuid(::getuid())->pw_dir;
    EXPECT_FALSE(Below(root, user)) << root;

    struct Folder
    {
        const char* variable;
        std::optional<QStandardPaths::StandardLocation> location;  // where Qt uses it
    };
    const Folder folders[] = {
        {"HOME", QStandardPaths::HomeLocation},
        {"XDG_CONFIG_HOME", QStandardPaths::GenericConfigLocation},
        {"XDG_DATA_HOME", QStandardPaths::GenericDataLocation},
        {"XDG_CACHE_HOME", QStandardPaths::GenericCacheLocation},
        {"XDG_STATE_HOME", std::nullopt},
        {"XDG_RUNTIME_DIR", QStandardPaths::RuntimeLocation},
        {"TMPDIR", QStandardPaths::TempLocation},
    };
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.variable);
        const fs::path folder = Variable(f.variable);
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
        EXPECT_TRUE(Below(folder, root)) << folder;
        if (f.location) {
            EXPECT_EQ(fs::weakly_canonical(QStandardPaths::writableLocation(*f.location).toStdString()),
                      fs::weakly_canonical(folder));
        }
    }
    ASSERT_EQ(::stat(Variable("XDG_RUNTIME_DIR").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Qt's own settings (the file dialog's remembered folders among them).
    EXPECT_TRUE(Below(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName().toStdString(), root));
}

TEST(TestHome, ProgramsTheTestsStartSeeIt)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s \"$HOME\"")});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.readAll().toStdString(), Variable("HOME").string());
}

// The administrator password file setup.sh keeps in the real home is still
// named to the server tests.
TEST(TestHome, TheServerPasswordFileIsNotLookedForInIt)
{
    const fs::path file = Variable("ZQ_FB_ADMIN_PASSWORD_FILE");
    if (file.empty())
        GTEST_SKIP() << "no administrator password file (scripts/setup.sh makes one)";
    EXPECT_FALSE(Below(file, HomeRoot())) << file;
}

TEST(TestHome, IsRemovedWhenTheProgramEnds)
{
    auto child = zq::test::StartChildTestProgram(QStringLiteral("TestProcessChild.DISABLED_TellsItsHome"));
    QString output;
    ASSERT_TRUE(zq::test::ReadUntil(*child, output, QStringLiteral("[  PASSED  ]"))) << output.toStdString();
    ASSERT_TRUE(child->waitForFinished(30000)) << output.toStdString();
    EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
    const fs::path home = zq::test::Printed(output, QStringLiteral("HOME")).toStdString();
    ASSERT_FALSE(home.empty()) << output.toStdString();
    EXPECT_NE(home, Variable("HOME")) << "each program has a home of its own";
    EXPECT_FALSE(fs::exists(home.parent_path())) << home;
}

TEST(TestProcessChild, DISABLED_TellsItsHome)
{
    const fs::path home = Variable("HOME");
    // Written there as a program would, so the removal has something to remove.
    QSettings(QSettings::UserScope, QStringLiteral("zqtest")).setValue(QStringLiteral("written"), true);
    std::printf("HOME=%s\n", home.c_str());
    std::fflush(stdout);
}

} // namespace
