// The tasks module loaded by the host's module registry: what it registers on
// each request (and only then), its options in the layout file, and its
// "Tasks" preference page inside the host's preference sheet.
#include "tests/support/ModuleTestHost.h"

#include "host/HostContext.h"

#include "core/CIniFile.h"
#include "platform/qtlayer/ControlIds.h"
#include "protocol/OptionDefaults.h"
#include "ui/CColorButton.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using zq::host::Reg;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// Kept as UTF-16 like the names in the registry rows; Text() converts it wherever CIniFile or a
// QString comparison needs it.
constexpr const char16_t* Section = u"ZQTODO";

// The tasks module alone, without a database: only what a test asks for.
ModuleHostOptions Alone()
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqTodo")};
    // With no edition to ask for views, functions, options and pages, the tests broadcast each
    // request themselves, so the registry counts change only through what a test sends.
    o.edition = false;
    o.database = ModuleHostOptions::Database::None;
    return o;
}

// Reads up to the terminating null, so the argument must be null-terminated.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// Works by difference: a registry's size is taken, one request is broadcast, and the size must
// grow by exactly one, or stay the same for an ID or name the module does not serve. The sections
// build on each other within one host, so a request added in the middle can upset a later count or
// a later "not yet registered" check.
TEST(TaskModule, RegistersWhatIsAskedForAndNothingElse)
{
    ModuleTestHost host(Alone());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    // Stays -1 when no loaded module has the expected name, which fails the check after the loop
    // but lets the rest of the test run.
    int module = -1;
    for (int i = 0; i < Reg().modules.GetSize(); ++i)
        if (Reg().modules.GetAt(i).name == QStringLiteral("ZQ Task, version 1"))
            module = i;
    EXPECT_GE(module, 0);

    // Views: one request, one row.
    struct View {
        int id;
        const char* name;
        int flags;
    };
    // The flags share bit 8 and differ in one lower bit: 0x9 is 8+1, 0xA is 8+2, 0xC is 8+4.
    const View views[] = {{37007, "Simple task", 0x9},     {37008, "Task", 0x9},      {37018, "Recurrent task", 0x9},
                          {37013, "Recurrence", 0x9},      {37006, "Tasks", 0xA},     {37028, "Subtasks", 0xA},
                          {37027, "Task manager", 0xC}};
    for (const View& v : views) {
        SCOPED_TRACE(v.id);
        // Taken anew for each view, so every request is measured alone. The ASSERT below also
        // stops the test before a failed Find could hand a negative index to GetAt.
        const int before = Reg().views.GetSize();
        host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, v.id));
        ASSERT_EQ(Reg().views.GetSize(), before + 1);
        const s_DynView& row = Reg().views.GetAt(Reg().views.Find(v.id));
        EXPECT_EQ(Text(row.name), QString::fromLatin1(v.name));
        EXPECT_EQ(row.flags, v.flags);
        EXPECT_EQ(row.menuID, 0);
        EXPECT_EQ(row.open, nullptr);
    }
    const s_DynView& task = Reg().views.GetAt(Reg().views.Find(37008));
    const s_DynView& recurrent = Reg().views.GetAt(Reg().views.Find(37018));
    EXPECT_EQ(task.viewClass, recurrent.viewClass) << "tasks and recurrent tasks share their form";

    // Functions: 37027 opens the task manager; an ID of nobody registers nothing.
    const int functions = Reg().functions.GetSize();
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_FUNCTION, 37027));
    ASSERT_EQ(Reg().functions.GetSize(), functions + 1);
    const s_DynFunction& manager = Reg().functions.GetAt(Reg().functions.Find(37027));
    EXPECT_EQ(Text(manager.name), QStringLiteral("&Task manager"));
    // The host marks a view-opening function as one it asks about (DYNFUNC_QUERY).
    EXPECT_EQ(manager.flags & ~DYNFUNC_QUERY, DYNFUNC_VIEW);
    EXPECT_EQ(manager.image, 67);
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_FUNCTION, 37099));
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 37099));
    // Still one more than at the start: 37027 added its row and 37099 added none. This check has
    // to come before the loop below, which registers five further functions.
    EXPECT_EQ(Reg().functions.GetSize(), functions + 1);
    for (const auto& [id, name] : std::vector<std::pair<int, const char*>> {
             {37021, "&Simple task"}, {37022, "&Task"}, {37023, "&Recurrent task"}, {37026, "&Complete"},
             {37030, "&Move 'Due date' here"}}) {
        host.Broadcast(zq::dyn::IdRequest(DYNMSG_FUNCTION, id));
        const int i = Reg().functions.Find(id);
        ASSERT_GE(i, 0) << id;
        EXPECT_EQ(Text(Reg().functions.GetAt(i).name), QString::fromLatin1(name));
        EXPECT_EQ(Reg().functions.GetAt(i).flags, 0);
        EXPECT_EQ(Reg().functions.GetAt(i).image, -1);
        EXPECT_EQ(Reg().functions.GetAt(i).callback, nullptr);
    }

    // Console commands: the module has none.
    const int commands = Reg().commands.GetSize();
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_COMMAND, u"tasks"));
    EXPECT_EQ(Reg().commands.GetSize(), commands);

    // Options: the one asked for, read from ZQTODO of the layout file.
    CIniFile ini(host.GuiIni());
    // Both values are in the file before any option is requested, but only the normal colour is
    // asked for. The low colour must therefore stay unregistered although its key exists, which
    // shows that requests, not file contents, decide what is registered.
    ASSERT_TRUE(ini.WriteInt(QStringLiteral("taskpriocolornormal"), 0x00FF00, Text(Section)));
    ASSERT_TRUE(ini.WriteInt(QStringLiteral("taskpriocolorlow"), 0x0000FF, Text(Section)));
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, u"taskpriocolornormal"));
    const int normal = Reg().options.Find(QStringLiteral("taskpriocolornormal"));
    ASSERT_GE(normal, 0);
    EXPECT_EQ(Reg().options.GetAt(normal).section, Text(Section));
    EXPECT_EQ(Reg().options.GetAt(normal).iniFile, host.GuiIni());
    EXPECT_EQ(Reg().options.Get(QStringLiteral("taskpriocolornormal")).toInt(), 0x00FF00);
    EXPECT_LT(Reg().options.Find(QStringLiteral("taskpriocolorlow")), 0);
    EXPECT_LT(Reg().options.Find(QStringLiteral("taskpriocolorhigh")), 0);

    // The preference page reads all three colours, as the edition asks for
    // the options before the page.
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, u"taskpriocolorlow"));
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, u"taskpriocolorhigh"));
    EXPECT_EQ(Reg().options.Get(QStringLiteral("taskpriocolorlow")).toInt(), 0x0000FF);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("taskpriocolorhigh")).toLongLong(),
              zq::dyn::FindOptionDefault(u"taskpriocolorhigh")->value)
        << "a missing key gives the colour's default";
    // Registering all three options must not bring the page along; it appears only after its own
    // request.
    EXPECT_LT(Reg().preferences.Find(37031), 0);
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_PREFPAGE, 37031));
    ASSERT_GE(Reg().preferences.Find(37031), 0);
    EXPECT_EQ(Reg().preferences.GetPage(Reg().preferences.Find(37031))->windowTitle(), QStringLiteral("Tasks"));
}

