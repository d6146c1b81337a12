// The file manager (view 38006) in the real host, offscreen, on a scratch
// database: the folder tree beside the document list, listing a folder, the
// name search below a node or over all documents, the row limit, hiding,
// the commands and their enabling, deleting through the host's dialog, the
// change notice, the drag, opening and exporting.
#include "FilesFixture.h"

#include "tests/support/DirManagerWindow.h"
#include "tests/support/GridCells.h"
#include "tests/support/WaitFor.h"
#include "tests/support/RecordWindows.h"

#include "modules/files/DocumentOpen.h"
#include "modules/files/FileListRows.h"

#include "catalogue/CDAOTabObjectRelation2.h"
#include "core/CIniFile.h"
#include "host/views/CRecordNotifier.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CDir4Frame.h"
#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/CRelFormView.h"
#include "ui/frames/CTabDir4View.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

using namespace zq::filestest;

constexpr int Frame = 38006;
constexpr unsigned CmdStoreFiles = 38003, CmdNewFolder = 38004, CmdViewFile = 38005, CmdExport = 38531,
                   CmdAddExisting = 33062;

class FileManager : public FilesConnected, protected zq::test::DirManagerWindow
{
protected:

    // A document (kind 1, with `content` when given) or folder (kind 2); its rID.
    std::int64_t Record(const QString& name, int kind, const QByteArray& content = {})
    {
        s_File3 row;
        row.NAME = name;
        const QString path = content.isNull() ? QString() : Write(QStringLiteral("src-") + name, content);
        EXPECT_EQ(files->Add(Db(), row, host.Services()->GetActualLanguage(), kind, path, tempDir, &log), 0) << name.toStdString();
        ids[name] = row.REG_ID;
        fileIds[name] = row.ID;
        return row.REG_ID;
    }
    void Link(std::int64_t from, std::int64_t to, std::int64_t relIndex = 10105)
    {
        s_ObjectRelation2 link;
        link.REG_ID = from;
        link.LINK_REG_ID = to;
        link.REL_INDEX = relIndex;
        EXPECT_EQ(host.Facade().m_tabObjectRelation2.Add(Db(), &link), 0);
    }
    int LinkCount(std::int64_t from, std::int64_t to)
    {
        return Count("OBJECT_RELATION2", "REL_INDEX = 10105 AND REG_ID = " + std::to_string(from)
                                             + " AND LINK_REG_ID = " + std::to_string(to));
    }

    // Folders "Projects" (plan.txt, notes_1.txt, notesA1.txt, it's.txt and
    // the folder "Sub" with deep.txt) and "Archive" (old.pdf); "loose.doc"
    // lies in no folder. The tree's roots are Projects and Archive.
    void Seed()
    {
        const std::int64_t projects = Record(QStringLiteral("Projects"), 2);
        const std::int64_t archive = Record(QStringLiteral("Archive"), 2);
        const std::int64_t sub = Record(QStringLiteral("Sub"), 2);
        Link(projects, Record(QStringLiteral("plan.txt"), 1, QByteArray("the plan, the plan, the plan")));
        Link(projects, Record(QStringLiteral("notes_1.txt"), 1));
        Link(projects, Record(QStringLiteral("notesA1.txt"), 1));
        Link(projects, Record(QStringLiteral("it's.txt"), 1));
        Link(projects, sub);
        Link(sub, Record(QStringLiteral("deep.txt"), 1));
        Link(archive, Record(QStringLiteral("old.pdf"), 1));
        Record(QStringLiteral("loose.doc"), 1);
        UpdateCacheNow(host.Facade());
        if (!chosenRoots)
            return;
        CIniFile ini(host.GuiIni());
        ini.WriteString(QStringLiteral("ROOTELEMENTS"),
                        host.Facade().rID2RID(projects, false) + ";" + host.Facade().rID2RID(archive, false) + ";",
                        QStringLiteral("VIEW-%1").arg(Frame));
    }

