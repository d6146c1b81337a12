// What the diary module's tests share: the module test host with zqTodo,
// zqCalendar and the edition on an embedded scratch database, the test's own
// copy of the diary's state set up on the same host services (so that a
// CDiaryBase can be driven directly), and records written through the
// shared table writers.
#pragma once

#include "tests/support/ModuleTestHost.h"

#include "modules/diary/CDiaryBase.h"
#include "modules/diary/DiaryModule.h"

#include "moduletables/CDAOTabNote.h"
#include "moduletables/CDAOTabOpportunity.h"
#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "facade/CDynDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace zq::diary::test {

// The person whose diary the tests load (no ACCOUNT row is needed).
inline constexpr std::int64_t Person = 900001;
inline constexpr std::int64_t PersonRID = 900002;
inline constexpr std::int64_t Other = 900101;

class DiaryHost : public ::testing::Test
{
protected:
    void SetUp() override { StartHost({QStringLiteral("zqTodo"), QStringLiteral("zqCalendar")}); }
    void StartHost(const QStringList& modules)
    {
        zq::test::ModuleHostOptions options;
        options.modules = modules;
        options.seed = [this](zq::fb::FbSession& s) { Seed(s); };
        m_host = std::make_unique<zq::test::ModuleTestHost>(options);
        ASSERT_TRUE(m_host->Start()) << m_host->Error().toStdString();
        // The test's copy of the module state, on the host's services.
        Loaded(m_host->Services(), &m_module);
        Connected();
    }
    // Runs on the scratch database before the host connects.
    virtual void Seed(zq::fb::FbSession&) {}
    void TearDown() override
    {
        Unloading();
        m_host.reset();
    }

    zq::test::ModuleTestHost& Host() { return *m_host; }
    CExtDatabase& Db() { return m_host->Database(); }
    CDynDatabase& Facade() { return m_host->Facade(); }
    std::int64_t Scalar(const QString& sql) { return Db().SQL(sql, true); }

    // Records written through the shared writers; the rID.
    std::int64_t StoreTask(const QString& subject, CTimestamp date, int duration, std::int64_t responsible,
                           std::int64_t supervisor = 0, int type = 0, int priority = 1)
    {
        s_Task t;
        t.SUBJECT = subject;
        t.DATE = date;
        t.DURATION = duration;
        t.RESPONSIBLE = responsible;
        t.SUPERVISOR = supervisor;
        t.TYPE = type;
        t.PRIORITY = priority;
        EXPECT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_TASK), 0);
        return t.REG_ID;
    }
    // A daily recurrent task from `start` to `end`, due at `date`.
    std::int64_t StoreRule(const QString& subject, CTimestamp start, CTimestamp end, CTimestamp date,
                           std::int64_t responsible, int duration = 30, int every = 1, s_Task* stored = nullptr)
    {
        s_Task t;
        t.SUBJECT = subject;
        t.REC_TYPE = TASK_REC_DAILY;
        t.REC_EVERY = every;
        t.REC_START = start;
        t.REC_END = end;
        t.DATE = date;
        t.DURATION = duration;
        t.RESPONSIBLE = responsible;
        EXPECT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_RECURRENT), 0);
        if (stored)
            *stored = t;
        return t.REG_ID;
    }
    std::int64_t StoreNote(const QString& subject, CTimestamp remind, std::int64_t responsible, int set0 = 2,
                           const QString& remindText = QString())
    {
        s_Note n;
        n.SUBJECT = subject;
        n.DATE = remind;
        n.REMIND_DATE = remind;
        n.REMIND_RESPONSIBLE = responsible;
        n.REMIND_TEXT = remindText;
        n.SET0 = set0;
        EXPECT_EQ(Notes()->Add(Db(), &n, 1021, 1), 0);
        return n.REG_ID;
    }
    std::int64_t StoreDeal(const QString& subject, CTimestamp remind, std::int64_t responsible, std::int64_t client,
                           int set0 = 0)
    {
        s_Opportunity o;
        o.SUBJECT = subject;
        o.DATE = remind;
        o.REMIND_DATE = remind;
        o.RESPONSIBLE = responsible;
        o.CLIENT = client;
        o.SET0 = set0;
        EXPECT_EQ(Deals()->Add(Db(), &o, 1021, 1), 0);
        return o.REG_ID;
    }
    void Link(std::int64_t rID, std::int64_t linkRID, std::int64_t relIndex)
    {
        static std::int64_t next = 800000;
        // A link names a registered record (the person needs no more).
        m_host->Execute(zq::test::RegisterIfMissing(linkRID));
        m_host->Execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(++next)
                        + ", " + std::to_string(rID) + ", " + std::to_string(linkRID) + ", " + std::to_string(relIndex) + ")");
    }
    // The registration row as stored now.
    s_Registration Reg(std::int64_t rID)
    {
        s_Registration reg;
        Facade().rID2RElem(rID, reg, false);
        return reg;
    }

    CDAOTabTask* Tasks() { return m_host->Table<CDAOTabTask>(35); }
    CDAOTabNote* Notes() { return m_host->Table<CDAOTabNote>(103); }
    CDAOTabOpportunity* Deals() { return m_host->Table<CDAOTabOpportunity>(37); }
    CDAOTabTaskRecurrence* Recurrences() { return m_host->Table<CDAOTabTaskRecurrence>(117); }

    static s_DiaryFilter Filter(int flags, std::int64_t id = Person, std::int64_t rID = PersonRID)
    {
        s_DiaryFilter f;
        f.name = QStringLiteral("Test");
        f.ID = id;
        f.rID = rID;
        f.flags = flags;
        return f;
    }

private:
    std::unique_ptr<zq::test::ModuleTestHost> m_host;
    s_DynModule m_module;
};

inline constexpr int AllKinds = DIARY_NOTES_OPEN | DIARY_NOTES_DONE | DIARY_TASKS_OPEN | DIARY_TASKS_DONE
    | DIARY_DEALS_OPEN | DIARY_DEALS_DONE;

inline std::string Show(const CTimestamp& t) { return FormatTimestamp(t, TS_DATETIME).toStdString(); }

} // namespace zq::diary::test
