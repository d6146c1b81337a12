// The fake host, the sample database and the test views.
#include "FrameTestSupport.h"

#include "core/AppMessageBox.h"
#include "core/db/CExtDatabase.h"
#include "tests/support/ScratchDatabase.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zq::frametest {

namespace {
// Holds what the fake services answer and the log of the calls they received. The service lambdas
// capture nothing, so they reach this state as a global. FrameTestScope resets it for each test
// and installs the services and the data, while the database below is made on first use and then
// kept, with the changes tests make to it.
FakeHost g_host;
s_DynServices g_services {};

// These three are destroyed in reverse order at exit: the data object before the connection it
// uses, and the connection before the database behind it.
std::unique_ptr<zq::test::ScratchDatabase> g_scratch;
std::unique_ptr<CExtDatabase> g_db;
std::unique_ptr<zq::frames::SqlFrameData> g_data;

QString Text(const char16_t* s) { return QString::fromUtf16(s); }
// Copies the rIDs, because the caller may change or clear its list after the call; a null list is
// logged as an empty one.
std::vector<std::int64_t> Ids(const ZqIDList* list) { return list ? std::vector<std::int64_t>(list->begin(), list->end()) : std::vector<std::int64_t>(); }

void Record(const char* slot, const ZqIDList* list, std::int64_t current = 0)
{
    g_host.calls.push_back({slot, Ids(list), current});
}

void FillServices()
{
    s_DynServices& s = g_services;
    // Only guipath has a value; every other name yields an empty string. The answer goes into the
    // caller's string, and the same pointer is returned.
    s.GetOptionString = [](QString* out, const char16_t* name) -> QString* {
        *out = Text(name) == QStringLiteral("guipath") ? g_host.guiPath : QString();
        return out;
    };
    // An option that a test has not set reads as 0.
    s.GetOptionInt = [](const char16_t* name) -> int {
        const auto it = g_host.options.find(Text(name));
        return it == g_host.options.end() ? 0 : it->second;
    };
    s.GetOptionHandle = [](const char16_t* name) -> std::intptr_t {
        return Text(name) == QStringLiteral("ismall") ? reinterpret_cast<std::intptr_t>(g_host.smallImages) : 0;
    };
    // The pointer leads into the host's own map, so it is good only until the next scope replaces
    // the host.
    s.FindView = [](int id) -> s_DynView* {
        const auto it = g_host.views.find(id);
        return it == g_host.views.end() ? nullptr : &it->second;
    };
    s.GetViewID = [](QWidget*) -> int { return 0; };
    s.ExecuteFunction = [](QWidget*, int, int, int) -> int { return 0; };
    s.GetActualLanguage = []() -> std::int64_t { return g_host.actualLanguage; };
    // The key is OID and OTYPE joined by a colon: Alpha, seeded with OID 900 and OTYPE 1, gives
    // 900:1.
    s.GetObjectTypeKey = [](QString* out, std::int64_t rID) -> QString* {
        s_Registration row;
        Data()->GetRegistration(rID, row);
        *out = QStringLiteral("%1:%2").arg(row.OID).arg(row.OTYPE);
        return out;
    };
    s.GetOwnerText = [](QString* out, const s_Registration*, int) -> QString* {
        *out = g_host.ownerText;
        return out;
    };
    s.RegisterChangeWindow = [](QWidget* w) { g_host.changeWindows.push_back(w); };
    s.NotifyRecordsChanged = [](ZqIDList* list, int) -> int { Record("NotifyRecordsChanged", list); return 1; };
    s.RID_Delete = [](ZqIDList* list, int) { Record("RID_Delete", list); };
    s.RID_Open = [](ZqIDList* list, std::int64_t current) { Record("RID_Open", list, current); };
    s.ShowShares = [](ZqIDList* list, ZqIDList*, int) { Record("ShowShares", list); };
    s.ShowTranslations = [](ZqIDList* list, int) { Record("ShowTranslations", list); };
    s.RID_Chown = [](ZqIDList* list, int) { Record("RID_Chown", list); };
    s.RID_SetLang = [](ZqIDList* list, int) { Record("RID_SetLang", list); };
    // The single rID goes into the field for the current record and the list stays empty, so tests
    // have to look for it there.
    s.ShowRecordInfo = [](std::int64_t rID, int) { g_host.calls.push_back({"ShowRecordInfo", {}, rID}); };
    // Logged before the list is cleared, so the log keeps what was asked for even when the test
    // plays a user who cancels.
    s.RID_DeleteRel = [](ZqIDList* list, std::int64_t parent, int, int, void*, void*) {
        Record("RID_DeleteRel", list, parent);
        if (!g_host.deleteTakes)
            list->clear();  // the user cancelled: nothing was removed
    };
    // The lock value is logged in the place of the current record.
    s.RID_Lock = [](ZqIDList* list, int lock, int) { Record("RID_Lock", list, lock); };
    // A group of 0 stands for a cancelled dialog: the answer is 0 and the row stays as it was. Any
    // other value is written into the row's OWNERG and answered with 1. The call is logged in both
    // cases.
    s.SelectPermissions = [](s_Registration* row) -> int {
        g_host.calls.push_back({"SelectPermissions", {row->ID}, 0});
        if (g_host.permissionsGroup == 0)
            return 0;
        row->OWNERG = g_host.permissionsGroup;
        return 1;
    };
}

// Creates only T_ITEM; the other tables it fills must already be in the scratch database. The
// tests rely on the fixed IDs, names and links, so changing a row here changes what they expect.
void Seed(zq::fb::FbSession& s)
{
    s.execute("CREATE TABLE T_ITEM (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, REG_ID NUMERIC(18,0), NAME VARCHAR(255))");
    s.execute("INSERT INTO OBJECT (ID, NAME, \"TYPE\", ICON) VALUES (900, 'Item', 0, 0)");
    s.execute("INSERT INTO OBJECT_TYPE (ID, NAME, OID, OTYPE, ICON) VALUES (1901, 'Folder', 900, 1, 3)");
    s.execute("INSERT INTO OBJECT_TYPE (ID, NAME, OID, OTYPE, ICON) VALUES (1902, 'Leaf', 900, 2, 4)");
    const struct { std::int64_t id; const char* name; int otype; } items[] = {
        {Alpha, "Alpha", 1}, {Beta, "Beta", 1}, {Apple, "Apple", 1},
        {Avocado, "Avocado", 2}, {Acorn, "Acorn", 2}, {Apricot, "Apricot", 2},
    };
    for (const auto& item : items) {
        // A record needs two rows: its registration, and a T_ITEM row that uses the same number
        // for ID and REG_ID.
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, "
                  "OWNERG, UMASK, \"TYPE\") VALUES (" + std::to_string(item.id) + ", '" + RidOf(item.id).toStdString()
                  + "', 'T_ITEM', 1021, 1, " + std::to_string(item.otype) + ", 900, 7, 0, 1, 0)");
        s.execute("INSERT INTO T_ITEM (ID, REG_ID, NAME) VALUES (" + std::to_string(item.id) + ", "
                  + std::to_string(item.id) + ", '" + item.name + "')");
    }
    // The order fixes the link IDs: 7001 Alpha to Apple, 7002 to Avocado, 7003 to Apricot, and
    // 7004 Apple to Acorn. A test restores 7003 by number, so new links belong at the end.
    const std::pair<std::int64_t, std::int64_t> links[] = {{Alpha, Apple}, {Alpha, Avocado}, {Alpha, Apricot}, {Apple, Acorn}};
    int id = 7001;
    for (const auto& [from, to] : links)
        s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(id++)
                  + ", " + std::to_string(from) + ", " + std::to_string(to) + ", 10)");
    // Adds records 6001 to 6030 without links. OTYPE alternates through MOD(I, 2) + 1, so Item 001
    // has 2 and Item 002 has 1.
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 30) DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (6000 + :I, '60000000' || LPAD(:I, 4, '0'), 'T_ITEM', 1021, 1, "
              "MOD(:I, 2) + 1, 900, 7, 0, 1, 0); "
              "INSERT INTO T_ITEM (ID, REG_ID, NAME) VALUES (6000 + :I, 6000 + :I, 'Item ' || LPAD(:I, 3, '0')); "
              "I = I + 1; END END");
}
} // namespace

