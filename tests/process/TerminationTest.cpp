// SIGTERM and SIGINT end a test program promptly, also while the embedded
// database engine (which installs handlers of its own) has a database
// attached; the program says which test ran and its home is removed.
#include "tests/process/ChildRun.h"
#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>

namespace {

TEST(Termination, EndsTheProgramWhileAnEmbeddedDatabaseIsAttached)
{
    struct Case
    {
        const char* name;
        int signal;
    };
    for (const Case c : {Case {"SIGTERM", SIGTERM}, Case {"SIGINT", SIGINT}}) {
        SCOPED_TRACE(c.name);
        auto child = zq::test::StartChildTestProgram(QStringLiteral("TestProcessChild.DISABLED_HoldsAnEmbeddedDatabase"));
        QString output;
        ASSERT_TRUE(zq::test::ReadUntil(*child, output, QStringLiteral("attached"))) << output.toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(child->processId()), c.signal), 0);
        const bool ended = child->waitForFinished(20000);
        output += QString::fromLocal8Bit(child->readAll());
        if (!ended) {
            child->kill();
            child->waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << "the signal did not end the program\n" << output.toStdString();
        EXPECT_EQ(child->exitStatus(), QProcess::CrashExit) << "ended by the signal itself\n" << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("while running TestProcessChild.DISABLED_HoldsAnEmbeddedDatabase")))
            << output.toStdString();
        const std::filesystem::path home = zq::test::Printed(output, QStringLiteral("HOME")).toStdString();
        ASSERT_FALSE(home.empty()) << output.toStdString();
        EXPECT_FALSE(std::filesystem::exists(home.parent_path())) << home;
        // Its scratch database went with it.
        const std::filesystem::path database = zq::test::Printed(output, QStringLiteral("DATABASE")).toStdString();
        ASSERT_FALSE(database.empty()) << output.toStdString();
        EXPECT_FALSE(std::filesystem::exists(database)) << database;
    }
}

// Attaches an embedded database and waits for the signal that ends it.
TEST(TestProcessChild, DISABLED_HoldsAnEmbeddedDatabase)
{
    zq::test::ScratchDatabase db;
    auto session = db.attach();
    std::printf("HOME=%s\nDATABASE=%s\nattached\n", std::getenv("HOME"), db.file().c_str());
    std::fflush(stdout);
    std::promise<void> never;
    EXPECT_EQ(never.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready)
        << "no signal ended the program";
}

} // namespace