    // The row limit a new installation has, unless a case sets one as the
    // user does in Preferences.
    void Open(std::optional<int> rowLimit = std::nullopt)
    {
        if (rowLimit)
            zq::test::SetRowLimit(host, *rowLimit);
        ASSERT_NO_FATAL_FAILURE(Seed());
        ASSERT_NO_FATAL_FAILURE(OpenManager(host, Frame, 10001));
    }
    void Search(const QString& typed, bool all)
    {
        text->setText(typed);
        ignoreTree->setChecked(all);
        find->click();
    }
    QString Cell(int row, int column)
    {
        const int p = grid->Column(column).position;
        return p < 0 ? QString() : grid->GetCellText(row + 1, p + 1);
    }
    std::set<std::string> Listed()
    {
        std::set<std::string> names;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            if (grid->Data().GetRow(r).rID != 0)
                names.insert(Cell(r, 4).toStdString());
        return names;
    }
    int RowOf(const QString& name) { return grid->Data().FindRowByRegID(ids[name]); }
    // Selects the rows (their check marks) and makes the first current.
    void SelectRows(const std::vector<QString>& names)
    {
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            grid->SetCheck(r, 0, 0);
        for (const QString& name : names)
            grid->SetCheck(RowOf(name), 0, 1);
        if (!names.empty())
            grid->SetCurRow(RowOf(names.front()));
    }
    bool Enabled(unsigned command)
    {
        zq::win::CmdState state;
        EXPECT_TRUE(list->onCommandState(command, state)) << command;
        return state.enabled;
    }

    zq::test::RecordDialogAnswers dialogs;  // Delete removes from the folder
    std::map<QString, std::int64_t> ids, fileIds;
    bool chosenRoots = true;  // the layout file names Projects and Archive as roots
};

TEST_F(FileManager, TheTreeShowsTheRootsAndTheListFollowsTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    CTreeEdit* t = tree->TreeCtrl();
    ASSERT_EQ(t->topLevelItemCount(), 2);
    QStringList roots {t->topLevelItem(0)->text(0), t->topLevelItem(1)->text(0)};
    roots.sort();
    EXPECT_EQ(roots, (QStringList {QStringLiteral("Archive"), QStringLiteral("Projects")}));
    // Children come on expand: the folder Sub below Projects, documents too.
    Expand(ids[QStringLiteral("Projects")]);
    ASSERT_NE(tree->Node(ids[QStringLiteral("Sub")]), nullptr);
    Expand(ids[QStringLiteral("Sub")]);

    struct Case {
        const char* node;
        std::set<std::string> content;
    };
    const Case cases[] = {
        {"Projects", {"plan.txt", "notes_1.txt", "notesA1.txt", "it's.txt", "Sub"}},
        {"Sub", {"deep.txt"}},
        {"Archive", {"old.pdf"}},
        {"deep.txt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Select(ids[QString::fromUtf8(c.node)]);
        EXPECT_EQ(Listed(), c.content);
    }
    Select(ids[QStringLiteral("Projects")]);
    const int sub = RowOf(QStringLiteral("Sub"));
    const int plan = RowOf(QStringLiteral("plan.txt"));
    EXPECT_EQ(Cell(sub, 5), QStringLiteral("Directory"));
    EXPECT_EQ(Cell(plan, 6), QStringLiteral("28"));
    EXPECT_EQ(grid->Data().GetRow(plan).key, fileIds[QStringLiteral("plan.txt")]);

    // The view query: the folder, 10105, JFILE3 and the selection.
    SelectRows({QStringLiteral("plan.txt")});
    s_DynViewState state {};
    ZqIDList selected;
    EXPECT_EQ(zq::win::sendMsg(list, zq::win::WM_VIEW_QUERY, reinterpret_cast<zq::win::WPARAM>(&state),
                               reinterpret_cast<zq::win::LPARAM>(&selected)),
              1);
    EXPECT_EQ(state.parentRID, ids[QStringLiteral("Projects")]);
    EXPECT_EQ(state.relIndex, 10105);
    EXPECT_EQ(state.table, 101);
    EXPECT_EQ(state.selCount, 1);

    // A drag carries the rows' RIDs, table 101 and index 10105.
    QByteArray rids, info;
    zq::grid::SetDragRunner([&](QMimeData* data, int) {
        rids = data->data(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid()));
        info = data->data(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRidInfo()));
        return zq::grid::DROPEFFECT_COPY;
    });
    SelectRows({QStringLiteral("plan.txt"), QStringLiteral("old.pdf") /* not listed */, QStringLiteral("Sub")});
    EXPECT_EQ(zq::win::sendMsg(list, zq::win::WM_GRID_BEGINDRAG, reinterpret_cast<zq::win::WPARAM>(grid), 0), 1);
    zq::grid::SetDragRunner({});
    const std::vector<QString> dragged = zq::grid::ParseRidBlock(rids);
    EXPECT_EQ(std::set<QString>(dragged.begin(), dragged.end()),
              (std::set<QString> {host.Facade().rID2RID(ids[QStringLiteral("plan.txt")], true),
                                  host.Facade().rID2RID(ids[QStringLiteral("Sub")], true)}));
    zq::grid::s_DDRidInfo parsed {};
    ASSERT_TRUE(zq::grid::ParseRidInfo(info, parsed));
    EXPECT_EQ(parsed.table, 101);
    EXPECT_EQ(parsed.relation, 10105);

    SelectRows({});
    if (auto* frame = window->findChild<CDir4Frame*>())
        frame->Splitter()->setSizes({220, 680});
    EXPECT_FALSE(zq::test::Screenshot(window, QStringLiteral("files-manager")).isEmpty());
}

