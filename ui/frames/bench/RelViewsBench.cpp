// The directory trees over 2,000 records on the module test host: a group
// of 2,000 members expanded in the manager tree (one statement that reads
// each child with HASCHILD) and the refresh of the 2,000 shown nodes, each
// against a plain read of the same rows in the same run; the same for a
// group of ten times as many members, with what ten times the nodes cost
// against the smaller group (a refresh that lays the tree out once grows
// with the nodes, not with their square); the host's directory tree
// refreshing the same 2,000 items, and RefreshAll over 500 expanded items in
// two levels (20 groups of 24 members) against the same 500 rows read in one
// statement. The host's tree reads its records through the facade's caches
// and table objects, as the program has it. An expansion or a refresh is
// timed until the tree is laid out and painted (the events it leaves
// handled). Prints the median times, the ratios and the statements each
// operation ran; exits non-zero when a tree does not show what it read.
#include "../tests/RelViewsFixture.h"

#include "catalogue/RowReader.h"
#include "core/CIniFile.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "platform/fbcreate/FbSession.h"
#include "tests/support/BenchSmoke.h"
#include "tests/support/ModuleTestHost.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CDirFrame.h"
#include "ui/frames/DirNodeReader.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace zq::relviews;

namespace {

constexpr std::int64_t Group = 60001, Other = 60002, FirstMember = 61000;
const int Children = zq::test::BenchSize(2000, 200);
// The group of ten times as many members.
constexpr std::int64_t BigGroup = 60003, FirstBigMember = 200000;
const int BigChildren = 10 * Children;
// A second tree of 500 items: 20 groups below one, 24 members below each.
constexpr std::int64_t Folders = 70001, FirstFolder = 70100, FirstLeaf = 71000;
constexpr int FolderCount = 20, LeavesPerFolder = 24;
const int Runs = zq::test::BenchRuns(7);
constexpr int DirViewID = 49902;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median milliseconds of `work` over the runs; `before` runs untimed ahead of each.
double Time(const std::function<void()>& work, const std::function<void()>& before = {})
{
    std::vector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        if (before)
            before();
        QElapsedTimer clock;
        clock.start();
        work();
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return Median(ms);
}

// Child rows without HASCHILD, names and REGISTRATION rows, rowsets of 1000:
// the links of index 10405 whose parent matches `parents` (with its values).
int PlainRead(CDynDatabase& db, const QString& parents, zq::db::QueryParams params)
{
    params.push_back(zq::db::QueryParam::Int64(MemberIndex));
    CRecordsetU rs(&db.m_database);
    rs.SetQueryParams(std::move(params));
    rs.SetRowsetSize(1000);
    rs.Open(CRecordset::forwardOnly,
            QStringLiteral("SELECT t.NAME, %1 FROM ACCOUNT t, REGISTRATION r, OBJECT_RELATION2 rel WHERE t.REG_ID = r.ID "
                           "AND r.ID = rel.LINK_REG_ID AND (%2) AND rel.REL_INDEX = ?")
                .arg(zq::frames::PrefixColumnList(db.m_tabRegistration.GetColumns(), QStringLiteral("r.")), parents),
            CRecordset::readOnly | CRecordset::useMultiRowFetch);
    int rows = 0;
    while (!rs.IsEOF()) {
        int column = 0;
        const QString name = zq::catalogue::ReadText(rs, column);
        s_Registration row;
        db.m_tabRegistration.DB2Row(row, rs, column);
        rows += name.isEmpty() ? 0 : 1;
        rs.MoveNext();
    }
    return rows;
}

// The group's children.
int PlainRead(CDynDatabase& db, std::int64_t group = Group)
{
    return PlainRead(db, QStringLiteral("rel.REG_ID = ?"), {zq::db::QueryParam::Int64(group)});
}

// The 500 rows of the second tree: the 20 groups and their members.
int PlainRead500(CDynDatabase& db)
{
    return PlainRead(db, QStringLiteral("rel.REG_ID = ? OR rel.REG_ID BETWEEN ? AND ?"),
                     {zq::db::QueryParam::Int64(Folders), zq::db::QueryParam::Int64(FirstFolder),
                      zq::db::QueryParam::Int64(FirstFolder + FolderCount - 1)});
}

int Statements(zq::test::ModuleTestHost& host, const std::function<void()>& work)
{
    host.ClearLog();
    host.Database().logStatements = true;
    work();
    host.Database().logStatements = false;
    return host.CountLogged(QStringLiteral("SQL: "));
}

void Report(const char* what, double ms, double plain, int statements)
{
    std::printf("%-46s %9.1f ms  %5.2fx the plain read  %5d statements\n", what, ms, ms / plain, statements);
}

// The work and then the events it left (the layout, the painting).
std::function<void()> AndEvents(std::function<void()> work)
{
    return [work = std::move(work)] {
        work();
        QCoreApplication::processEvents();
    };
}

double Ms(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// A group of the manager tree and its figures: the plain read of its
// children, the group expanded alone, its shown nodes refreshed.
struct TreeGroup {
    QTreeWidgetItem* item = nullptr;
    std::int64_t id = 0;
    int children = 0;
    std::vector<double> plain, expand, refresh;
    int nodes = 0;
    bool shown = true;
};

TreeGroup MakeGroup(QTreeWidgetItem* item, std::int64_t id, int children)
{
    TreeGroup group;
    group.item = item;
    group.id = id;
    group.children = children;
    return group;
}

// The groups measured in turns, each run one after the other (so that a
// busy moment of the machine falls on all alike), each collapsed again
// before the next.
void MeasureInTurns(CDynDatabase& db, TestAccountTree* tree, const std::vector<TreeGroup*>& groups)
{
    for (int run = 0; run < Runs; ++run) {
        for (TreeGroup* g : groups) {
            g->plain.push_back(Ms([&] { PlainRead(db, g->id); }));
            g->expand.push_back(Ms(AndEvents([&] { g->item->setExpanded(true); })));
            g->refresh.push_back(Ms(AndEvents([&] { tree->Refresh(); })));
            g->nodes = tree->NodeCount();
            // The tree must show what it read, or nothing was measured.
            g->shown = g->shown && g->item->childCount() == g->children;
            g->item->setExpanded(false);
            QCoreApplication::processEvents();
        }
    }
}

void ReportGroup(zq::test::ModuleTestHost& host, TestAccountTree* tree, TreeGroup& g)
{
    const double plain = Median(g.plain);
    std::printf("\nThe group of %d members\n", g.children);
    std::printf("%-46s %9.1f ms  (%d rows)\n", "plain read of the child rows", plain, g.children);
    const int expandStatements = Statements(host, [&] { g.item->setExpanded(true); });
    Report(QStringLiteral("expanding the node (read, %1 items, sort)").arg(g.children).toUtf8().constData(),
           Median(g.expand), plain, expandStatements);
    const int refreshStatements = Statements(host, [&] { tree->Refresh(); });
    g.item->setExpanded(false);
    QCoreApplication::processEvents();
    Report(QStringLiteral("refreshing the %1 shown nodes").arg(g.nodes).toUtf8().constData(), Median(g.refresh), plain,
           refreshStatements);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zq::test::ModuleHostOptions options;
    options.seed = [](zq::fb::FbSession& s) {
        AddAccount(s, Group, "Big group", KindGroup);
        AddAccount(s, Other, "Other group", KindGroup);
        AddPersons(s, FirstMember, Children);
        AddLinks(s, 800000, Group, FirstMember, Children);
        AddAccount(s, BigGroup, "Bigger group", KindGroup);
        AddPersons(s, FirstBigMember, BigChildren);
        AddLinks(s, 900000, BigGroup, FirstBigMember, BigChildren);
        AddAccount(s, Folders, "Folders", KindGroup);
        for (int f = 0; f < FolderCount; ++f) {
            AddAccount(s, FirstFolder + f, "Folder " + std::to_string(f), KindGroup);
            AddLinks(s, 810000 + f, Folders, FirstFolder + f, 1);
            AddPersons(s, FirstLeaf + f * LeavesPerFolder, LeavesPerFolder);
            AddLinks(s, 820000 + f * LeavesPerFolder, FirstFolder + f, FirstLeaf + f * LeavesPerFolder, LeavesPerFolder);
        }
    };
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::fprintf(stderr, "host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    RegisterViews(host.Services());
    CDynDatabase& db = host.Facade();
    CIniFile(host.GuiIni()).WriteString(QStringLiteral("ROOTELEMENTS"),
                                        RidOf(Group) + ";" + RidOf(Other) + ";" + RidOf(BigGroup),
                                        QStringLiteral("VIEW-%1").arg(TreeViewID));

    std::printf("Directory trees over %d and %d linked records (median of %d runs)\n", Children, BigChildren, Runs);
    const double plain = Time([&] { PlainRead(db); });

    // The manager tree.
    QWidget* window = host.OpenView(TreeViewID);
    auto* frame = window ? window->findChild<TestAccountFrame*>() : nullptr;
    if (!frame) {
        std::fprintf(stderr, "the tree view did not open\n");
        return 1;
    }
    TestAccountTree* tree = frame->Tree();
    QTreeWidgetItem* group = nullptr;
    QTreeWidgetItem* bigGroup = nullptr;
    for (int i = 0; i < tree->TreeCtrl()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->TreeCtrl()->topLevelItem(i);
        const std::int64_t key = tree->TreeCtrl()->GetItemKey(item);
        group = key == Group ? item : group;
        bigGroup = key == BigGroup ? item : bigGroup;
    }
    if (!group || !bigGroup) {
        std::fprintf(stderr, "the tree does not show its groups\n");
        return 1;
    }
    zq::frames::DirNodeQuery query;
    query.relIndex = MemberIndex;
    query.table = QStringLiteral("ACCOUNT");
    query.columns = QStringLiteral("t.NAME");
    const double childRead = Time([&] {
        zq::frames::ReadDirChildren(db.m_database, query, {Group}, [&](std::int64_t, std::int64_t, CRecordsetU& rs, int column) {
            zq::catalogue::ReadText(rs, column);
            s_Registration row;
            zq::frames::ReadRegistrationColumns(rs, column, row);
            zq::frames::ReadHasChildColumn(rs, column);
        }, QStringLiteral("bench"));
    });
    Report("child query with HASCHILD per row (read only)", childRead, plain, 1);
    TreeGroup small = MakeGroup(group, Group, Children);
    TreeGroup big = MakeGroup(bigGroup, BigGroup, BigChildren);
    MeasureInTurns(db, tree, {&small, &big});
    ReportGroup(host, tree, small);
    ReportGroup(host, tree, big);
    std::printf("\nTen times the nodes: plain read %.2fx, expanding %.2fx, refreshing %.2fx the time (medians, in turns)\n\n",
                Median(big.plain) / Median(small.plain), Median(big.expand) / Median(small.expand),
                Median(big.refresh) / Median(small.refresh));
    bool shown = small.shown && big.shown;
    window->close();

    // The host's directory tree beside a member list, refreshing as many
    // items; record facts through the facade's caches and table objects, as
    // the program gives them.
    FacadeFrameData data(host);
    CDirFrame* dir = OpenHostDirectory(host, DirViewID, Group);
    if (!dir) {
        std::fprintf(stderr, "the directory view did not open\n");
        return 1;
    }
    const ZqIDList tables {AccountTable};
    host.Services()->InitDirView(AccountTable, &tables, static_cast<int>(MemberIndex), 0, 0, dir->RightPane());
    CTabDir3View* dirTree = dir->Tree();
    QTreeWidgetItem* root = dirTree->TreeCtrl()->topLevelItem(0);
    const double dirExpand = Time(AndEvents([&] { root->setExpanded(true); }), AndEvents([&] { root->setExpanded(false); }));
    const int dirExpandStatements = Statements(host, [&] {
        root->setExpanded(false);
        root->setExpanded(true);
    });
    Report("host tree: expanding the node", dirExpand, plain, dirExpandStatements);
    const double dirRefresh = Time(AndEvents([&] { dirTree->RefreshAll(); }));
    const int dirStatements = Statements(host, [&] { dirTree->RefreshAll(); });
    Report(QStringLiteral("host tree: refreshing the %1 shown items").arg(root->childCount() + 1).toUtf8().constData(),
           dirRefresh, plain, dirStatements);
    shown = shown && root->childCount() == Children;
    dir->window()->close();

    // RefreshAll over 500 expanded items in two levels (20 groups of 24),
    // the program's path again, against the same 500 rows read alike.
    CDirFrame* dir500 = OpenHostDirectory(host, DirViewID + 1, Folders);
    if (!dir500) {
        std::fprintf(stderr, "the second directory view did not open\n");
        return 1;
    }
    host.Services()->InitDirView(AccountTable, &tables, static_cast<int>(MemberIndex), 0, 0, dir500->RightPane());
    CTabDir3View* tree500 = dir500->Tree();
    QTreeWidgetItem* top = tree500->TreeCtrl()->topLevelItem(0);
    top->setExpanded(true);
    for (int i = 0; i < top->childCount(); ++i)
        top->child(i)->setExpanded(true);
    const double plain500 = Time([&] { PlainRead500(db); });
    std::printf("%-46s %9.1f ms  (%d rows)\n", "plain read of the 500 rows", plain500, PlainRead500(db));
    const double refresh500 = Time(AndEvents([&] { tree500->RefreshAll(); }));
    const int refresh500Statements = Statements(host, [&] { tree500->RefreshAll(); });
    int items = 0;
    for (QTreeWidgetItemIterator it(tree500->TreeCtrl()); *it; ++it)
        ++items;
    Report("host tree: RefreshAll, 500 expanded items", refresh500, plain500, refresh500Statements);
    std::printf("%-46s %d items\n", "", items);
    dir500->window()->close();
    shown = shown && items == 1 + FolderCount * (1 + LeavesPerFolder);
    return shown ? 0 : 1;
}
