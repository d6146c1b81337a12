// Deleting 1,000 records, each with a data row, a link of its own and a link
// pointing at it, through RID_Delete: the time of the whole run and the
// number of statements the main connection sent (per record).
#include "host/HostContext.h"
#include "host/recordops/RecordBatch.h"
#include "host/recordops/RecordDeletion.h"
#include "host/views/DialogRunner.h"
#include "host/recordops/tests/ItemTable.h"

#include "core/CAppLog.h"
#include "facade/CDynDatabase.h"
#include "facade/tests/TestHost.h"
#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"

#include <QApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

namespace {

const int Records = zq::test::BenchSize(1000, 20);
constexpr std::int64_t FirstRID = 300001;
// Counts log entries of every kind, not just statements. It is atomic so that entries logged from
// different threads would not be lost.
std::atomic<int> g_statements {0};

int CountStatements(const s_LogEntry*)
{
    ++g_statements;
    return 0;
}

// Never cancels and never waits, so the measured time holds no pause for an answer.
class SilentProgress final : public zq::host::recordops::BatchProgress {
public:
    void SetText(const QString&, const QString&) override {}
    bool CancelPressed() override { return false; }
    // Answers 1 whenever bit 0 is among the offered buttons, else 2: an offer of 3 gives 1, an
    // offer of 2 gives 2.
    int Wait(const QString&, int enabled, const QString&) override { return enabled & 1 ? 1 : 2; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zq::test::ScratchDatabase scratch;
    {
        // The item table has to exist before the host connects with it among its module tables.
        auto s = scratch.attach();
        zq::recopstest::CreateItemTable(s);
    }
    const zq::fb::Target target = scratch.target();
    zq::facadetest::TestHost host(QString::fromStdString(zq::test::odbcConnectString(scratch)),
                                  3000, false);
    host.moduleTables.push_back(std::make_unique<zq::recopstest::ItemTable>());
    host.moduleCacheTypes.push_back(2);
    if (!host.Connect()) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    CDynDatabase& f = host.Facade();
    {
        auto s = scratch.attach();
        // The shared partner of all links. It is not in the list to delete, so its registration is
        // no part of the measured work. Owner and user are those of the connected facade, which is
        // why this comes after Connect.
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, UMASK, "
                  "\"TYPE\") VALUES (300000, '10300000', 'T_ITEM', 1021, " + std::to_string(f.m_DBID) + ", 1, 900, "
                  + std::to_string(f.m_currentUserID) + ", 0, 1, 0)");
        for (int i = 0; i < Records; ++i) {
            // For i = 0 the record is 300001 with REG_ID '1300001' and the links 400000 and
            // 500000. The ID ranges stay apart as long as there are fewer than 100000 records.
            const std::string id = std::to_string(FirstRID + i);
            s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
                      "UMASK, \"TYPE\") VALUES (" + id + ", '1" + id + "', 'T_ITEM', 1021, " + std::to_string(f.m_DBID)
                      + ", 1, 900, " + std::to_string(f.m_currentUserID) + ", 0, 1, 0)");
            s.execute("INSERT INTO T_ITEM (ID, REG_ID, NAME) VALUES (" + id + ", " + id + ", 'Item " + id + "')");
            // Points from the shared partner at the record; the next insert is the opposite
            // direction, so each record has to be cleaned from both columns.
            s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(400000 + i)
                      + ", 300000, " + id + ", 77)");
            s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(500000 + i)
                      + ", " + id + ", 300000, 77)");
        }
    }
    // The rows were inserted over another connection after the host had connected, so the cache is
    // brought up to date before the run.
    UpdateCacheNow(f);
    auto& c = zq::host::Context();
    c.database = &f;
    c.actualLanguage = [] { return std::int64_t(1021); };
    zq::host::recordops::SetProgressFactory([] { return std::make_unique<SilentProgress>(); });
    // 1 is QDialog::Accepted, so any dialog run this way counts as confirmed without being shown.
    zq::host::views::SetDialogRunner([](QDialog&) { return 1; });

    ZqIDList list;
    for (int i = 0; i < Records; ++i)
        list.Add(FirstRID + i);
    // Switched on only now, so that filling the tables is not counted, and off again as soon as
    // the time is taken.
    f.m_database.logStatements = true;
    zq::RootLog().SetOutput(nullptr, CountStatements, 1000000);
    QElapsedTimer clock;
    clock.start();
    zq::host::recordops::RID_Delete(&list, 1);
    // Nanoseconds divided by a million give milliseconds with their fraction. The logging and
    // counting are part of this time.
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    f.m_database.logStatements = false;
    const int entries = g_statements.load();

    // A separate connection sees only committed data, so the counts show what the deletion really
    // stored.
    auto s = scratch.attach();
    const std::string left = s.queryValue("SELECT COUNT(*) FROM T_ITEM");
    // The value 77 marks the links made above, in both directions.
    const std::string links = s.queryValue("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REL_INDEX = 77");
    std::printf("RID_Delete of %d records with 2 links each: %.1f ms (%.2f ms per record)\n", Records, ms, ms / Records);
    std::printf("log entries while deleting (statements and other lines): %d (%.1f per record)\n", entries,
                static_cast<double>(entries) / Records);
    std::printf("records done: %d, data rows left: %s, links left: %s\n", static_cast<int>(list.size()), left.c_str(),
                links.c_str());
    host.Shutdown();
    // Succeeds only if the list reports as many records as were made and no data row or link
    // remains; the measured time does not affect the result.
    return list.size() == static_cast<std::size_t>(Records) && left == "0" && links == "0" ? 0 : 1;
}