// Steps a modal run along: every 20 ms the first step that answers true is
// done and dropped. Waits on conditions only.
class Driver
{
public:
    using Step = std::function<bool()>;
    // The steps run from timer ticks, so they need a running event loop; here the modal sheet
    // supplies it. The connected lambda holds this, so the Driver must stay in place until that
    // loop ends.
    explicit Driver(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        // Started once and not restarted per step, so the 60 seconds cover the whole run.
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // At most one step completes per tick. A step that answers false is called again 20 ms
            // later, so it must have no side effects before it answers true.
            if (m_next < m_steps.size() && m_steps[m_next]())
                ++m_next;
            // A step that never comes true must not leave the test hanging.
            else if (m_clock.elapsed() > 60000)
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    modal->reject();
        });
        m_timer.start(20);
    }
    bool Done() const { return m_next == m_steps.size(); }

private:
    // Declared before m_timer, so the timer is destroyed first and cannot call into steps that are
    // already gone.
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

QDialog* Sheet()
{
    // While a colour dialog is on top it is the active modal widget, and it is a QDialog too. The
    // title check then gives null, which makes the steps wait until that dialog has closed.
    auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return sheet && sheet->windowTitle() == QStringLiteral("Preferences") ? sheet : nullptr;
}

QColorDialog* ColourDialog() { return qobject_cast<QColorDialog*>(QApplication::activeModalWidget()); }

// Null when the control is absent or of another class.
CColorButton* Button(QWidget* in, int id) { return qobject_cast<CColorButton*>(zq::win::dlgItem(in, id)); }

