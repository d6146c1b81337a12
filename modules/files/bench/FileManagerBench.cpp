// Costs of the file manager on 100,000 documents, 5,000 of them in one
// folder: listing the folder (all 5,000) and the name search over all
// documents to a grid of gridmax + 1 rows, each timed until the whole list
// is shown (every row listed, the grid scrolled to its last row and painted)
// against its reference: the same statement with the same bound values read
// with the same bindings (each row's document and registration columns read
// into their records by the table objects, as the list's reader does),
// nothing listed; list and reference taken in turns, medians. Then the
// empty name search over all 100,000 documents at gridmax 100,000 and 500
// (ManagerListFigures: first page, the whole list scrolled to its end against
// a plain read of the same rows, peak memory against the rows' texts).
// Prints the times and their ratios; asserts nothing.
#include "tests/support/BenchTiming.h"
#include "tests/support/ManagerSearchTiming.h"
#include "tests/support/ModuleTestHost.h"

#include "moduletables/CDAOTabFile3.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"
#include "platform/fbcreate/FbSession.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CTabDir4View.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <vector>

namespace {

using zq::test::ReadAlone;

const int Documents = zq::test::BenchSize(100000, 1000);
const int InFolder = zq::test::BenchSize(5000, 50);
const int Runs = zq::test::BenchRuns(10);
constexpr std::int64_t Folder = 1900000;

void Seed(zq::fb::FbSession& s)
{
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\", DEFAULT_LANGUAGE) VALUES "
              "(" + std::to_string(Folder) + ", '1" + std::to_string(Folder) + "', 'JFILE3', 1, 2, 101, 1, 0, 1021)");
    s.execute("INSERT INTO JFILE3 (ID, REG_ID, NAME, COMPRESSED, \"SIZE\", DBSIZE) VALUES (1900001, "
              + std::to_string(Folder) + ", 'The folder', 0, 0, 0)");
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; BEGIN WHILE (I < " + std::to_string(Documents)
              + ") DO BEGIN R = 2000000 + :I; "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\", DEFAULT_LANGUAGE) VALUES "
              "(:R, '1' || :R, 'JFILE3', 1, 1, 101, 1, 0, 1021); "
              "INSERT INTO JFILE3 (ID, REG_ID, NAME, COMPRESSED, \"SIZE\", DBSIZE, CRC) VALUES "
              "(3000000 + :I, :R, 'Document number ' || :I || '.txt', 0, :I, 0, '0'); "
              "IF (I < " + std::to_string(InFolder) + ") THEN "
              "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (4000000 + :I, "
              + std::to_string(Folder) + ", :R, 10105); I = I + 1; END END");
}