// A profile whose user chose no roots: the folders in no folder are the
// roots, and they follow the folders' changes.
TEST_F(FileManager, WithoutChosenRootsTheTreeShowsTheTopLevelFolders)
{
    chosenRoots = false;
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto roots = [&] {
        std::set<std::string> names;
        for (int i = 0; i < tree->TreeCtrl()->topLevelItemCount(); ++i)
            names.insert(tree->TreeCtrl()->topLevelItem(i)->text(0).toStdString());
        return names;
    };
    EXPECT_EQ(roots(), (std::set<std::string> {"Archive", "Projects"})) << "not Sub, not loose.doc";
    Select(ids[QStringLiteral("Archive")]);
    EXPECT_EQ(Listed(), (std::set<std::string> {"old.pdf"}));

    // A new folder in no folder joins them; Archive filed into Projects leaves them.
    const std::int64_t inbox = Record(QStringLiteral("Inbox"), 2);
    UpdateCacheNow(host.Facade());
    host.Services()->NotifyRecordChanged(inbox, nullptr);
    EXPECT_TRUE(zq::test::WaitFor([&] { return roots() == std::set<std::string> {"Archive", "Inbox", "Projects"}; }));
    Link(ids[QStringLiteral("Projects")], ids[QStringLiteral("Archive")]);
    UpdateCacheNow(host.Facade());
    host.Services()->NotifyRecordChanged(ids[QStringLiteral("Archive")], nullptr);
    EXPECT_TRUE(zq::test::WaitFor([&] { return roots() == std::set<std::string> {"Inbox", "Projects"}; }));

    // A new folder goes into the folder selected; with none selected (the
    // top level) into no folder.
    host.Execute("INSERT INTO OBJECT_RELATION_ALLOW (ID, OID, OTYPE, REL_INDEX, LINK_OID, LINK_OTYPE) "
                 "VALUES ((SELECT MAX(ID) + 1 FROM OBJECT_RELATION_ALLOW), 101, 2, 10105, 101, 2)");
    UpdateCacheNow(host.Facade());
    Select(inbox);
    EXPECT_TRUE(list->onCommand(CmdNewFolder));
    const std::int64_t filed = std::stoll(Value("SELECT MAX(REG_ID) FROM JFILE3"));
    EXPECT_EQ(LinkCount(inbox, filed), 1);
    EXPECT_TRUE(tree->onCommand(zq::frames::CmdDirReset));
    EXPECT_EQ(tree->GetSelectedRecord(), 0);
    EXPECT_TRUE(list->onCommand(CmdNewFolder));
    const std::int64_t loose = std::stoll(Value("SELECT MAX(REG_ID) FROM JFILE3"));
    EXPECT_EQ(Count("OBJECT_RELATION2", "REL_INDEX = 10105 AND LINK_REG_ID = " + std::to_string(loose)), 0);
    QString chosen;
    const bool stored =
        CIniFile(host.GuiIni()).GetString(QStringLiteral("ROOTELEMENTS"), chosen, QStringLiteral("VIEW-%1").arg(Frame));
    EXPECT_TRUE(!stored || chosen.isEmpty()) << "the top level is shown, not chosen: " << chosen.toStdString();
}

