// This test program run again as a child process.
#include "tests/support/ChildTestProgram.h"

#include "core/TerminationSignals.h"

#include <QStringList>

#include <filesystem>

namespace zq::test {

std::unique_ptr<QProcess> StartChildTestProgram(const QString& test, const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(environment);
    process->setProcessEnvironment(all);
    zq::UnblockSignalsInChild(*process);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The program's own file: the application object may not exist yet.
    process->start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                   {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests"),
                    QStringLiteral("--gtest_color=no")});
    return process;
}

} // namespace zq::test