// Puts a fixed prefix before the number without padding: 5006 becomes 90000005006.
QString RidOf(std::int64_t rID)
{
    return QStringLiteral("9000000%1").arg(rID);
}

// Adding an ID a second time replaces the earlier view.
void FakeHost::AddView(int id, const QString& name, const QMetaObject* cls)
{
    s_DynView v {};
    v.id = id;
    zq::dyn::CopyText(v.name, 128, name);
    v.viewClass = cls;
    views[id] = v;
}

// Compares the whole slot name and counts since the last scope began, as the scope empties the
// log.
int FakeHost::CallCount(const std::string& slot) const
{
    int n = 0;
    for (const SlotCall& c : calls)
        n += c.slot == slot ? 1 : 0;
    return n;
}

FakeHost& Host() { return g_host; }

s_DynServices* FakeServices()
{
    FillServices();
    return &g_services;
}

// Built once and shared by all tests of the process. The rows are seeded through a direct session
// before the ODBC connection is opened. If opening throws, g_db stays empty and the next call
// starts over with a new scratch database.
CExtDatabase* Database()
{
    if (!g_db) {
        g_scratch = std::make_unique<zq::test::ScratchDatabase>();
        auto session = g_scratch->attach();
        Seed(session);
        const zq::fb::Target t = g_scratch->target();
        auto db = std::make_unique<CExtDatabase>(CExtDatabase::Firebird);
        db->OpenEx(QString::fromStdString(zq::test::odbcConnectString(*g_scratch)));
        g_db = std::move(db);  // kept only once it is open
    }
    return g_db.get();
}

