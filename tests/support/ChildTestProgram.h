// This test program started again as a child process that runs only the
// test `test` ("Suite.Name"; a disabled one too), with `environment` added to
// this one's and its output merged into one channel. The child has a home of
// its own, as every test program has, and its signals unblocked.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

namespace zq::test {

std::unique_ptr<QProcess> StartChildTestProgram(const QString& test,
                                                const QProcessEnvironment& environment = QProcessEnvironment());

} // namespace zq::test