TEST_F(FileManager, SearchesBelowTheNodeOrOverAllDocuments)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // No node selected nor bold: Find searches over all documents.
    Select(0);
    host.Answers().Clear();
    Search(QStringLiteral("loose"), false);
    EXPECT_EQ(host.Answers().Count(), 0);
    EXPECT_EQ(Listed(), (std::set<std::string> {"loose.doc"}));

    struct Case {
        const char* what;
        const char* node;  // nullptr: over all documents
        QString typed;
        std::set<std::string> expected;  // empty: "No records found"
    };
    const Case cases[] = {
        {"below Projects, content of content too", "Projects", QStringLiteral("deep"), {"deep.txt"}},
        {"not below Projects", "Projects", QStringLiteral("old"), {}},
        {"over all documents", nullptr, QStringLiteral("o"),
         {"Projects", "notes_1.txt", "notesA1.txt", "old.pdf", "loose.doc"}},
        {"_ is a wildcard", nullptr, QStringLiteral("notes_1"), {"notes_1.txt", "notesA1.txt"}},
        {"% is a wildcard", nullptr, QStringLiteral("p%n"), {"plan.txt"}},
        {"a quote is a plain character", nullptr, QStringLiteral("it's"), {"it's.txt"}},
        {"a quote finds nothing else", nullptr, QStringLiteral("'; DELETE FROM JFILE3 --"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.node ? ids[QString::fromUtf8(c.node)] : 0);
        const std::set<std::string> before = Listed();
        host.Answers().Clear();
        Search(c.typed, c.node == nullptr);
        if (c.expected.empty()) {
            EXPECT_EQ(host.Answers().LastText(), QStringLiteral("No records found"));
            EXPECT_EQ(Listed(), before) << "the list stays";
            continue;
        }
        EXPECT_EQ(host.Answers().Count(), 0);
        EXPECT_EQ(Listed(), c.expected);
        if (c.node) {
            EXPECT_EQ(tree->GetSelectedRecord(), 0);
            EXPECT_EQ(tree->GetMarkedRecord(), ids[QString::fromUtf8(c.node)]);
        }
    }
    EXPECT_EQ(Count("JFILE3"), 10);
    // A text the column cannot take: the error is logged and shown, the list stays.
    Select(ids[QStringLiteral("Archive")]);
    host.Answers().Clear();
    Search(QString(300, QLatin1Char('x')), true);
    EXPECT_EQ(host.Answers().Count(), 1);
    EXPECT_TRUE(host.Logged(QStringLiteral("CTabFile3View::SearchFilterName: ")));
    EXPECT_EQ(Listed(), (std::set<std::string> {"old.pdf"}));
    // The bold node serves the next search.
    Select(ids[QStringLiteral("Projects")]);
    Search(QStringLiteral("plan"), false);
    Search(QStringLiteral("notes"), false);
    EXPECT_EQ(Listed(), (std::set<std::string> {"notes_1.txt", "notesA1.txt"}));
}