zq::frames::SqlFrameData* Data()
{
    if (!g_data) {
        g_data = std::make_unique<zq::frames::SqlFrameData>(Database());
        g_data->SetThisDatabase(1);
        g_data->SetCurrentUser(ThisUser);
        // T_ITEM has no column NO_SUCH, so a search can be tested against a configured column that
        // the database does not know.
        g_data->SetSearchColumns(ItemTable, {{1, QStringLiteral("NAME"), QStringLiteral("Name"), 1},
                                             {2, QStringLiteral("NO_SUCH"), QStringLiteral("Broken"), 1}});
        g_data->SetSearchColumns(30, {{1, QStringLiteral("NAME"), QStringLiteral("Language"), 1}});
    }
    return g_data.get();
}

void Execute(const std::string& sql)
{
    // Makes sure the scratch database exists before a session is attached to it.
    Database();
    // The statement runs in a session of its own, apart from the ODBC connection that the frames
    // read through.
    auto session = g_scratch->attach();
    session.execute(sql);
}

FrameTestScope::FrameTestScope()
{
    // Assigns into the same object, so references from Host() stay valid while the logged calls,
    // views and options of the previous test are gone.
    g_host = FakeHost();
    g_host.guiPath = IniPath();
    g_host.options[QStringLiteral("langdiffcolor_bkg")] = 0x00C0FFFF;
    g_host.options[QStringLiteral("noaccesscolor_bkg")] = 0x00C0C0FF;
    zq::frames::SetServices(FakeServices());
    zq::frames::SetFrameData(Data());
}

FrameTestScope::~FrameTestScope()
{
    // Only the registration is taken back; the data object and the database stay for the next
    // scope. Windows that still need the services must be gone by now.
    zq::frames::SetServices(nullptr);
    zq::frames::SetFrameData(nullptr);
}

} // namespace zq::frametest

// The scope does not reset these counters, so they run on from one test to the next unless a test
// sets them back.
int TestForm::created = 0;
int TestForm::destroyed = 0;

TestForm::TestForm(QWidget* parent)
    : CFrameView(parent)
{
    ++created;
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString::fromLatin1(metaObject()->className()), this);
    // Both the label and the form accept the focus, so there is a child that can hold it as well
    // as the form itself.
    label->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(label);
    setFocusPolicy(Qt::StrongFocus);
}

TestTallForm::TestTallForm(QWidget* parent)
    : CFrameView(parent)
{
    auto* layout = new QFormLayout(this);
    // Each field adds a row, so the height the layout asks for grows with Fields.
    for (int i = 1; i <= Fields; ++i)
        layout->addRow(QStringLiteral("Field %1").arg(i), new QLineEdit(this));
}

// Counts each question, also those it refuses; a test sets dirty to make the form refuse to close.
zq::frames::CloseAnswer TestForm::QueryClose()
{
    ++asked;
    return dirty ? zq::frames::CloseAnswer::Refuse : zq::frames::CloseAnswer::Allow;
}

// Takes only the refresh command and counts it; false tells the caller that any other command was
// not handled here.
bool TestForm::onCommand(zq::win::UINT id)
{
    if (id == zq::frames::CmdRefresh) {
        ++refreshes;
        return true;
    }
    return false;
}

TestList::TestList(QWidget* parent)
    : CFrameView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool TestList::onCommand(zq::win::UINT id)
{
    if (id == zq::frames::CmdRefresh) {
        ++refreshes;
        return true;
    }
    return false;
}
