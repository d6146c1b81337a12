// The record operations' test environment.
#include "RecordOpsTestSupport.h"

#include "ItemTable.h"

#include "host/HostContext.h"
#include "host/views/CDynViewWindows.h"
#include "host/views/DialogRunner.h"

#include "facade/CDynDatabase.h"
#include "facade/tests/FacadeFixture.h"


#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <memory>

namespace zq::recopstest {

namespace {

// Builds one scratch database and one connected host for the whole test process and gives the
// tests ways to fill and inspect them. SetUpTestSuite creates both once and points the host
// context at the facade; Facade, Execute and Count work only after that. Rows are written over
// separate attachments, so AddItem and AddLink follow each write with a cache update. Around each
// test, SetUp and TearDown install and remove a scripted progress window and a dialog runner that
// record what is shown and answer it.
std::unique_ptr<zq::test::ScratchDatabase> g_scratch;
// Declared after the database, so at exit it is destroyed first, while the database it is
// connected to still exists.
std::unique_ptr<zq::facadetest::TestHost> g_host;
// Shared by items and links and not reset between tests, because their rows stay in the database.
// The first number handed out is 95001.
std::int64_t g_nextID = 95000;

// Writes what it is shown into the test's ScriptedProgress, which outlives it. The positions in
// the script belong to the window, so a second window starts again at the first answer and at step
// 0.
class Scripted final : public zq::host::recordops::BatchProgress {
public:
    explicit Scripted(ScriptedProgress& script) : m_script(script) { ++m_script.windows; }
    void SetText(const QString& text, const QString& caption) override
    {
        m_script.shown.push_back({text, caption, 0});
        // With cancelAtStep 2, the texts at steps 0 and 1 leave Cancel unpressed; the third sets
        // it, and it stays set because the step only grows. A negative value switches this off.
        m_cancel = m_script.cancelAtStep >= 0 && m_steps++ >= m_script.cancelAtStep;
        if (m_script.onText)
            m_script.onText();
    }
    bool CancelPressed() override { return m_cancel; }
    int Wait(const QString& text, int enabled, const QString& caption) override
    {
        m_script.shown.push_back({text, caption, enabled});
        // An answer is cut to the buttons on offer: 4 against a mask of 3 gives 0. Once the
        // answers are used up, 1 is chosen if offered, otherwise 2.
        if (m_next < m_script.answers.size())
            return m_script.answers[m_next++] & enabled;
        return enabled & 1 ? 1 : 2;
    }

private:
    ScriptedProgress& m_script;
    std::size_t m_next = 0;
    int m_steps = 0;
    bool m_cancel = false;
};

// A QPointer turns null when its window is deleted elsewhere, so the list keeps its order and
// CloseItemWindows can delete every entry.
std::vector<QPointer<QWidget>> g_itemWindows;

QWidget* OpenItemWindow(int low, int high)
{
    auto* window = new QWidget;
    // The low half is made unsigned before widening; a negative low would otherwise spread its
    // sign over the high half. Low -1 with high 0 gives 4294967295.
    const std::int64_t rID = (static_cast<std::int64_t>(high) << 32) | static_cast<std::uint32_t>(low);
    window->setProperty("rID", static_cast<qint64>(rID));
    g_itemWindows.emplace_back(window);
    return window;
}

} // namespace

ZqIDList List(std::initializer_list<std::int64_t> ids)
{
    ZqIDList out;
    for (std::int64_t id : ids)
        out.Add(id);
    return out;
}

std::vector<std::int64_t> Ids(const ZqIDList& list) { return {list.begin(), list.end()}; }

void InstallItemRecordView(int viewID)
{
    static s_DynView view {};
    // The static view doubles as the "already registered" flag, so later calls do nothing, even
    // with another viewID.
    if (view.id)
        return;
    view.id = viewID;
    const QString name = QStringLiteral("Item form");
    // Copies no terminator; the zero-initialised view supplies it.
    std::copy(name.utf16(), name.utf16() + name.size(), view.name);
    view.open = OpenItemWindow;
    view.flags = DYNVIEW_RECORD;
    zq::host::Reg().views.AddView(&view);
    // 900 and 1 are the OID and OTYPE that AddItem writes, which is what ties the view to the
    // items.
    const s_DynViewPlace place {900, 1, viewID};
    zq::host::Reg().views.AddViewPlace(&place);
    zq::host::views::ViewWindows().Install();
    zq::host::views::ViewWindows().SetDatabase(&Facade());
}

const std::vector<QPointer<QWidget>>& ItemWindows() { return g_itemWindows; }

void CloseItemWindows()
{
    for (const QPointer<QWidget>& w : g_itemWindows)
        delete w.data();
    g_itemWindows.clear();
}

std::vector<Shown> ScriptedProgress::Questions() const
{
    std::vector<Shown> out;
    for (const Shown& s : shown)
        if (s.enabled)
            out.push_back(s);
    return out;
}

CDynDatabase& Facade() { return g_host->Facade(); }

void Execute(const std::string& sql)
{
    auto session = g_scratch->attach();
    session.execute(sql);
}

std::int64_t Count(const std::string& sql)
{
    auto session = g_scratch->attach();
    return zq::facadetest::Count(session, sql);
}

// The administrator is read before the body overwrites the option, so the destructor can write the
// old name back.
NotAdministrator::NotAdministrator() : m_admin(Facade().GetDBAdmin())
{
    Execute("UPDATE AOPTION SET \"VALUE\" = 'SOMEONE_ELSE' WHERE NAME = 'DBADMIN'");
}

NotAdministrator::~NotAdministrator()
{
    Execute("UPDATE AOPTION SET \"VALUE\" = '" + m_admin.toStdString() + "' WHERE NAME = 'DBADMIN'");
}

void RecordOpsTest::SetUpTestSuite()
{
    // Runs once for each suite built on this fixture; the later ones share the first one's
    // database and host.
    if (g_host)
        return;
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "recordops-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    g_scratch = std::make_unique<zq::test::ScratchDatabase>();
    {
        auto s = g_scratch->attach();
        CreateItemTable(s);
        // A record named "boom" cannot be deleted: the database refuses it.
        s.execute("CREATE EXCEPTION E_ITEM_KEPT 'This item is kept'");
        s.execute("CREATE TRIGGER T_ITEM_KEEP FOR T_ITEM BEFORE DELETE AS BEGIN "
                  "IF (OLD.NAME = 'boom') THEN EXCEPTION E_ITEM_KEPT; END");
    }
    g_host = std::make_unique<zq::facadetest::TestHost>(zq::facadetest::ConnectString(*g_scratch), 3000, false);
    g_host->moduleTables.push_back(std::make_unique<ItemTable>());
    g_host->moduleCacheTypes.push_back(2);
    if (!g_host->Connect())
        throw std::runtime_error("no connection");
    auto& c = zq::host::Context();
    c.database = &g_host->Facade();
    c.isConnected = [] { return true; };
    c.actualLanguage = [] { return std::int64_t(1021); };
}

void RecordOpsTest::SetUp()
{
    // Both callbacks capture this test object, so TearDown must remove them before it is
    // destroyed.
    zq::host::recordops::SetProgressFactory(
        [this] { return std::make_unique<Scripted>(progress); });
    zq::host::views::SetDialogRunner([this](QDialog& dialog) {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            dialogTexts.push_back(label->text());
        for (const QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            dialogTexts.push_back(radio->text() + (radio->isEnabled() ? QString() : QStringLiteral(" [disabled]"))
                                  + (radio->isChecked() ? QStringLiteral(" [checked]") : QString()));
        // Runs after the texts are collected, so dialogTexts shows the dialog as it opened.
        if (prepareDialog)
            prepareDialog(dialog);
        const QString press = dialogAnswer == QDialog::Accepted ? QStringLiteral("&OK") : QStringLiteral("&Cancel");
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == press && button->isEnabled())
                button->click();
        return dialog.result();
    });
}

void RecordOpsTest::TearDown()
{
    zq::host::recordops::SetProgressFactory({});
    zq::host::views::SetDialogRunner({});
}

std::int64_t RecordOpsTest::AddItem(const std::string& name, std::int64_t owner)
{
    CDynDatabase& f = Facade();
    const std::int64_t id = ++g_nextID;
    const std::int64_t user = owner ? owner : f.m_currentUserID;
    const std::string sid = std::to_string(id);
    Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, UMASK, "
            "\"TYPE\") VALUES (" + sid + ", '" + std::to_string(10000000 + id) + "', 'T_ITEM', 1021, "
            + std::to_string(f.m_DBID) + ", 1, 900, " + std::to_string(user) + ", 0, 1, 0)");
    // The data row takes the registration's number for both its ID and REG_ID. The name goes
    // between quotes as it is, so it must not contain an apostrophe.
    Execute("INSERT INTO T_ITEM (ID, REG_ID, NAME) VALUES (" + sid + ", " + sid + ", '" + name + "')");
    // What the watchdog does in the program: the caches learn of the new rows.
    UpdateCacheNow(f);
    return id;
}

std::int64_t RecordOpsTest::AddLink(std::int64_t from, std::int64_t to, int relIndex)
{
    const std::int64_t id = ++g_nextID;
    Execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(id) + ", "
            + std::to_string(from) + ", " + std::to_string(to) + ", " + std::to_string(relIndex) + ")");
    UpdateCacheNow(Facade());
    return id;
}

bool RecordOpsTest::Exists(std::int64_t rID)
{
    return Count("SELECT COUNT(*) FROM T_ITEM WHERE ID = " + std::to_string(rID)) > 0;
}

// Counts links in both directions: one from a holder and one back to it make 2.
std::int64_t RecordOpsTest::Links(std::int64_t rID)
{
    return Count("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(rID)
                 + " OR LINK_REG_ID = " + std::to_string(rID));
}

} // namespace zq::recopstest
