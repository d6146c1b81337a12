// This test program run again as a child process with one of its disabled
// cases (the cases a parent test drives from outside), its output read until
// it says a word.
#pragma once

#include "core/TerminationSignals.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <memory>

namespace zq::test {

inline std::unique_ptr<QProcess> StartChild(const QString& test)
{
    auto child = std::make_unique<QProcess>();
    zq::UnblockSignalsInChild(*child);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                 {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    return child;
}

// Reads the child's output into `output` until it holds `word`, the child
// ends or the time is up; true when the word came.
inline bool ReadUntil(QProcess& child, QString& output, const QString& word, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!output.contains(word) && clock.elapsed() < timeoutMs) {
        if (!child.waitForReadyRead(500) && child.state() == QProcess::NotRunning)
            break;
        output += QString::fromLocal8Bit(child.readAll());
    }
    output += QString::fromLocal8Bit(child.readAll());
    return output.contains(word);
}

// The value the child printed as "<name>=<value>" on a line of its own.
inline QString Printed(const QString& output, const QString& name)
{
    for (const QString& line : output.split(u'\n'))
        if (line.startsWith(name + u'='))
            return line.mid(name.size() + 1).trimmed();
    return QString();
}

} // namespace zq::test
