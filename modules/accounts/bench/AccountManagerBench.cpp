// The account manager over 100,000 accounts, 10,000 of them members of one
// group, on a scratch database of the local server made here (dropped at the
// end). Prints figures and ratios; asserts nothing.
//
// 1. The empty Find (every account) at gridmax 100,000 and 500
//    (ManagerListFigures): the first page (the search returned and the grid
//    painted its first rows), and the whole list (every row listed, scrolled to the last one and painted)
//    against the reference: the same statement read with the same bindings
//    (the same recordset, rowsets of 25, each row's account and registration
//    columns read into their records by the table objects, as the list's
//    reader does) and nothing else. The program's peak memory while the
//    whole list of 100,000 is read and shown, against the size of the rows'
//    texts (every column as text, two bytes a character).
// 2. Find "number 1" to gridmax + 1 rows and a group's 10,000 members, whole
//    list against the same reference; list and reference run alternately
//    (ABAB...), the median of each.
#include "tests/support/ManagerSearchTiming.h"

#include "moduletables/CDAOTabAccount.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "core/db/LikePattern.h"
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

namespace {

const int Accounts = zq::test::BenchSize(100000, 1000);
const int Members = zq::test::BenchSize(10000, 100);
const int Runs = zq::test::BenchRuns(5);
constexpr std::int64_t Group = 1900000;

void Seed(zq::fb::FbSession& s)
{
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\", DEFAULT_LANGUAGE) VALUES "
              "(" + std::to_string(Group) + ", '1" + std::to_string(Group) + "', 'ACCOUNT', 1, 4, 104, 1, 0, 1021)");
    s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (1900001, " + std::to_string(Group) + ", 'The group')");
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; BEGIN WHILE (I < " + std::to_string(Accounts)
              + ") DO BEGIN R = 2000000 + :I; "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\", DEFAULT_LANGUAGE) VALUES "
              "(:R, '1' || :R, 'ACCOUNT', 1, 2, 104, 1, 0, 1021); "
              "INSERT INTO ACCOUNT (ID, REG_ID, NAME, LASTNAME, PRENAME, SET0, RESIDENCE_CITY) VALUES "
              "(3000000 + :I, :R, 'Person number ' || :I, 'Number ' || :I, 'Person', 16, 'Town'); "
              "IF (I < " + std::to_string(Members) + ") THEN "
              "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (4000000 + :I, "
              + std::to_string(Group) + ", :R, 10405); I = I + 1; END END");
}

// The reference: the statement's first `limit` rows read with the list's
// bindings into the records it holds, nothing listed or shown.
int ReadRecords(CDynDatabase& facade, CDAOTabAccount& accounts, const QString& sql, zq::db::QueryParams params, int limit)
{
    return zq::test::ReadRows(facade.m_database, sql, std::move(params), limit, [&](CRecordsetU& rs) {
        s_Account account;
        s_Registration registration;
        int column = 0;
        accounts.DB2Row(account, rs, column);
        facade.m_tabRegistration.DB2Row(registration, rs, column);
    });
}