TEST(TaskModule, OptionsPageStoresAChosenColourAtOnce)
{
    ModuleTestHost host(Alone());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    CIniFile ini(host.GuiIni());
    ini.WriteInt(QStringLiteral("taskpriocolorlow"), 0x808000, Text(Section));
    ini.WriteInt(QStringLiteral("taskpriocolornormal"), 0x008000, Text(Section));
    // taskpriocolorhigh is not in the file: it reads as its default.
    for (const char16_t* name : {u"taskpriocolorlow", u"taskpriocolornormal", u"taskpriocolorhigh"})
        host.Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, name));
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_PREFPAGE, 37031));

    // Three different bytes, so swapped red and blue would show: a COLORREF keeps red in the low
    // byte, which makes this 0x563412, not 0x123456.
    const zq::win::COLORREF chosen = zq::win::rgb(0x12, 0x34, 0x56);
    QString shot;
    // The start values differ from the literal colours expected below (1 is neither 0x808000 nor
    // 0x008000, 0 is not white), so a reading that was not taken fails its check. The steps write
    // to these by reference while the sheet is open.
    zq::win::COLORREF shownLow = 1, shownNormal = 1, shownHigh = 1, textNormal = 0, afterCancel = 1;
    Driver driver({
        // The sheet shows the page: each button on its option's colour, in white.
        [&] {
            QDialog* sheet = Sheet();
            if (!sheet || !Button(sheet, 1770) || !Button(sheet, 1770)->isVisible())
                return false;
            shownLow = Button(sheet, 1769)->FillColour();
            shownNormal = Button(sheet, 1770)->FillColour();
            shownHigh = Button(sheet, 1771)->FillColour();
            textNormal = Button(sheet, 1770)->TextColour();
            shot = zq::test::Screenshot(sheet, QStringLiteral("tasks-options"));
            // Queued rather than clicked here, so this step returns and the Driver moves on before
            // the colour dialog opens. A direct click would hold the step up for as long as its
            // handler runs a dialog.
            QTimer::singleShot(0, Button(sheet, 1769), &QPushButton::click);
            return true;
        },
        // Cancel in the colour dialog changes nothing.
        [&] {
            QColorDialog* colours = ColourDialog();
            if (!colours)
                return false;
            // Unlike any colour in the file, so a cancel that stored it anyway would show as
            // 0x030201 in afterCancel.
            colours->setCurrentColor(QColor(1, 2, 3));
            colours->reject();
            return true;
        },
        [&] {
            QDialog* sheet = Sheet();
            if (!sheet)
                return false;
            afterCancel = Button(sheet, 1769)->FillColour();
            QTimer::singleShot(0, Button(sheet, 1770), &QPushButton::click);
            return true;
        },
        // A colour chosen with OK.
        [&] {
            QColorDialog* colours = ColourDialog();
            if (!colours)
                return false;
            // Must be read before setCurrentColor below replaces it.
            EXPECT_EQ(zq::win::fromQColor(colours->currentColor()), 0x008000u) << "opens with the option's colour";
            colours->setCurrentColor(zq::win::toQColor(chosen));
            colours->accept();
            return true;
        },
        // The preferences are cancelled.
        [&] {
            QDialog* sheet = Sheet();
            if (!sheet)
                return false;
            EXPECT_EQ(Button(sheet, 1770)->FillColour(), chosen) << "painted with the choice";
            EXPECT_EQ(Reg().options.Get(QStringLiteral("taskpriocolornormal")).toInt(), static_cast<int>(chosen))
                << "stored before the sheet closes";
            // Rejected, not accepted, so the checks after ShowSheet prove that cancelling the
            // sheet does not take the stored colour back.
            sheet->reject();
            return true;
        },
    });
    // Blocks until the last step, or the time limit, closes the sheet; the driver must exist
    // before this call.
    Reg().preferences.ShowSheet();
    ASSERT_TRUE(driver.Done());
    EXPECT_FALSE(shot.isEmpty());
    EXPECT_EQ(shownLow, 0x808000u);
    EXPECT_EQ(shownNormal, 0x008000u);
    EXPECT_EQ(shownHigh, static_cast<zq::win::COLORREF>(zq::dyn::FindOptionDefault(u"taskpriocolorhigh")->value));
    EXPECT_EQ(textNormal, 0xFFFFFFu);
    EXPECT_EQ(afterCancel, 0x808000u);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("taskpriocolorlow")).toInt(), 0x808000);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("taskpriocolornormal")).toInt(), static_cast<int>(chosen));
    // A new CIniFile looks at the layout file itself, while the two checks above ask the registry.
    // The low colour, whose dialog was cancelled, must be unchanged in both.
    EXPECT_EQ(CIniFile(host.GuiIni()).GetInt(QStringLiteral("taskpriocolornormal"), Text(Section)),
              static_cast<int>(chosen));
    EXPECT_EQ(CIniFile(host.GuiIni()).GetInt(QStringLiteral("taskpriocolorlow"), Text(Section)), 0x808000);
}

} // namespace
