// The unsorted-records view (39013) in the module test host on a scratch
// database: the filter commands and the filter dialog, the one-statement
// search with its progress window, statistics and limits, change notices,
// opening and dragging, and the screenshots.
#include "modules/codelists/UnsortedSearch.h"

#include "tests/support/CommandButtons.h"
#include "tests/support/GridCells.h"
#include "tests/support/ModuleTestHost.h"

#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "protocol/DynMessageTables.h"
#include "ui/CExtList.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using zq::codelists::s_RecordFilter;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;
using zq::test::WaitFor;

enum : int {
    IdAdd = 10096, IdEdit = 10097, IdDelete = 10098, IdFilters = 10105, IdSearch = 10006,
    IdScheduledFor = 10114, IdAll = 10111, IdOwner = 10112, IdFound = 10113, IdGrid = 10001,
    IdName = 10427, IdTypes = 10717, IdOther = 10061,
};
constexpr std::int64_t Account = 104;
constexpr std::int64_t Note = 103;
constexpr std::int64_t Task = 35;

// While it lives, every "Filter" dialog that opens is handed to the handler,
// which fills it and closes it (one call per dialog shown).
class DialogDriver {
public:
    using Handler = std::function<void(QDialog&)>;
    explicit DialogDriver(Handler handler) : m_handler(std::move(handler))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A new dialog may take the address of the last one: each is marked.
            if (dialog && dialog->windowTitle() == QLatin1String("Filter") && !dialog->property("driven").toBool()) {
                dialog->setProperty("driven", true);
                ++m_count;
                m_handler(*dialog);
            }
        });
        m_timer.start(5);
    }
    int Count() const { return m_count; }

private:
    Handler m_handler;
    QTimer m_timer;
    int m_count = 0;
};

template <class W>
W* Item(QWidget* root, int id)
{
    return qobject_cast<W*>(zq::win::dlgItem(root, id));
}

void Click(QWidget* root, int id)
{
    auto* button = Item<QPushButton>(root, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class UnsortedRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModuleHostOptions o;
        o.modules = {QStringLiteral("zqCodebook")};
        host = std::make_unique<ModuleTestHost>(o);
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
        // The edition does not ask for the view: ask for it as an edition would.
        host->Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 39013));
        user = host->Facade().GetCurrentUserID();
        ASSERT_GT(user, 0);
    }

    void WriteFilters(const QStringList& lines)
    {
        CExtStringArray section(lines.begin(), lines.end());
        ASSERT_TRUE(CIniFile(host->GuiIni()).WriteSection(QStringLiteral("STD_FILTER"), section));
    }
    QStringList Filters() const
    {
        CExtStringArray lines;
        CIniFile(host->GuiIni()).ReadSection(QStringLiteral("STD_FILTER"), lines);
        return QStringList(lines.begin(), lines.end());
    }

    void Open()
    {
        window = host->OpenView(39013);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitFor([&] { return window->isVisible(); }));
        view = zq::frames::FirstViewIn(window);
        list = Item<CExtList>(window, IdFilters);
        grid = Item<CExtGrid>(window, IdGrid);
        ASSERT_TRUE(view && list && grid);
    }
    void Select(const QString& text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->setCurrentItem(items.front());
    }
    QString Text(int id) const { return Item<QLabel>(window, id)->text(); }
    std::set<std::int64_t> Listed() const
    {
        std::set<std::int64_t> rIDs;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            rIDs.insert(grid->Data().GetRow(r).key);
        return rIDs;
    }

    // `count` records of a kind from rID `first` on, owned by `owner`
    // (TYPE 1: deleted), accounts with a name.
    void Seed(std::int64_t first, int count, std::int64_t oid, std::int64_t owner, int type = 0)
    {
        const std::string f = std::to_string(first);
        host->Execute("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < " + std::to_string(count) +
                      ") DO BEGIN INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, OWNERU, UMASK, "
                      "\"TYPE\", DATA_CHANGE) VALUES (" + f + " + :i, CAST(3000000000 + " + f + " + :i AS VARCHAR(40)), "
                      "'ACCOUNT', 1, 1, " + std::to_string(oid) + ", " + std::to_string(owner) + ", 1, " +
                      std::to_string(type) + ", CURRENT_TIMESTAMP); INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" +
                      f + " + :i, " + f + " + :i, 'Account ' || (" + f + " + :i)); i = i + 1; END END");
    }
    // Files the records [first, first + count) below `parent`.
    void Link(std::int64_t parent, std::int64_t first, int count, std::int64_t id)
    {
        host->Execute("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < " + std::to_string(count) +
                      ") DO BEGIN INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" +
                      std::to_string(id) + " + :i, " + std::to_string(parent) + ", " + std::to_string(first) +
                      " + :i, 1); i = i + 1; END END");
    }
    // 300 of the user's accounts (the last 50 below a note), 20 of another
    // owner's, 5 deleted ones, 10 tasks: 250 to find.
    void SeedWorld()
    {
        // A new database holds the first administrator's own account: the user's, below nothing.
        ASSERT_TRUE(host->Database().SQL(before, QStringLiteral("SELECT ID FROM REGISTRATION WHERE OID = 104 AND "
                                                                "OWNERU = ? AND BIN_AND(\"TYPE\", 1) = 0"),
                                         true, {zq::db::QueryParam::Int64(user)}));
        ASSERT_EQ(host->Database().SQL(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION WHERE OID = 104"), true),
                  static_cast<std::int64_t>(before.size()));
        Seed(7000000, 300, Account, user);
        Seed(7100000, 20, Account, user + 1000);
        Seed(7200000, 5, Account, user, 1);
        Seed(7300000, 10, Task, user);
        Seed(7400000, 1, Note, user);
        Link(7400000, 7000250, 50, 8000000);
    }

    std::unique_ptr<ModuleTestHost> host;
    std::int64_t user = 0;
    CExtIDArray before;  // the accounts there were
    QWidget* window = nullptr;
    CFrameView* view = nullptr;
    CExtList* list = nullptr;
    CExtGrid* grid = nullptr;
};

} // namespace

