// Two clients of one database on the server. This process is the client a
// user watches: the host with the accounts, notes and tasks modules, its
// watchdog ticking as the program's does, the three managers open and the
// record windows of some of their records. The other client
// (zqTestRecordWriter, a process of its own) saves records through its
// record windows. Every save must show in this client's manager list, and
// in the record window where one is open, within the watchdog's interval
// plus its pass: records listed only (their rows not held yet), the same
// record saved again (its row held since the list re-read it), records with
// open windows, first and later saves after the start. The delays from each
// save to its showing are printed (min / median / max).
#include "tests/support/BuildPaths.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/RecordRefusals.h"
#include "tests/support/RecordWindows.h"
#include "tests/support/WaitFor.h"

#include "facade/CDBThread.h"
#include "host/HostContext.h"
#include "moduletables/CDAOTabTask.h"
#include "platform/qtlayer/ControlIds.h"
#include "protocol/DynProtocol.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/grid/CExtGrid.h"
#include "ui/CExtCombo.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// What a user waits for: the watchdog's interval and its pass, 3.5 s; the
// delays are printed against it, never asserted. A save is lost only when it
// has not shown long after any pass of a loaded machine could have shown it.
constexpr int TargetMs = 3500;
constexpr int LostAfterMs = 3 * zq::test::WaitLimitMs;
constexpr int Rounds = 40;
constexpr int RecordsPerKind = 4;

// One kind of record: its manager and the record window's form and field.
struct Kind {
    const char* name;
    QString form;
    int field;
    std::vector<std::int64_t> rIDs;
    std::vector<std::int64_t> rowIDs;   // of the data table, for what the cache holds
    std::int64_t table = 0;
    CExtGrid* list = nullptr;
    std::vector<CRecordFormView*> windows;  // per record; null where none is open
    std::vector<double> delays;
};

// A record of the first user: registration rID (its data row rID + 500000)
// of the table, its row's columns and values.
void AddRecord(ModuleTestHost& host, Kind& kind, std::int64_t rID, const std::string& table, int otype,
               const std::string& columns, const std::string& values)
{
    const std::string r = std::to_string(rID), id = std::to_string(rID + 500000);
    host.Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
                 "UMASK, \"TYPE\") SELECT " + r + ", '9" + r + "', '" + table + "', 1021, DB_ID, " + std::to_string(otype)
                 + ", " + std::to_string(kind.table) + ", (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE WHERE ID = 1010");
    host.Execute("INSERT INTO " + table + " (ID, REG_ID, " + columns + ") VALUES (" + id + ", " + r + ", " + values + ")");
    kind.rIDs.push_back(rID);
    kind.rowIDs.push_back(rID + 500000);
}