void Report(const char* what, double list, double reference, int rows)
{
    std::printf("  %-46s list %9.1f ms  reference %9.1f ms  ratio %5.2f  (%d rows)\n", what, list, reference,
                list / reference, rows);
}

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqContacts")};
    options.database = zq::test::ModuleHostOptions::Database::Server;
    options.seed = Seed;
    std::printf("Seeding %d accounts on the local server ...\n", Accounts);
    std::fflush(stdout);
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    zq::MessageAnswerer quiet;
    CDynDatabase& facade = host.Facade();
    CExtDatabase& db = facade.m_database;
    auto* accounts = host.Table<CDAOTabAccount>(104);
    CIniFile(host.GuiIni()).WriteString(QStringLiteral("ROOTELEMENTS"), QStringLiteral("1%1;").arg(Group),
                                        QStringLiteral("VIEW-41514"));
    QWidget* window = host.OpenView(41514);
    auto* text = window ? window->findChild<QLineEdit*>() : nullptr;
    auto* list = text ? qobject_cast<CItemFormView*>(text->parentWidget()) : nullptr;
    auto* find = list ? qobject_cast<QPushButton*>(zq::win::dlgItem(list, 11016)) : nullptr;
    auto* whole = list ? qobject_cast<QCheckBox*>(zq::win::dlgItem(list, 11015)) : nullptr;
    auto* grid = list ? qobject_cast<CExtGrid*>(zq::win::dlgItem(list, 10000)) : nullptr;
    auto* tree = window ? window->findChild<CTabDir4View*>() : nullptr;
    if (!accounts || !find || !whole || !grid || !tree) {
        std::printf("the account manager did not open\n");
        return 1;
    }
    window->resize(1200, 800);
    const auto setGridMax = [&](int rows) {
        const QVariant limit(rows);
        host.Services()->SetOption(u"gridmax", &limit);
        // The view reads the option when it opens: a new one takes it.
        window->close();
        delete window;
        window = host.OpenView(41514);
        text = window->findChild<QLineEdit*>();
        list = qobject_cast<CItemFormView*>(text->parentWidget());
        find = qobject_cast<QPushButton*>(zq::win::dlgItem(list, 11016));
        whole = qobject_cast<QCheckBox*>(zq::win::dlgItem(list, 11015));
        grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(list, 10000));
        tree = window->findChild<CTabDir4View*>();
        window->resize(1200, 800);
    };
    const QString comma = QStringLiteral(",");
    const QString select = accounts->PrefixedColumns(QStringLiteral("n.")) + comma
        + CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."), comma);
    const QString searchSql = QStringLiteral("SELECT %1 FROM ACCOUNT n, REGISTRATION r WHERE n.REG_ID = r.ID AND n.\"NAME\" LIKE ?%2")
                                  .arg(select, QLatin1String(zq::db::LikeEscape));
    const auto patternOf = [](const QString& typed) { return zq::db::LikeContains(typed, zq::db::LikeColumn::Plain); };
    const auto search = [&](const QString& typed) {
        whole->setChecked(true);
        text->setText(typed);
        find->click();
    };

    // 1. The empty Find over every account.
    const zq::db::QueryParams every {patternOf(QString())};
    bool measured = zq::test::ManagerListFigures(host,
                                 // The group and the user's own account are listed too.
                                 {"Account manager, Find with \"whole table\"", Accounts + 2,
                                  [&](int gridmax) {
                                      setGridMax(gridmax);
                                      return grid;
                                  },
                                  [&] { search(QString()); },
                                  [&](int rows) { ReadRecords(facade, *accounts, searchSql, every, rows); },
                                  [&] { return zq::test::TextBytes(db, searchSql, every); }},
                                 Runs);

    // 2. A narrower Find and a group's members, list and reference alternately.
    setGridMax(Members + 10);
    std::printf("\nWhole lists against the reference, in turns, median of %d each\n", Runs);
    {
        const zq::test::InTurns r = zq::test::CompareInTurns(
            *grid, [&] { search(QStringLiteral("number 1")); }, Members + 11,
            [&] { ReadRecords(facade, *accounts, searchSql, {patternOf(QStringLiteral("number 1"))}, Members + 11); },
            Runs);
        Report("Find \"number 1\", whole table, to gridmax + 1", r.list, r.reference, r.rows);
        measured = measured && r.rows == Members + 11;
    }
    {
        const QString membersSql =
            QStringLiteral("SELECT %1,%2 FROM ACCOUNT n, REGISTRATION r, OBJECT_RELATION2 rel WHERE n.REG_ID = r.ID AND "
                           "rel.LINK_REG_ID = r.ID AND rel.REG_ID = ? AND rel.REL_INDEX = ?")
                .arg(select, CExtDatabase::PrefixColumns(facade.m_tabObjectRelation2.GetColumns(), QStringLiteral("rel."), comma));
        tree->SelectRecord(Group);
        zq::test::HandlePending();  // the tree tells the list
        zq::test::WaitFor([&] { return !grid->property("readingRows").toBool(); }, 60000);
        const zq::test::InTurns r = zq::test::CompareInTurns(
            *grid, [&] { list->onCommand(zq::frames::CmdRefresh); }, Members,
            [&] {
                ReadRecords(facade, *accounts, membersSql,
                            {zq::db::QueryParam::Int64(Group), zq::db::QueryParam::Int64(10405)}, 0);
            },
            Runs);
        Report("Members of a group", r.list, r.reference, r.rows);
        measured = measured && r.rows == Members;
    }
    return measured ? 0 : 1;
}
