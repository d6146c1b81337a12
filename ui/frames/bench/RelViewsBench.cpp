// The directory trees over 2,000 records on the module test host: a group
// of 2,000 members expanded in the manager tree (one statement that reads
// each child with HASCHILD) and the refresh of the 2,000 shown nodes, each
// against a plain read of the same rows in the same run; the host's
// directory tree refreshing the same 2,000 items. Prints the median times,
// the ratios and the statements each operation ran.
#include "../tests/RelViewsFixture.h"

#include "catalogue/RowReader.h"
#include "core/CIniFile.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "platform/fbcreate/FbSession.h"
#include "tests/support/ModuleTestHost.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CDirFrame.h"
#include "ui/frames/DirNodeReader.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace zq::relviews;

namespace {

constexpr std::int64_t Group = 60001, Other = 60002, FirstMember = 61000;
constexpr int Children = 2000;
constexpr int Runs = 7;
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

// The same child rows without HASCHILD: names and REGISTRATION rows, rowsets of 1000.
int PlainRead(CDynDatabase& db)
{
    CRecordsetU rs(&db.m_database);
    rs.SetQueryParams({zq::db::QueryParam::Int64(Group), zq::db::QueryParam::Int64(MemberIndex)});
    rs.SetRowsetSize(1000);
    rs.Open(CRecordset::forwardOnly,
            QStringLiteral("SELECT t.NAME, %1 FROM ACCOUNT t, REGISTRATION r, OBJECT_RELATION2 rel WHERE t.REG_ID = r.ID "
                           "AND r.ID = rel.LINK_REG_ID AND rel.REG_ID = ? AND rel.REL_INDEX = ?")
                .arg(zq::frames::PrefixColumnList(db.m_tabRegistration.GetColumns(), QStringLiteral("r."))),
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
    };
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::fprintf(stderr, "host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    RegisterViews(host.Services());
    CDynDatabase& db = host.Facade();
    CIniFile(host.GuiIni()).WriteString(QStringLiteral("ROOTELEMENTS"), RidOf(Group) + ";" + RidOf(Other),
                                        QStringLiteral("VIEW-%1").arg(TreeViewID));

    std::printf("Directory trees over %d linked records (median of %d runs)\n", Children, Runs);
    const double plain = Time([&] { PlainRead(db); });
    std::printf("%-46s %9.1f ms  (%d rows)\n", "plain read of the child rows", plain, PlainRead(db));

    // The manager tree.
    QWidget* window = host.OpenView(TreeViewID);
    auto* frame = window ? window->findChild<TestAccountFrame*>() : nullptr;
    if (!frame) {
        std::fprintf(stderr, "the tree view did not open\n");
        return 1;
    }
    TestAccountTree* tree = frame->Tree();
    QTreeWidgetItem* group = tree->TreeCtrl()->topLevelItem(0);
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
    const double expand = Time([&] { group->setExpanded(true); }, [&] { group->setExpanded(false); });
    const int expandStatements = Statements(host, [&] {
        group->setExpanded(false);
        group->setExpanded(true);
    });
    Report("expanding the node (read, 2,000 items, sort)", expand, plain, expandStatements);
    const double refresh = Time([&] { tree->Refresh(); });
    const int refreshStatements = Statements(host, [&] { tree->Refresh(); });
    Report("refreshing the 2,002 shown nodes", refresh, plain, refreshStatements);
    std::printf("%-46s %d nodes, %d items\n", "", tree->NodeCount(), group->childCount() + 2);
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
    const double dirExpand = Time([&] { root->setExpanded(true); }, [&] { root->setExpanded(false); });
    const int dirExpandStatements = Statements(host, [&] {
        root->setExpanded(false);
        root->setExpanded(true);
    });
    Report("host tree: expanding the node", dirExpand, plain, dirExpandStatements);
    const double dirRefresh = Time([&] { dirTree->RefreshAll(); });
    const int dirStatements = Statements(host, [&] { dirTree->RefreshAll(); });
    Report("host tree: refreshing the 2,001 shown items", dirRefresh, plain, dirStatements);
    dir->window()->close();
    return 0;
}