TEST_F(UnsortedRecords, AddEditAndDeleteFilters)
{
    WriteFilters({QStringLiteral("1=new filter=;1;;;"), QStringLiteral("2=new filter1=;1;;;"),
                  QStringLiteral("3=kept=;1;104;"), QStringLiteral("DEFAULT=0")});
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(list->count(), 2);

    // Add names the filter "new filter2", then "new filter3"; each opens the
    // dialog, whose Cancel keeps the new filter as made.
    {
        DialogDriver driver([](QDialog& d) { d.reject(); });
        Click(window, IdAdd);
        Click(window, IdAdd);
        EXPECT_EQ(driver.Count(), 2);
    }
    std::set<QString> ids;
    for (const QString& line : Filters())
        if (line.contains(QLatin1String("=new filter2=")) || line.contains(QLatin1String("=new filter3=")))
            ids.insert(line.section(u'=', 0, 0));
    EXPECT_EQ(ids.size(), 2u) << Filters().join(u' ').toStdString();  // two filters, two IDs
    EXPECT_TRUE(Filters().contains(QStringLiteral("3=kept=;1;104;")));

    // The host's clock naming a stored ID: refused, nothing changes.
    s_DynServices* services = host->Services();
    const auto clock = services->GetTimeMs;
    services->GetTimeMs = [] { return std::int64_t {1}; };
    const QStringList before = Filters();
    Click(window, IdAdd);
    services->GetTimeMs = clock;
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("ID 1 is not unique"));
    EXPECT_EQ(Filters(), before);
    EXPECT_EQ(list->count(), 4);

    // Edit: Cancel keeps the stored filter; bad names are refused in the dialog.
    Select(QStringLiteral("new filter"));
    {
        DialogDriver driver([](QDialog& d) {
            Item<QLineEdit>(&d, IdName)->setText(QStringLiteral("changed"));
            d.reject();
        });
        Click(window, IdEdit);
    }
    EXPECT_EQ(Filters(), before);
    QStringList refused;
    {
        DialogDriver driver([&](QDialog& d) {
            auto* name = Item<QLineEdit>(&d, IdName);
            EXPECT_EQ(name->text(), QStringLiteral("new filter"));  // shows what it edits
            for (const QString& bad : {QString(), QStringLiteral("a=b")}) {
                name->setText(bad);
                d.accept();
                refused.append(host->Answers().LastText());
            }
            name->setText(QStringLiteral("Open ac;counts"));
            Item<QRadioButton>(&d, IdOther)->click();
            d.accept();
            refused.append(host->Answers().LastText());
            EXPECT_TRUE(d.isVisible());
            Item<QRadioButton>(&d, 10059)->click();  // All
            auto* types = Item<QTreeWidget>(&d, IdTypes);
            const auto accounts = types->findItems(QStringLiteral("Account"), Qt::MatchExactly);
            ASSERT_EQ(accounts.size(), 1);
            accounts.front()->setCheckState(0, Qt::Checked);
            d.accept();
        });
        Click(window, IdEdit);
    }
    EXPECT_EQ(refused, (QStringList {QStringLiteral("Filter name cannot be empty"),
                                     QStringLiteral("Filter name must be without character '='"),
                                     QStringLiteral("No valid owner selected")}));
    EXPECT_TRUE(Filters().contains(QStringLiteral("1=Open ac#rcounts=;4;104;;")));
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Open ac;counts"));

    // Delete asks first: Cancel keeps the filter, OK removes it.
    host->Answers().SetAnswer(IDCANCEL);
    Click(window, IdDelete);
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("Are you sure you want to delete filter: 'Open ac;counts'"));
    EXPECT_TRUE(Filters().contains(QStringLiteral("1=Open ac#rcounts=;4;104;;")));
    host->Answers().SetAnswer(IDOK);
    Click(window, IdDelete);
    EXPECT_FALSE(Filters().join(u'\n').contains(QLatin1String("Open ac")));
    EXPECT_EQ(list->findItems(QStringLiteral("Open ac;counts"), Qt::MatchExactly).size(), 0);
    EXPECT_TRUE(Filters().contains(QStringLiteral("3=kept=;1;104;")));

    // Saving the interface makes the caret filter the default.
    Select(QStringLiteral("new filter1"));
    zq::win::sendMsg(view, zq::win::WM_COMMAND_ID, zq::frames::CmdSaveLayout, 0);
    EXPECT_TRUE(Filters().contains(QStringLiteral("DEFAULT=2")));
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("new filter1 *"));
}