TEST_F(FileManager, ANewProfileListsEveryMatchUnasked)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    host.Answers().Clear();
    Search(QStringLiteral("o"), true);
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
    EXPECT_EQ(Listed(), (std::set<std::string> {"Projects", "notes_1.txt", "notesA1.txt", "old.pdf", "loose.doc"}));
}

TEST_F(FileManager, RowLimitHideAndRefresh)
{
    ASSERT_NO_FATAL_FAILURE(Open(3));
    host.Answers().Clear();
    Select(ids[QStringLiteral("Projects")]);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("More than 3 records found. Result is truncated"));
    // (A late change notice of one of the folder's records may append it:
    // the row count is checked on the search below, where notices add nothing.)
    EXPECT_GE(Listed().size(), 4u) << "gridmax + 1 rows";
    host.Answers().Clear();
    Search(QStringLiteral("."), true);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("More than 3 records found. Result is truncated"));
    EXPECT_EQ(Listed().size(), 4u);

    // Hide takes rows from the list only and marks the folder.
    const QVariant limit(100);
    host.Services()->SetOption(u"gridmax", &limit);
    Select(ids[QStringLiteral("Archive")]);
    Select(ids[QStringLiteral("Projects")]);
    const std::size_t shown = Listed().size();
    ASSERT_GE(shown, 4u);
    const std::string hidden = *Listed().begin();
    SelectRows({QString::fromStdString(hidden)});
    const int records = Count("JFILE3");
    EXPECT_TRUE(list->onCommand(zq::frames::CmdHideSelection));
    EXPECT_EQ(Listed().size(), shown - 1);
    EXPECT_EQ(Listed().count(hidden), 0u);
    EXPECT_EQ(Count("JFILE3"), records);
    EXPECT_EQ(tree->GetSelectedRecord(), 0);
    EXPECT_EQ(tree->GetMarkedRecord(), ids[QStringLiteral("Projects")]);

    // Refresh without a folder re-reads the listed rows.
    const std::string planId = std::to_string(ids[QStringLiteral("plan.txt")]);
    const bool planListed = Listed().count("plan.txt") != 0;
    host.Execute("UPDATE JFILE3 SET NAME = 'plan-v2.txt' WHERE REG_ID = " + planId);
    EXPECT_TRUE(list->onCommand(zq::frames::CmdRefresh));
    EXPECT_EQ(Listed().count("plan-v2.txt") != 0, planListed);
    EXPECT_EQ(Listed().size(), shown - 1);
}

// A tick stays on its document when a second search lists it again, as in
// the other manager lists: a row of the first page and a row read after it.
TEST_F(FileManager, TicksSurviveASecondSearch)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // More documents than the list's first page (100 rows).
    constexpr int Many = 150;
    for (int i = 0; i < Many; ++i)
        Record(QStringLiteral("Bulk %1.txt").arg(i, 3, 10, QLatin1Char('0')), 1);
    const auto ticked = [this](int row) {
        return grid->Data().GetRow(row).backColor == zq::files::FileRowChecked;
    };
    Search(QStringLiteral("Bulk"), true);
    ASSERT_TRUE(zq::test::WaitFor([&] { return !grid->property("readingRows").toBool(); }));
    ASSERT_EQ(grid->Data().RowCount(), Many);
    const std::int64_t first = grid->Data().GetRow(0).rID;
    const std::int64_t last = grid->Data().GetRow(Many - 1).rID;
    const std::int64_t plain = grid->Data().GetRow(1).rID;
    for (const std::int64_t rID : {first, last})
        zq::test::ClickCheck(*grid, grid->Data().FindRowByRegID(rID), zq::files::FileColCheck);
    ASSERT_TRUE(ticked(grid->Data().FindRowByRegID(first)));
    ASSERT_TRUE(ticked(grid->Data().FindRowByRegID(last)));

    Search(QStringLiteral("Bulk"), true);
    ASSERT_TRUE(zq::test::WaitFor([&] { return !grid->property("readingRows").toBool(); }));
    ASSERT_EQ(grid->Data().RowCount(), Many);
    for (const std::int64_t rID : {first, last}) {
        const int row = grid->Data().FindRowByRegID(rID);
        ASSERT_GE(row, 0);
        EXPECT_TRUE(ticked(row)) << "document " << rID;
    }
    EXPECT_FALSE(ticked(grid->Data().FindRowByRegID(plain))) << "a row not ticked stays so";
}