// The other client: zqTestRecordWriter on the same database.
class OtherClient
{
public:
    bool Start(const std::string& connect)
    {
        m_process.setProgram(zq::test::BinaryDir() + QStringLiteral("/tests/zqTestRecordWriter"));
        m_process.setArguments({QStringLiteral("zqContacts"), QStringLiteral("zqMemo"), QStringLiteral("zqTodo")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(30000))
            return false;
        m_process.write(QByteArray::fromStdString(connect) + "\n");
        return Reply(120000) == QLatin1String("ready");
    }
    // The other client's answer to one save; `meanwhile` runs at every look
    // while it is awaited.
    QString Save(std::int64_t rID, const QString& form, int field, const QString& text,
                 const std::function<void()>& meanwhile)
    {
        m_process.write(QStringLiteral("save %1 %2 %3 %4\n").arg(rID).arg(form).arg(field).arg(text).toUtf8());
        return Reply(30000, meanwhile);
    }
    ~OtherClient()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    // The next answer line; lines of anything else the process prints are passed over.
    QString Reply(int timeoutMs, const std::function<void()>& meanwhile = {})
    {
        QString answer;
        zq::test::WaitFor(
            [&] {
                if (meanwhile)
                    meanwhile();
                while (answer.isEmpty() && m_process.canReadLine()) {
                    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                    if (line == QLatin1String("ready") || line.startsWith(QLatin1String("saved "))
                        || line.startsWith(QLatin1String("failed ")))
                        answer = line;
                }
                return !answer.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return answer.isEmpty() ? QStringLiteral("no answer") : answer;
    }
    QProcess m_process;
};

// The list of a manager window once its search found the records named
// "Shared ...": the view holding the search text `textID`, its search by the
// first column, `scope` set on the view as the user sets it.
CExtGrid* SearchManager(QWidget* window, int textID, const std::function<void(QWidget*)>& scope)
{
    QLineEdit* text = nullptr;
    if (window)
        for (auto* edit : window->findChildren<QLineEdit*>())
            if (zq::win::ctrlId(edit) == textID)
                text = edit;
    // The view: the nearest widget around the text that holds the list too.
    QWidget* view = text ? text->parentWidget() : nullptr;
    while (view && !view->findChild<CExtGrid*>())
        view = view->parentWidget();
    auto* column = view ? qobject_cast<CExtCombo*>(zq::win::dlgItem(view, 11017)) : nullptr;
    auto* find = view ? qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016)) : nullptr;
    if (!text || !column || !find || !column->SelectItem(1))
        return nullptr;
    text->setText(QStringLiteral("Shared"));
    if (scope)
        scope(view);
    find->click();
    return view->findChild<CExtGrid*>();
}

// Whether the list's row of the record shows the text in one of its cells.
bool ListShows(const CExtGrid& grid, std::int64_t rID, const QString& text)
{
    const int row = grid.Data().FindRowByRegID(rID);
    if (row < 0)
        return false;
    for (int c = 0; c < grid.Cols(); ++c)
        if (grid.TextMatrix(row + 1, c) == text)
            return true;
    return false;
}

bool WindowShows(const CRecordFormView* form, int field, const QString& text)
{
    const auto* edit = form ? qobject_cast<const QLineEdit*>(zq::win::dlgItem(form, field)) : nullptr;
    return !form || (edit && edit->text() == text);
}

std::string Figures(std::vector<double> v)
{
    if (v.empty())
        return "none";
    std::sort(v.begin(), v.end());
    const auto over = std::count_if(v.begin(), v.end(), [](double d) { return d > TargetMs; });
    char text[160];
    std::snprintf(text, sizeof text, "%zu saves: min %.0f ms, median %.0f ms, max %.0f ms; %td over %d ms", v.size(),
                  v.front(), v[v.size() / 2], v.back(), over, TargetMs);
    return text;
}

TEST(TwoClients, EverySaveOfTheOtherClientShowsInTheOpenListsAndRecordWindows)
{
    ZQ_REQUIRE_SERVER();
    ModuleHostOptions options;
    options.modules = {QStringLiteral("zqContacts"), QStringLiteral("zqMemo"), QStringLiteral("zqTodo")};
    options.database = ModuleHostOptions::Database::Server;
    options.watchdog = true;
    options.watchdogTickMs = CDBThread::DefaultTickMs;
    ModuleTestHost host(options);
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();

    std::array<Kind, 3> kinds {{
        {"account", QStringLiteral("personAccountForm"), 10427, {}, {}, 104, nullptr, {}, {}},
        {"note", QStringLiteral("noteForm"), 11036, {}, {}, 103, nullptr, {}, {}},
        {"task", QStringLiteral("taskForm"), 10119, {}, {}, 35, nullptr, {}, {}},
    }};
    // The records, written as another client writes them: this client has
    // read none of their rows yet.
    for (int i = 0; i < RecordsPerKind; ++i) {
        const std::string n = std::to_string(i);
        const std::int64_t account = 7600001 + i;
        zq::test::AddOwnAccount(host, account, "Shared account " + n, 2);
        kinds[0].rIDs.push_back(account);
        kinds[0].rowIDs.push_back(account + 500000);
        AddRecord(host, kinds[1], 7600101 + i, "NOTE", 1, "SUBJECT, \"DATE\", SET0", "'Shared note " + n + "', '2026-03-01 09:00', 0");
        AddRecord(host, kinds[2], 7600201 + i, "TASK", TASK_KIND_TASK, "SUBJECT, \"DATE\", \"TYPE\", SET0",
                  "'Shared task " + n + "', '2026-03-01 09:00', 0, 0");
    }
    UpdateCacheNow(host.Facade());

    OtherClient other;
    ASSERT_TRUE(other.Start(zq::test::odbcConnectString(host.Scratch())));

    // The three managers, each listing the shared records, as a user opens
    // them and searches.
    kinds[0].list = SearchManager(host.OpenView(41514), 10706, [](QWidget* view) {
        // Find in the whole table, not under the tree's node.
        if (auto* whole = qobject_cast<QCheckBox*>(zq::win::dlgItem(view, 11015)))
            whole->setChecked(true);
    });
    kinds[1].list = SearchManager(host.OpenView(37501), 10706, {});
    ASSERT_EQ(host.Services()->ExecuteFunction(nullptr, 37027, DYNPLACE_MENU, 0), 1);
    const int open = zq::host::Reg().views.FindOpenView(37027);
    ASSERT_GE(open, 0);
    kinds[2].list = SearchManager(zq::host::Reg().views.GetAt(open).hWnd, 1706, {});
    for (Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.list, nullptr);
        ASSERT_TRUE(zq::test::WaitFor([&k] {
            return std::all_of(k.rIDs.begin(), k.rIDs.end(), [&k](std::int64_t r) { return k.list->Data().FindRowByRegID(r) >= 0; });
        }));
        // Records 0 and 1 have their windows open (their rows held); 2 and 3
        // are listed only until a change makes the list read them.
        k.windows.assign(RecordsPerKind, nullptr);
        for (int i = 0; i < 2; ++i) {
            k.windows[i] = zq::test::OpenRecordView<CRecordFormView>(host, k.rIDs[i], k.form);
            ASSERT_NE(k.windows[i], nullptr) << i;
        }
        CDataAccessObjectBase* table = host.Facade().m_tableList.GetBase(k.table);
        EXPECT_FALSE(table->IsCached(k.rowIDs[2]));
        EXPECT_FALSE(table->IsCached(k.rowIDs[3]));
    }

