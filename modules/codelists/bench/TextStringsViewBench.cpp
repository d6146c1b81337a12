// The text strings view's search over 100,000 STRING rows, every one a
// match, filling gridmax (500) rows of its grid, against the same statement
// read with the recordset alone, in one run on an embedded scratch database
// through the project's ODBC driver. Prints the medians and their ratio
// (target: at most 1.5); asserts nothing. The routine's own cost against a
// plain LIKE is CodelistsStringSearchBench's.
#include "tests/support/BenchTiming.h"
#include "tests/support/ModuleTestHost.h"

#include "core/db/LikePattern.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "protocol/DynMessageTables.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <string>

namespace {

constexpr int Strings = 100000;
constexpr int GridMax = 500;
constexpr int Runs = 9;
constexpr std::int64_t Owner = 95001;

// ASCII text in the stored text encoding (E1 before each byte), as a literal.
std::string StoredLiteral(const std::string& ascii)
{
    std::string hex;
    static const char digits[] = "0123456789ABCDEF";
    for (const unsigned char c : ascii) {
        hex += "E1";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return "x'" + hex + "'";
}

void Seed(zq::fb::FbSession& s)
{
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, UMASK, \"TYPE\") "
              "VALUES (" + std::to_string(Owner) + ", '1000095001', 'LINDEX', 1021, 1, 1, 67, 1, 0)");
    s.execute("INSERT INTO LINDEX (ID, REG_ID, LINDEX, NAME, CODING) VALUES (95002, " + std::to_string(Owner) +
              ", 17, 'Owner', 1)");
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Strings) +
              ") DO BEGIN INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (3000000 + :I, " +
              std::to_string(Owner) + ", 1021, " + StoredLiteral("Item of the list") + "); I = I + 1; END END");
}

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqCodebook")};
    options.seed = Seed;
    std::printf("Seeding %d strings ...\n", Strings);
    std::fflush(stdout);
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    const QVariant limit(GridMax);
    host.Services()->SetOption(u"gridmax", &limit);
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 39002));
    QWidget* window = host.OpenView(39002);
    auto* search = window ? qobject_cast<QLineEdit*>(zq::win::dlgItem(window, 10706)) : nullptr;
    auto* grid = window ? qobject_cast<CExtGrid*>(zq::win::dlgItem(window, 10001)) : nullptr;
    if (!search || !grid) {
        std::printf("the text strings view did not open\n");
        return 1;
    }
    search->setText(QStringLiteral("item"));
    const QString sql = QStringLiteral("SELECT FIRST %1 ID FROM \"STRING\" WHERE STRINGLIKE(ID, 1021, ?) > 0").arg(GridMax + 1);
    auto readAlone = [&] {
        return zq::test::ReadAlone(host.Database(), sql, {zq::db::StringLikePattern(QStringLiteral("item"))});
    };
    // Both read warm pages: one run of each first.
    readAlone();
    emit search->returnPressed();
    const double view = zq::test::MedianMs([&] { emit search->returnPressed(); }, Runs);

    // The refill of the listed rows alone (the refresh command).
    auto* target = dynamic_cast<zq::win::MsgTarget*>(zq::frames::FirstViewIn(window));
    const double fill = target ? zq::test::MedianMs(
                                     [&] { zq::win::sendMsg(target, zq::win::WM_COMMAND_ID, zq::frames::CmdRefresh, 0); }, Runs)
                               : 0.0;
    int rows = 0;
    const double alone = zq::test::MedianMs([&] { rows = readAlone(); }, Runs);
    std::printf("%-48s %8.2f ms  recordset alone %8.2f ms  ratio %.2f  (%d rows listed, %d rows read)\n",
                "Text strings search, 100,000 strings, gridmax 500", view, alone, view / alone, grid->Data().RowCount(), rows);
    std::printf("%-48s %8.2f ms\n", "of which the refill of the 500 rows (refresh)", fill);
    return 0;
}
