// A record select search that lists 500 rows. RefreshAll over 500 expanded
// items is measured on the program's path (the facade's caches and table
// objects) by ZqRelViewsBench.
#include "../tests/FrameTestSupport.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/tests/QtBenchMain.h"
#include "ui/CExtListCtrl.h"
#include "ui/frames/CRecordSelectDlg2.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>

using namespace zq::frametest;

namespace {

// 500 records "Big 001" ... below Beta (index 11).
void SeedBig()
{
    // The sample database outlives one call of the benchmark, and the fixed IDs from 20001 on
    // would collide with T_ITEM's primary key if the block ran twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The first 20 records hang directly below 5002, the other 480 below those 20, 24 each: record
    // 21 goes to 20000 + 1 + 1 = 20002, record 40 to 20000 + 0 + 1 = 20001.
    Execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
            "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
            "UMASK, \"TYPE\") VALUES (20000 + :I, '2000000' || LPAD(:I, 4, '0'), 'T_ITEM', 1021, 1, 2, 900, 7, 0, 1, 0); "
            "INSERT INTO T_ITEM (ID, REG_ID, NAME) VALUES (20000 + :I, 20000 + :I, 'Big ' || LPAD(:I, 3, '0')); "
            "IF (:I <= 20) THEN INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) "
            "  VALUES (30000 + :I, 5002, 20000 + :I, 11); "
            "ELSE INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) "
            "  VALUES (30000 + :I, 20000 + MOD(:I, 20) + 1, 20000 + :I, 11); "
            "I = I + 1; END END");
}

void BM_RecordSearch500(benchmark::State& state)
{
    // Comes before the dialog because it installs the services and the frame data, and so also
    // outlives it.
    FrameTestScope scope;
    zq::MessageAnswerer answers(IDOK);
    SeedBig();
    CRecordSelectDlg2 dlg;
    dlg.types.Add({ItemTable, 2, 0});
    dlg.OnInitDialog();
    dlg.FindEdit()->setText(QStringLiteral("Big"));
    int rows = 0;
    for (auto _ : state) {
        // The same dialog searches on each pass, so the row count checked below would also show
        // results piling up from one pass to the next.
        dlg.SearchName();
        rows = dlg.ResultList()->topLevelItemCount();
    }
    state.counters["rows"] = rows;
    if (rows != 500)
        state.SkipWithError("the search did not list the 500 records");
}
BENCHMARK(BM_RecordSearch500)->Unit(benchmark::kMillisecond)->Iterations(zq::test::BenchRuns(3));

} // namespace

int main(int argc, char** argv)
{
    return zq::test::runWidgetBenchmarks(argc, argv);
}