TEST_F(UnsortedRecords, SearchListsTheUsersRecordsWithoutAParentOfTheParentKinds)
{
    SeedWorld();
    WriteFilters({QStringLiteral("1=Mine=;1;104;103;"), QStringLiteral("2=Everybody=;4;104;;"),
                  QStringLiteral("3=No kinds=;1;;;"), QStringLiteral("DEFAULT=1")});
    ASSERT_NO_FATAL_FAILURE(Open());

    // Refusals leave the grid and the statistics.
    list->setCurrentRow(-1);
    list->clearSelection();
    Click(window, IdSearch);
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("No filter selected"));
    Select(QStringLiteral("No kinds"));
    Click(window, IdSearch);
    EXPECT_EQ(host->Answers().LastText(), QStringLiteral("Filter has no record types selected"));
    EXPECT_EQ(grid->Data().RowCount(), 0);
    EXPECT_EQ(Text(IdFound), QString());

    Select(QStringLiteral("Mine *"));
    Click(window, IdSearch);
    std::set<std::int64_t> expected(before.begin(), before.end());
    const int n = static_cast<int>(before.size());
    for (std::int64_t rID = 7000000; rID < 7000250; ++rID)
        expected.insert(rID);
    // The found records are listed while the user already sees the first ones.
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == static_cast<int>(expected.size()); }));
    EXPECT_EQ(Listed(), expected);
    EXPECT_EQ(Text(IdAll), QString::number(320 + n));    // live accounts of anybody
    EXPECT_EQ(Text(IdOwner), QString::number(300 + n));  // the user's
    EXPECT_EQ(Text(IdFound), QString::number(250 + n));
    EXPECT_EQ(Text(IdScheduledFor),
              host->Facade().m_tabAUser.GetDisplayValue(host->Facade().m_database, user, 1021, 0).GetText());
    const int row = grid->Data().FindRowByRegID(7000001);
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid->TextMatrix(row + 1, grid->Column(5).position + 1), QStringLiteral("Account 7000001"));
    window->resize(820, 520);
    ASSERT_TRUE(zq::test::WaitForLayout(window));
    zq::test::Screenshot(window, QStringLiteral("codelists-unsorted-search"));

    // Everybody's accounts, no parent kinds: no owner condition, "All".
    Select(QStringLiteral("Everybody"));
    Click(window, IdSearch);
    EXPECT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == 320 + n; })) << grid->Data().RowCount();
    EXPECT_EQ(Text(IdOwner), QString::number(320 + n));
    EXPECT_EQ(Text(IdScheduledFor), QStringLiteral("All"));
}

