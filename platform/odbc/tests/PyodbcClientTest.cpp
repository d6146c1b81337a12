// The driver seen by a standard client: pyodbc_client_check.py, run by the
// system's Python (python3-pyodbc) through unixODBC, in the test program's
// own home.
#include "core/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QProcess>

TEST(PyodbcClient, TheCheckScriptPasses)
{
    QProcess python;
    zq::UnblockSignalsInChild(python);
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral(ZQ_SYSTEM_PYTHON),
                 {QStringLiteral(ZQ_PYODBC_CHECK), QStringLiteral(ZQ_CREATE_DB), QStringLiteral(ZQ_SCHEMA_DIR),
                  QStringLiteral(ZQ_WORK_DIR)});
    ASSERT_TRUE(python.waitForStarted(30000)) << python.errorString().toStdString();
    const bool ended = python.waitForFinished(540000);
    const std::string output = python.readAll().toStdString();
    ASSERT_TRUE(ended) << "the check did not end\n" << output;
    EXPECT_EQ(python.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(python.exitCode(), 0) << output;
}