TEST_F(FileManager, CommandsAndTheirEnabling)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // No folder current: File and Directory store without links.
    Select(0);
    EXPECT_TRUE(Enabled(CmdStoreFiles));
    EXPECT_TRUE(Enabled(CmdNewFolder));
    EXPECT_FALSE(Enabled(CmdAddExisting));
    // A folder current: as OBJECT_RELATION_ALLOW says for the link they make.
    Select(ids[QStringLiteral("Projects")]);
    EXPECT_TRUE(Enabled(CmdStoreFiles));
    EXPECT_TRUE(Enabled(CmdNewFolder));
    EXPECT_TRUE(Enabled(CmdAddExisting));
    host.Execute("DELETE FROM OBJECT_RELATION_ALLOW WHERE OID = 101 AND OTYPE = 2 AND REL_INDEX = 10105 "
                 "AND LINK_OID = 101 AND LINK_OTYPE = 2");
    UpdateCacheNow(host.Facade());
    EXPECT_TRUE(Enabled(CmdStoreFiles));
    EXPECT_FALSE(Enabled(CmdNewFolder));

    // "&View file": one file row only.
    struct Case {
        const char* what;
        std::vector<QString> rows;
        bool enabled;
    };
    const Case cases[] = {
        {"one document", {QStringLiteral("plan.txt")}, true},
        {"a folder", {QStringLiteral("Sub")}, false},
        {"two documents", {QStringLiteral("plan.txt"), QStringLiteral("it's.txt")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectRows(c.rows);
        EXPECT_EQ(Enabled(CmdViewFile), c.enabled);
    }

    // View extracts the document and opens the copy read-only (offscreen no
    // program takes it: the message names the copy).
    SelectRows({QStringLiteral("plan.txt")});
    host.Answers().Clear();
    EXPECT_TRUE(list->onCommand(CmdViewFile));
    const QString copy = zq::files::ExtractedPath(tempDir, fileIds[QStringLiteral("plan.txt")], QStringLiteral("plan.txt"));
    EXPECT_EQ(Read(copy), QByteArray("the plan, the plan, the plan"));
    const QFile::Permissions writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    EXPECT_EQ(QFileInfo(copy).permissions() & writeBits, QFile::Permissions {});

    // A new folder in the current folder: linked, listed, selected and opened.
    UpdateCacheNow(host.Facade());
    host.Execute("INSERT INTO OBJECT_RELATION_ALLOW (ID, OID, OTYPE, REL_INDEX, LINK_OID, LINK_OTYPE) "
                 "VALUES ((SELECT MAX(ID) + 1 FROM OBJECT_RELATION_ALLOW), 101, 2, 10105, 101, 2)");
    UpdateCacheNow(host.Facade());
    const int folders = Count("REGISTRATION", "OID = 101 AND OTYPE = 2");
    EXPECT_TRUE(list->onCommand(CmdNewFolder));
    EXPECT_EQ(Count("REGISTRATION", "OID = 101 AND OTYPE = 2"), folders + 1);
    const std::int64_t made = std::stoll(Value("SELECT MAX(REG_ID) FROM JFILE3"));
    EXPECT_EQ(LinkCount(ids[QStringLiteral("Projects")], made), 1);
    EXPECT_EQ(grid->GetCurRow(), grid->Data().FindRowByRegID(made));

    // Add existing links the chosen record into the folder... refused for a
    // folder the user may not change.
    host.Execute("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + std::to_string(ids[QStringLiteral("Projects")]));
    UpdateCacheNow(host.Facade());
    host.Answers().Clear();
    EXPECT_TRUE(list->onCommand(CmdAddExisting));
    EXPECT_EQ(host.Answers().Count(), 1);
    EXPECT_EQ(LinkCount(ids[QStringLiteral("Projects")], ids[QStringLiteral("loose.doc")]), 0);
}

TEST_F(FileManager, DeleteRunsTheLinkRemoverAndNoticesRemoveRows)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::int64_t projects = ids[QStringLiteral("Projects")];
    Select(projects);
    // Remove from the folder: only the link goes.
    SelectRows({QStringLiteral("plan.txt")});
    EXPECT_TRUE(list->onCommand(zq::frames::CmdDelete));
    EXPECT_EQ(LinkCount(projects, ids[QStringLiteral("plan.txt")]), 0);
    EXPECT_EQ(Count("JFILE3", "REG_ID = " + std::to_string(ids[QStringLiteral("plan.txt")])), 1);
    EXPECT_EQ(Listed().count("plan.txt"), 0u);

    // A link removed by another client: the row leaves at the notice.
    host.Scratch().attach().execute("DELETE FROM OBJECT_RELATION2 WHERE REL_INDEX = 10105 AND REG_ID = "
                                    + std::to_string(projects) + " AND LINK_REG_ID = "
                                    + std::to_string(ids[QStringLiteral("it's.txt")]));
    ASSERT_EQ(Listed().count("it's.txt"), 1u);
    host.Services()->NotifyRecordChanged(ids[QStringLiteral("it's.txt")], nullptr);
    EXPECT_TRUE(zq::test::WaitFor([&] { return Listed().count("it's.txt") == 0; }));
    // A rename elsewhere is redrawn.
    host.Scratch().attach().execute("UPDATE JFILE3 SET NAME = 'renamed.txt' WHERE REG_ID = "
                                    + std::to_string(ids[QStringLiteral("notesA1.txt")]));
    host.Services()->NotifyRecordChanged(ids[QStringLiteral("notesA1.txt")], nullptr);
    EXPECT_TRUE(zq::test::WaitFor([&] { return Listed().count("renamed.txt") == 1; }));
}

TEST_F(FileManager, ExportWritesTheDocumentAndRefusesAGoneRow)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Select(ids[QStringLiteral("Projects")]);
    const QString target = Path(QStringLiteral("exported.txt"));
    auto answer = [&](const QString& path, std::function<void()> whileOpen = {}) {
        QTimer::singleShot(0, [path, whileOpen] {
            zq::test::WaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; });
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            if (whileOpen)
                whileOpen();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    SelectRows({QStringLiteral("plan.txt")});
    host.Answers().Clear();
    answer(target);
    EXPECT_TRUE(list->onCommand(CmdExport));
    EXPECT_EQ(Read(target), QByteArray("the plan, the plan, the plan"));
    EXPECT_EQ(host.Answers().Count(), 0) << "the current row alone marked: nothing to say";

    // Other rows marked: the user is told that the current row's document
    // alone is exported; Cancel exports nothing.
    const QString exportedText =
        QStringLiteral("Only the current row's document is exported: 'plan.txt'. The other marked documents are not exported.");
    SelectRows({QStringLiteral("plan.txt"), QStringLiteral("it's.txt")});
    host.Answers().Clear();
    host.Answers().SetAnswer(IDCANCEL);
    const QString cancelled = Path(QStringLiteral("cancelled.txt"));
    EXPECT_TRUE(list->onCommand(CmdExport));
    host.Answers().SetAnswer(IDOK);
    EXPECT_EQ(host.Answers().LastText(), exportedText);
    EXPECT_FALSE(QFileInfo::exists(cancelled));
    const QString marked = Path(QStringLiteral("marked.txt"));
    answer(marked);
    EXPECT_TRUE(list->onCommand(CmdExport));
    EXPECT_EQ(host.Answers().LastText(), exportedText);
    EXPECT_EQ(Read(marked), QByteArray("the plan, the plan, the plan"));

    // The row goes while the dialog is open: said so, nothing written.
    const QString second = Path(QStringLiteral("gone.txt"));
    host.Answers().Clear();
    answer(second, [&] {
        host.Scratch().attach().execute("DELETE FROM JFILE3 WHERE ID = " +
                                        std::to_string(fileIds[QStringLiteral("plan.txt")]));
    });
    EXPECT_TRUE(list->onCommand(CmdExport));
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("This record no longer exists !"));
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST_F(FileManager, DroppedLocalFilesAreStoredIntoTheFolder)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::int64_t archive = ids[QStringLiteral("Archive")];
    Select(archive);
    const QString dropped = Write(QStringLiteral("dropped.txt"), QByteArray("dropped content"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped), QUrl(QStringLiteral("https://example.org/x.txt")),
                  QUrl::fromLocalFile(work.path())});
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    host.Answers().Clear();
    QApplication::sendEvent(grid->viewport(), &drop);
    // What is not a local file is skipped and named.
    EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("https://example.org/x.txt")))
        << host.Answers().LastText().toStdString();
    EXPECT_EQ(Count("JFILE3", "NAME = 'dropped.txt'"), 1);
    EXPECT_EQ(Count("OBJECT_RELATION2", "REL_INDEX = 10105 AND REG_ID = " + std::to_string(archive)
                                            + " AND LINK_REG_ID = (SELECT REG_ID FROM JFILE3 WHERE NAME = 'dropped.txt')"),
              1);
    EXPECT_TRUE(zq::test::WaitFor([&] { return Listed().count("dropped.txt") == 1; }));

    // With no folder selected (the empty tree of a new database) the stored
    // document is listed at once as well.
    Select(0);
    const QString unfiled = Write(QStringLiteral("unfiled.txt"), QByteArray("unfiled content"));
    QMimeData single;
    single.setUrls({QUrl::fromLocalFile(unfiled)});
    QDragEnterEvent enterAgain(at, Qt::CopyAction, &single, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &enterAgain);
    QDropEvent again(QPointF(at), Qt::CopyAction, &single, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &again);
    EXPECT_EQ(Count("JFILE3", "NAME = 'unfiled.txt'"), 1) << host.Answers().LastText().toStdString();
    EXPECT_EQ(Listed().count("unfiled.txt"), 1u);
}