// A filter of another owner searches that owner's records only: an owner
// that no longer resolves is refused and lists nothing (it never becomes a
// search of everybody's records).
TEST_F(UnsortedRecords, AnotherOwnerThatNoLongerResolvesListsNothing)
{
    SeedWorld();
    // A second user, whose records the filter "Gone" was made for; he is removed.
    host->Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                  "VALUES (7900001, '1007900001', 'AUSER', 1, 1, 110, 1, 0)");
    host->Execute("INSERT INTO AUSER (ID, REG_ID, NAME, ABASE, UMASK) VALUES (7900002, 7900001, 'GONE', 1, 1)");
    Seed(7500000, 7, Account, 7900002);
    host->Execute("DELETE FROM AUSER WHERE ID = 7900002");
    host->Execute("DELETE FROM REGISTRATION WHERE ID = 7900001");
    UpdateCacheNow(host->Facade());
    const QString me = host->Facade().rID2RID(host->Facade().m_tabAUser.Get(host->Database(), user).REG_ID, true);
    ASSERT_FALSE(me.isEmpty());
    WriteFilters({QStringLiteral("1=Gone=1007900001;2;104;103;"), QStringLiteral("2=Nobody=;2;104;103;"),
                  QStringLiteral("3=Me=%1;2;104;103;").arg(me), QStringLiteral("DEFAULT=3")});
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case {
        const char* name;
        QString refusal;
        int rows;
    };
    const Case cases[] = {
        {"Me", QString(), 250 + static_cast<int>(before.size())},
        {"Gone", QStringLiteral("No valid owner selected"), 0},
        {"Nobody", QStringLiteral("No valid owner selected"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each search starts from an empty list: a refusal adds no row to it.
        grid->SetRowCount(0);
        host->Answers().Clear();
        Select(QString::fromLatin1(c.name) + (QLatin1String(c.name) == QLatin1String("Me") ? QStringLiteral(" *") : QString()));
        Click(window, IdSearch);
        EXPECT_EQ(host->Answers().LastText(), c.refusal);
        // A long list shows its first page at once and the rest as it is read.
        EXPECT_TRUE(WaitFor([&] { return grid->Data().RowCount() == c.rows; })) << grid->Data().RowCount();
    }
}

TEST_F(UnsortedRecords, TheStatementIsOneWithBoundValues)
{
    s_RecordFilter f;
    f.types = {Account, Task};
    f.parentTypes = {Note};
    const auto withOwner = zq::codelists::UnsortedSearchStatement(f, 42);
    EXPECT_TRUE(withOwner.sql.contains(QLatin1String("NOT EXISTS")));
    EXPECT_TRUE(withOwner.sql.contains(QLatin1String("BIN_AND(r.\"TYPE\", 1) = 0")));
    EXPECT_TRUE(withOwner.sql.contains(QLatin1String("OWNERU = ?")));
    EXPECT_FALSE(withOwner.sql.contains(QLatin1String("42")));
    EXPECT_FALSE(withOwner.sql.contains(QLatin1String("104")));
    EXPECT_EQ(withOwner.params.size(), 4u);
    const auto anybody = zq::codelists::UnsortedSearchStatement(f, 0);
    EXPECT_FALSE(anybody.sql.contains(QLatin1String("OWNERU")));
}

TEST_F(UnsortedRecords, ProgressEveryHundredRowsAndStop)
{
    SeedWorld();
    s_RecordFilter f;
    f.types = {Account};
    f.parentTypes = {Note};
    std::vector<std::string> texts;
    const auto all = zq::codelists::RunUnsortedSearch(
        host->Database(), f, user, [] { return false; },
        [&](int n, int total, int found) {
            EXPECT_LE(found, n);
            texts.push_back(std::to_string(n) + "/" + std::to_string(total));
        });
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(all.read, 301);
    EXPECT_EQ(all.found.size(), 251u);
    EXPECT_EQ(texts, (std::vector<std::string> {"100/321", "200/321", "300/321"}));

    int asked = 0;
    const auto stopped = zq::codelists::RunUnsortedSearch(host->Database(), f, user, [&] { return ++asked > 150; }, {});
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.read, 150);
    EXPECT_LE(stopped.found.size(), 150u);
    EXPECT_GE(stopped.found.size(), 100u);
}