    // The first two saves go to a record listed only, the next ones to
    // records with windows, then to the other listed one, then round.
    const int firstRecords[] = {2, 2, 0, 0, 3, 1, 3, 1};
    // Each round the other client saves one record of each kind; each save
    // must show, its delay counted from the moment the other client said it
    // was saved.
    struct Save {
        Kind* kind;
        int index;
        QString text;
        qint64 savedAt;
        qint64 shownAt;
        bool Shown() const
        {
            return ListShows(*kind->list, kind->rIDs[index], text) && WindowShows(kind->windows[index], kind->field, text);
        }
    };
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < Rounds; ++round) {
        const int index = round < 8 ? firstRecords[round] : round % RecordsPerKind;
        std::vector<Save> saves;
        // Notes when each save shows; true while one may still show in time.
        const auto look = [&] {
            bool waiting = false;
            for (Save& save : saves) {
                if (save.shownAt < 0 && save.Shown())
                    save.shownAt = clock.elapsed();
                if (save.shownAt < 0 && clock.elapsed() - save.savedAt <= LostAfterMs)
                    waiting = true;
            }
            return waiting;
        };
        for (Kind& k : kinds) {
            const QString text = QStringLiteral("Shared %1 %2 saved %3").arg(QLatin1String(k.name)).arg(index).arg(round);
            ASSERT_EQ(other.Save(k.rIDs[index], k.form, k.field, text, look), QStringLiteral("saved %1").arg(k.rIDs[index]))
                << k.name << " " << index << ", round " << round;
            saves.push_back({&k, index, text, clock.elapsed(), -1});
        }
        zq::test::WaitFor([&] { return !look(); }, LostAfterMs + 60000);
        for (const Save& save : saves) {
            Kind& k = *save.kind;
            const qint64 delay = save.shownAt - save.savedAt;
            EXPECT_GE(save.shownAt, 0)
                << k.name << " " << index << ", round " << round << ": shown after " << delay
                << " ms; the list shows it: " << ListShows(*k.list, k.rIDs[index], save.text)
                << ", the record window shows it: " << WindowShows(k.windows[index], k.field, save.text);
            if (save.shownAt >= 0)
                k.delays.push_back(double(delay));
        }
    }
    // What this client's managers show after the last round.
    for (const Kind& k : kinds)
        zq::test::Screenshot(k.list->window(), QStringLiteral("two-clients-%1-manager").arg(QLatin1String(k.name)));
    std::vector<double> all;
    for (const Kind& k : kinds) {
        std::printf("%s: %s\n", k.name, Figures(k.delays).c_str());
        all.insert(all.end(), k.delays.begin(), k.delays.end());
    }
    std::printf("all: %s\n", Figures(all).c_str());
}

} // namespace