// The list of every document when the program's connection has ended (what
// a lost connection is to it): a notice of a listed document and the list's
// Refresh read nothing. The rows stay as they show; the list's reads of the
// notice show no box of their own, and Refresh says that the connection was
// ended, once, not a box per row.
TEST_F(FileManager, ReadsThatFailKeepTheListedRowsAndAreSaidOnce)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Search(QString(), true);
    ASSERT_TRUE(zq::test::WaitFor([&] { return Listed().count("plan.txt") == 1 && Listed().count("old.pdf") == 1; }));
    const std::set<std::string> before = Listed();
    host.EndConnection();

    host.Answers().Clear();
    zq::host::views::Notifier().Queue(ids[QStringLiteral("plan.txt")]);
    EXPECT_TRUE(zq::test::WaitFor([] { return zq::host::views::Notifier().PendingCount() == 0; }));
    zq::test::HandlePending();
    EXPECT_EQ(Listed(), before);
    for (const zq::RecordedMessage& m : host.Answers().Messages())
        EXPECT_FALSE(m.text.startsWith(QStringLiteral("CDynDatabase::"))) << m.text.toStdString();

    host.Answers().Clear();
    list->onCommand(zq::frames::CmdRefresh);
    zq::test::HandlePending();
    EXPECT_EQ(Listed(), before);
    ASSERT_EQ(host.Answers().Count(), 1) << host.Answers().LastText().toStdString();
    EXPECT_EQ(host.Answers().LastText().section(u'\n', 0, 0),
              zq::test::ConnectionEndedWords());
}

} // namespace