TEST_F(UnsortedRecords, StopInTheProgressWindowKeepsWhatWasFound)
{
    SeedWorld();
    WriteFilters({QStringLiteral("1=Mine=;1;104;103;"), QStringLiteral("DEFAULT=1")});
    ASSERT_NO_FATAL_FAILURE(Open());
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QLatin1String("Pending operation"))
                if (auto* stop = qobject_cast<QPushButton*>(zq::win::dlgItem(w, 2)); stop && stop->isEnabled())
                    stop->click();
    });
    stopper.start(0);
    Click(window, IdSearch);  // the new window is served at the search's first poll
    stopper.stop();
    const QString owner = Text(IdOwner);
    ASSERT_TRUE(owner.endsWith(QLatin1String(" (abort)"))) << owner.toStdString();
    EXPECT_LT(owner.section(u' ', 0, 0).toInt(), 300);
    EXPECT_EQ(QString::number(grid->Data().RowCount()), Text(IdFound));
}

TEST_F(UnsortedRecords, MoreThanGridmaxIsSaidInTheProgressWindowAndCut)
{
    SeedWorld();
    const QVariant limit(40);
    host->Services()->SetOption(u"gridmax", &limit);
    WriteFilters({QStringLiteral("1=Mine=;1;104;103;"), QStringLiteral("DEFAULT=1")});
    ASSERT_NO_FATAL_FAILURE(Open());
    host->ClearLog();
    Click(window, IdSearch);
    // The first page is the whole list; the rows past it are read for the counts.
    EXPECT_EQ(grid->Data().RowCount(), 40);
    ASSERT_TRUE(WaitFor([&] { return !grid->property("readingRows").toBool(); }));
    EXPECT_EQ(grid->Data().RowCount(), 40);
    EXPECT_EQ(Text(IdFound), QStringLiteral("251"));
    EXPECT_TRUE(host->Logged(QStringLiteral("More than 40 records found. Result was truncated")));
}

