// What the tasks module's tests share: the module test host with zqTodo and
// the edition on an embedded scratch database, and task rows made and read
// through the shared task table objects.
#pragma once

#include "tests/support/ModuleTestHost.h"

#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "facade/CDynDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace zq::tasks::test {

class TaskHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::test::ModuleHostOptions options;
        options.modules = Modules();
        options.seed = [this](zq::fb::FbSession& s) { Seed(s); };
        m_host = std::make_unique<zq::test::ModuleTestHost>(options);
        ASSERT_TRUE(m_host->Start()) << m_host->Error().toStdString();
        ASSERT_NE(Tasks(), nullptr);
        ASSERT_NE(Recurrences(), nullptr);
    }
    void TearDown() override { m_host.reset(); }
    // The modules loaded before zqAdmin.
    virtual QStringList Modules() const { return {QStringLiteral("zqTodo")}; }
    // Runs on the scratch database before the host connects.
    virtual void Seed(zq::fb::FbSession&) {}

    zq::test::ModuleTestHost& Host() { return *m_host; }
    CExtDatabase& Db() { return m_host->Database(); }
    CDynDatabase& Facade() { return m_host->Facade(); }
    CDAOTabTask* Tasks() { return m_host->Table<CDAOTabTask>(35); }
    CDAOTabTaskRecurrence* Recurrences() { return m_host->Table<CDAOTabTaskRecurrence>(117); }

    // The stored row, read past the cache.
    s_Task Stored(std::int64_t id)
    {
        s_Task row;
        Tasks()->DirectAccess(Db(), id, row);
        return row;
    }
    std::int64_t Count(const QString& sql) { return Db().SQL(sql, true); }
    // The rID of the first administrator's own account (a record tasks link to).
    std::int64_t AccountRID() { return Count(QStringLiteral("SELECT MIN(REG_ID) FROM ACCOUNT")); }

    // A recurrent task stored through the table object (kind 3).
    s_Task StoreRule(int type, int every, CTimestamp start, CTimestamp end, const QString& subject = QStringLiteral("Rule"))
    {
        s_Task t;
        t.SUBJECT = subject;
        t.REC_TYPE = type;
        t.REC_EVERY = every;
        t.REC_START = start;
        t.REC_END = end;
        t.DATE = start;
        EXPECT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_RECURRENT), 0);
        return t;
    }

private:
    std::unique_ptr<zq::test::ModuleTestHost> m_host;
};

inline std::string Show(const CTimestamp& t) { return FormatTimestamp(t, TS_DATETIME).toStdString(); }

} // namespace zq::tasks::test