// False when the list did not show its rows.
bool Report(const char* what, const zq::test::InTurns& r, int rows)
{
    std::printf("%-48s list %8.2f ms  reference %8.2f ms  ratio %.2f  (%d rows)\n", what, r.list, r.reference,
                r.list / r.reference, r.rows);
    return r.rows == rows;
}

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqDocs")};
    options.seed = Seed;
    std::printf("Seeding %d documents ...\n", Documents);
    std::fflush(stdout);
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    zq::MessageAnswerer quiet;
    CDynDatabase& facade = host.Facade();
    CExtDatabase& db = facade.m_database;
    auto* files = host.Table<CDAOTabFile3>(101);
    CIniFile(host.GuiIni()).WriteString(QStringLiteral("ROOTELEMENTS"), QStringLiteral("1%1;").arg(Folder),
                                        QStringLiteral("VIEW-38006"));
    // A row limit above the folder's size: the search stops at gridmax + 1
    // rows, the folder lists all its documents.
    const int gridmax = InFolder + 10;
    QVariant limit(gridmax);
    host.Services()->SetOption(u"gridmax", &limit);
    QWidget* window = host.OpenView(38006);
    auto* text = window ? window->findChild<QLineEdit*>() : nullptr;
    auto* list = text ? qobject_cast<CItemFormView*>(text->parentWidget()) : nullptr;
    auto* find = list ? qobject_cast<QPushButton*>(zq::win::dlgItem(list, 11016)) : nullptr;
    auto* all = list ? qobject_cast<QCheckBox*>(zq::win::dlgItem(list, 11015)) : nullptr;
    auto* grid = list ? qobject_cast<CExtGrid*>(zq::win::dlgItem(list, 10001)) : nullptr;
    auto* tree = window ? window->findChild<CTabDir4View*>() : nullptr;
    if (!files || !find || !all || !grid || !tree) {
        std::printf("the file manager did not open\n");
        return 1;
    }
    const QString comma = QStringLiteral(",");
    const QString select = CExtDatabase::PrefixColumns(files->GetColumns(), QStringLiteral("n."), comma) + comma
        + CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."), comma);

    window->resize(1200, 800);
    const auto readFile = zq::test::RecordReader<s_File3>(*files, facade);

    // The folder's content, all of it.
    tree->SelectRecord(Folder);
    zq::test::HandlePending();  // the tree tells the list
    zq::test::WaitFor([&] { return !grid->property("readingRows").toBool(); }, 60000);
    const QString listSql =
        QStringLiteral("SELECT %1,%2 FROM JFILE3 n, REGISTRATION r, OBJECT_RELATION2 rel WHERE n.REG_ID = r.ID AND "
                       "rel.LINK_REG_ID = r.ID AND rel.REG_ID = ? AND rel.REL_INDEX = ?")
            .arg(select, CExtDatabase::PrefixColumns(facade.m_tabObjectRelation2.GetColumns(), QStringLiteral("rel."), comma));
    bool measured = Report("Content of a folder",
           zq::test::CompareInTurns(
               *grid, [&] { list->onCommand(zq::frames::CmdRefresh); }, InFolder,
               [&] {
                   zq::test::ReadRows(db, listSql, {zq::db::QueryParam::Int64(Folder), zq::db::QueryParam::Int64(10105)}, 0,
                                      readFile);
               },
               Runs),
           InFolder);

    // The name search over all documents, to the row limit + 1.
    all->setChecked(true);
    text->setText(QStringLiteral("number 1"));
    const QString searchSql =
        QStringLiteral("SELECT %1 FROM JFILE3 n, REGISTRATION r WHERE n.REG_ID = r.ID AND n.NAME LIKE ?").arg(select);
    const auto pattern = zq::db::QueryParam::Text(QStringLiteral("%number 1%"));
    measured = Report("Name search, all documents, to gridmax + 1",
                      zq::test::CompareInTurns(
                          *grid, [&] { find->click(); }, gridmax + 1,
                          [&] { zq::test::ReadRows(db, searchSql, {pattern}, gridmax + 1, readFile); }, Runs),
                      gridmax + 1)
        && measured;

    // The empty search over every document at gridmax 100,000 and 500.
    const zq::db::QueryParams every {zq::db::QueryParam::Text(QStringLiteral("%%"))};
    measured = zq::test::ManagerListFigures(
        // The folder is a document record too.
        host, {"File manager", Documents + 1,
               [&](int) -> CExtGrid* {
                   window->close();
                   delete window;
                   window = host.OpenView(38006);
                   window->resize(1200, 800);
                   text = window->findChild<QLineEdit*>();
                   list = qobject_cast<CItemFormView*>(text->parentWidget());
                   find = qobject_cast<QPushButton*>(zq::win::dlgItem(list, 11016));
                   all = qobject_cast<QCheckBox*>(zq::win::dlgItem(list, 11015));
                   all->setChecked(true);
                   text->setText(QString());
                   return qobject_cast<CExtGrid*>(zq::win::dlgItem(list, 10001));
               },
               [&] { find->click(); },
               [&](int rows) { zq::test::ReadRows(db, searchSql, every, rows, readFile); },
               [&] { return zq::test::TextBytes(db, searchSql, every); }})
        && measured;
    return measured ? 0 : 1;
}
