// Shared test support for the host: an offscreen application, a capture of
// the root log, a clean host per test, and the paths of the fixture modules.
#pragma once

#include "host/HostContext.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <ostream>
#include <vector>

namespace zq::test {

// Log entries taken by the capture sink since the last ClearLog().
std::vector<QString> LoggedTexts();
bool Logged(const QString& text);
int CountLogged(const QString& text);
void ClearLog();

// The program directory of this build (where the modules land), with '/'.
QString ProgramDir();
QString FixturePath(const QString& name);  // "zqFixtureFeatures" -> <bin>/libzqFixtureFeatures.so

// Unloads every module and empties every registry.
void ResetHost();

class HostTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir m_temp;
};

} // namespace zq::test

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