TEST_F(UnsortedRecords, ChangeNoticesOpeningAndDragging)
{
    SeedWorld();
    WriteFilters({QStringLiteral("1=Mine=;1;104;103;"), QStringLiteral("DEFAULT=1")});
    ASSERT_NO_FATAL_FAILURE(Open());
    // "&Hide selection", button and command, needs a selected row.
    auto* hide = Item<QPushButton>(window, 33074);
    ASSERT_NE(hide, nullptr);
    EXPECT_TRUE(zq::test::WaitForCommandShown(*view, 33074, *hide, false)) << "nothing listed";
    Click(window, IdSearch);
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == 251; })) << grid->Data().RowCount();
    EXPECT_TRUE(zq::test::WaitForCommandShown(*view, 33074, *hide, true)) << "a row current";

    // 7000001 gets a note as parent: a notice from elsewhere is not looked at,
    // one of this program drops the row.
    Link(7400000, 7000001, 1, 8100000);
    s_RecordChange change {};
    change.registration.ID = 7000001;
    change.local = 0;
    zq::win::sendMsg(view, zq::win::WM_RECORD_CHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    EXPECT_GE(grid->Data().FindRowByRegID(7000001), 0);
    host->NotifyRecordChanged(7000001);
    EXPECT_TRUE(WaitFor([&] { return grid->Data().FindRowByRegID(7000001) < 0; }));
    EXPECT_EQ(grid->Data().RowCount(), 250);
    // A listed record that still passes keeps its row.
    host->NotifyRecordChanged(7000002);
    zq::test::HandlePending();
    EXPECT_GE(grid->Data().FindRowByRegID(7000002), 0);

    // "Name" opens the record (through the host's OpenRecord) and is not changed.
    static std::int64_t opened = 0;
    s_DynServices* services = host->Services();
    const auto openRecord = services->OpenRecord;
    services->OpenRecord = [](std::int64_t rID) -> QWidget* {
        opened = rID;
        return nullptr;
    };
    const int row = grid->Data().FindRowByRegID(7000003);
    ASSERT_GE(row, 0);
    zq::grid::s_GridCellChange open {};
    open.row = row;
    open.column = 5;
    EXPECT_EQ(zq::win::sendMsg(view, zq::win::WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&open), 0), 0);
    services->OpenRecord = openRecord;
    EXPECT_EQ(opened, 7000003);

    // A drag from the first column carries the selected rows' RIDs; from another column nothing.
    grid->SetCurRow(grid->Data().FindRowByRegID(7000004));
    QByteArray block;
    zq::grid::SetDragRunner([&](QMimeData* data, int) {
        block = data->data(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid()));
        return zq::grid::DROPEFFECT_COPY;
    });
    EXPECT_EQ(zq::win::sendMsg(view, zq::win::WM_GRID_BEGINDRAG, reinterpret_cast<zq::win::WPARAM>(grid), 1), 0);
    EXPECT_TRUE(block.isEmpty());
    EXPECT_EQ(zq::win::sendMsg(view, zq::win::WM_GRID_BEGINDRAG, reinterpret_cast<zq::win::WPARAM>(grid), 0), 1);
    zq::grid::SetDragRunner({});
    EXPECT_EQ(zq::grid::ParseRidBlock(block), (std::vector<QString> {host->Facade().rID2RID(7000004, true)}));

    // "&Hide selection" takes the row and its entry away: Refresh does not bring it back.
    grid->SetCurRow(grid->Data().FindRowByRegID(7000005));
    Click(window, 33074);
    EXPECT_LT(grid->Data().FindRowByRegID(7000005), 0);
    zq::win::sendMsg(view, zq::win::WM_COMMAND_ID, zq::frames::CmdRefresh, 0);
    EXPECT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == 249; })) << grid->Data().RowCount();
    zq::test::HandlePending();
    EXPECT_LT(grid->Data().FindRowByRegID(7000005), 0);
    EXPECT_EQ(grid->Data().RowCount(), 249);
    ASSERT_TRUE(zq::test::ClickEmptyLine(*grid));
    EXPECT_TRUE(zq::test::WaitForCommandShown(*view, 33074, *hide, false)) << "the empty last line clicked";
}

TEST_F(UnsortedRecords, FilterDialogScreenshot)
{
    WriteFilters({QStringLiteral("1=Open accounts=;1;104;103:35;"), QStringLiteral("DEFAULT=1")});
    ASSERT_NO_FATAL_FAILURE(Open());
    QString shot;
    {
        DialogDriver driver([&](QDialog& d) {
            auto* types = Item<QTreeWidget>(&d, IdTypes);
            int checked = 0;
            for (int i = 0; i < types->topLevelItemCount(); ++i)
                checked += types->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
            EXPECT_EQ(checked, 1);
            shot = zq::test::Screenshot(&d, QStringLiteral("codelists-unsorted-filter-dialog"));
            d.reject();
        });
        Click(window, IdEdit);
    }
    EXPECT_FALSE(shot.isEmpty());
}
