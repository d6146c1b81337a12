// Delivering 10,000 queued record-change notices to 20 open windows. The
// journal notices arrive in one burst; the notifier hands out one record per
// idle step. A 1 ms timer stands for the user's input: the longest gap between
// its ticks is the longest the user-interface thread was unavailable.
#include "host/views/CRecordNotifier.h"

#include "facade/RecordChangedEvent.h"
#include "facade/tests/TestHost.h"
#include "platform/qtlayer/WindowMessages.h"
#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"
#include "ui/frames/RecordChange.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int Records = zq::test::BenchSize(10000, 200);
constexpr int Windows = 20;
constexpr std::int64_t FirstRID = 200001;

// A view that reads what a list view reads on a notice: the row's table and ID.
class CountingView : public QWidget, public zq::win::MsgTarget
{
public:
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM) override
    {
        if (msg == zq::win::WM_RECORD_CHANGED) {
            const auto* change = reinterpret_cast<const s_RecordChange*>(wParam);
            checksum += change->registration.ID + change->objectType.OID;
            ++notices;
        }
        return 0;
    }
    std::int64_t checksum = 0;
    int notices = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zq::test::ScratchDatabase scratch;
    {
        auto s = scratch.attach();
        s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Records) + ") DO BEGIN "
                  "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                  "VALUES (" + std::to_string(FirstRID) + " + :I, '10000' || (" + std::to_string(FirstRID) + " + :I), "
                  "'LANGUAGE_DOMAIN', 1021, 1, 1, 30, 1, 0); I = I + 1; END END");
    }
    const zq::fb::Target t = scratch.target();
    zq::facadetest::TestHost host(QString::fromStdString(zq::test::odbcConnectString(scratch)),
                                  3000, false);
    if (!host.Connect()) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    CRecordNotifier notifier;
    notifier.SetDatabase(&host.Facade());
    notifier.Init();
    notifier.Attach(&host.Notifier());
    std::vector<std::unique_ptr<CountingView>> views;
    for (int i = 0; i < Windows; ++i) {
        views.push_back(std::make_unique<CountingView>());
        notifier.AddWindow(views.back().get());
    }
    // Nobody types during the run.
    notifier.SetInputPending([] { return false; });

    QElapsedTimer total;
    total.start();
    for (int i = 0; i < Records; ++i)
        QCoreApplication::postEvent(&host.Notifier(), new zq::facade::RecordChangedEvent(FirstRID + i));

    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGapUs = 0;
    int ticks = 0;
    QTimer input;
    input.setTimerType(Qt::PreciseTimer);
    input.setInterval(1);
    QObject::connect(&input, &QTimer::timeout, [&] {
        longestGapUs = std::max(longestGapUs, sinceTick.nsecsElapsed() / 1000);
        sinceTick.restart();
        ++ticks;
    });
    input.start();
    sinceTick.restart();
    while (views.back()->notices < Records && total.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 ms = total.elapsed();
    const int delivered = views.back()->notices;

    // The cost of one delivery batch (one record to every window) on its own.
    QElapsedTimer step;
    qint64 longestStepUs = 0;
    for (int i = 0; i < 200; ++i) {
        notifier.Queue(FirstRID + i);
        step.restart();
        notifier.NotifyQueued();
        longestStepUs = std::max(longestStepUs, step.nsecsElapsed() / 1000);
    }
    std::printf("notices delivered: %d records x %d windows in %lld ms (%.0f records/s)\n", delivered, Windows,
                static_cast<long long>(ms), delivered * 1000.0 / std::max<qint64>(ms, 1));
    std::printf("longest pause of the user-interface thread (gap between 1 ms ticks): %.2f ms over %d ticks\n",
                longestGapUs / 1000.0, ticks);
    std::printf("longest delivery batch (one record to %d windows): %.3f ms\n", Windows, longestStepUs / 1000.0);
    return delivered == Records ? 0 : 1;
}
