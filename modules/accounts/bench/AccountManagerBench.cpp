// Costs of the account manager on 100,000 accounts, 10,000 of them members of
// one group: from Find (whole table) to a grid of gridmax + 1 rows, and from
// listing the group to its 10,000 members, each against the same statement
// read with the recordset alone in the same run. Each listing is one
// statement; the kinds come from the OBJECT_TYPE cache. Prints the times and
// their ratios; asserts nothing.
#include "tests/support/BenchTiming.h"
#include "tests/support/ModuleTestHost.h"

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

using zq::test::ReadAlone;

constexpr int Accounts = 100000;
constexpr int Members = 10000;
constexpr int Runs = 10;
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
              "INSERT INTO ACCOUNT (ID, REG_ID, NAME, LASTNAME, PRENAME, SET0) VALUES "
              "(3000000 + :I, :R, 'Person number ' || :I, 'Number ' || :I, 'Person', 16); "
              "IF (I < " + std::to_string(Members) + ") THEN "
              "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (4000000 + :I, "
              + std::to_string(Group) + ", :R, 10405); I = I + 1; END END");
}

void Report(const char* what, double module, double alone, int rows)
{
    std::printf("%-48s %8.2f ms  recordset alone %8.2f ms  ratio %.2f  (%d rows)\n", what, module, alone, module / alone,
                rows);
}

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqContacts")};
    options.seed = Seed;
    std::printf("Seeding %d accounts ...\n", Accounts);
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
    // One row limit above the group's size: Find stops at gridmax + 1 rows,
    // the group lists all its members.
    const int gridmax = Members + 10;
    QVariant limit(gridmax);
    host.Services()->SetOption(u"gridmax", &limit);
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
    const QString comma = QStringLiteral(",");
    const QString select = accounts->PrefixedColumns(QStringLiteral("n.")) + comma
        + CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."), comma);

    // Find in the whole table, to the row limit + 1.
    whole->setChecked(true);
    text->setText(QStringLiteral("number 1"));
    const double search = zq::test::MedianMs([&] { find->click(); }, Runs);
    const QString searchSql = QStringLiteral("SELECT %1 FROM ACCOUNT n, REGISTRATION r WHERE n.REG_ID = r.ID AND n.\"NAME\" LIKE ?%2")
                                  .arg(select, QLatin1String(zq::db::LikeEscape));
    const auto pattern = zq::db::LikeContains(QStringLiteral("number 1"), zq::db::LikeColumn::Plain);
    const double searchAlone = zq::test::MedianMs([&] { ReadAlone(db, searchSql, {pattern}, gridmax + 1); }, Runs);
    Report("Find, whole table, to gridmax + 1", search, searchAlone, grid->Data().RowCount());

    // The group's members, all of them.
    tree->SelectRecord(Group);
    zq::test::Pump(30);
    const double members = zq::test::MedianMs([&] { list->onCommand(zq::frames::CmdRefresh); }, Runs);
    const QString membersSql =
        QStringLiteral("SELECT %1,%2 FROM ACCOUNT n, REGISTRATION r, OBJECT_RELATION2 rel WHERE n.REG_ID = r.ID AND "
                       "rel.LINK_REG_ID = r.ID AND rel.REG_ID = ? AND rel.REL_INDEX = ?")
            .arg(select, CExtDatabase::PrefixColumns(facade.m_tabObjectRelation2.GetColumns(), QStringLiteral("rel."), comma));
    const double membersAlone = zq::test::MedianMs(
        [&] { ReadAlone(db, membersSql, {zq::db::QueryParam::Int64(Group), zq::db::QueryParam::Int64(10405)}, 0); }, Runs);
    Report("Members of a group of 10,000", members, membersAlone, grid->Data().RowCount());
    return 0;
}
