// The related-notes pane of an account with 2,000 notes, three links each
// (plain and addressee to the account, plain to another account), among
// 8,000 notes of other accounts: the pane's refresh (search, entries, grid
// fill) against its statement read with the recordset alone in the same
// run. Prints the medians and their ratio; asserts nothing; exits non-zero
// when the pane does not open or lists other notes.
#include "tests/support/BenchSmoke.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/RecordWindows.h"

#include "moduletables/CDAOTabNote.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <cstdio>

namespace {

const int Linked = zq::test::BenchSize(2000, 300);
const int Others = zq::test::BenchSize(8000, 400);
const int Runs = zq::test::BenchRuns(15);
constexpr std::int64_t Account = 74001, OtherAccount = 74002;
constexpr int StandIn = 37990;

// The account's upper form belongs to the accounts module: a stand-in here.
class BenchAccountForm : public CRecordFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BenchAccountForm(QWidget* parent = nullptr) : CRecordFormView(parent) {}
    void Save() override {}
};

void Seed(zq::fb::FbSession& s)
{
    for (const std::int64_t rID : {Account, OtherAccount}) {
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                  "VALUES (" + std::to_string(rID) + ", '9" + std::to_string(rID) + "', 'ACCOUNT', 1021, 1, 2, 104, 1, 0)");
        s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(rID + 500000) + ", "
                  + std::to_string(rID) + ", 'Account " + std::to_string(rID) + "')");
    }
    // Notes 0 .. Linked-1 concern the account; the others only the other account.
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; BEGIN WHILE (I < "
              + std::to_string(Linked + Others) + ") DO BEGIN R = 2000000 + :I; "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, UMASK, \"TYPE\") "
              "VALUES (:R, '1' || :R, 'NOTE', 1021, 1, 1 + MOD(:I, 5), 103, 1, 0); "
              "INSERT INTO NOTE (ID, REG_ID, \"DATE\", SET0, SUBJECT) VALUES "
              "(3000000 + :I, :R, TIMESTAMP '2024-01-01 08:00:00', 0, 'Subject number ' || :I); "
              "IF (I < " + std::to_string(Linked) + ") THEN BEGIN "
              "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (4000000 + 3 * :I, :R, "
              + std::to_string(Account) + ", 10301); "
              "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (4000001 + 3 * :I, :R, "
              + std::to_string(Account) + ", 10304); END "
              "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (4000002 + 3 * :I, :R, "
              + std::to_string(OtherAccount) + ", 10301); I = I + 1; END END");
}

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqMemo")};
    options.seed = Seed;
    std::printf("Seeding %d notes ...\n", Linked + Others);
    std::fflush(stdout);
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    s_DynView form = zq::dyn::ViewOfClass(StandIn, u"Person", &BenchAccountForm::staticMetaObject, DYNVIEW_RECORD);
    host.Services()->AddView(&form);
    const s_DynViewPlace place {104, 2, StandIn};
    host.Services()->AddViewPlace(&place);

    // The account's window with the pane shown, as a user opens it.
    auto* pane = zq::test::OpenRecordView<CItemFormView>(host, Account, QStringLiteral("relatedNotes"), 37516);
    auto* grid = pane ? qobject_cast<CExtGrid*>(zq::win::dlgItem(pane, 10001)) : nullptr;
    if (!grid) {
        std::printf("the related-notes pane did not open\n");
        return 1;
    }
    const double module = zq::test::MedianMs([&] { pane->onCommand(zq::frames::CmdRefresh); }, Runs);

    CDynDatabase& facade = host.Facade();
    auto* notes = host.Table<CDAOTabNote>(103);
    const QString sql = QStringLiteral(
        "SELECT %1, %2, %3 FROM NOTE n JOIN REGISTRATION r ON n.REG_ID = r.ID "
        "LEFT OUTER JOIN OBJECT_RELATION2 rel ON rel.REG_ID = r.ID AND rel.LINK_REG_ID = ? AND rel.REL_INDEX IN (10301, 10304, 10303) "
        "WHERE rel.ID IS NOT NULL OR n.\"FROM\" = ? OR n.REMIND_RESPONSIBLE = ? ORDER BY n.ID")
        .arg(CExtDatabase::PrefixColumns(notes->GetColumns(), QStringLiteral("n."), QStringLiteral(",")),
             CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."), QStringLiteral(",")),
             CExtDatabase::PrefixColumns(facade.m_tabObjectRelation2.GetColumns(), QStringLiteral("rel."), QStringLiteral(",")));
    const zq::db::QueryParams params {zq::db::QueryParam::Int64(Account), zq::db::QueryParam::Int64(Account + 500000),
                                      zq::db::QueryParam::Int64(Account + 500000)};
    int rows = 0;
    const double alone = zq::test::MedianMs([&] { rows = zq::test::ReadAlone(facade.m_database, sql, params); }, Runs);
    std::printf("%-44s %8.2f ms  recordset alone %8.2f ms  ratio %.2f  (%d notes listed, %d rows read)\n",
                "Related-notes pane refresh", module, alone, module / alone, grid->Data().RowCount(), rows);
    // The pane must list the account's notes (the statement reads each of
    // them once per link to the account: two), or nothing was measured.
    return grid->Data().RowCount() == Linked && rows == 2 * Linked ? 0 : 1;
}

#include "RelatedNotesBench.moc"
