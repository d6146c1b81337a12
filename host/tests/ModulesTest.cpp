// Module loading through dload with real shared objects: order, refusals,
// phases, broadcasting and the module part of the disconnect.
#include "host/tests/HostTestSupport.h"
#include "host/tests/fixtures/FixtureTables.h"

#include "host/HostErrors.h"
#include "host/ModuleOrder.h"

#include <QFile>

#include <dlfcn.h>

using namespace zq::host;
using namespace zq::test;

namespace {

// Loads real fixture libraries into the host and judges the outcome by the registries, the
// captured log and whether a library is still mapped in the process. The fixtures log their
// phases, so the position of a line in the log stands for the order of the calls. Tests that
// broadcast send the fixture's requests through the services table, and the loaded modules answer
// by registering their records. ShutdownModules() must undo it all: records first, then the
// libraries.
bool Mapped(const QString& path)
{
    // With RTLD_NOLOAD dlopen maps nothing and gives a handle only when the library is already
    // there. That handle counts as one more reference, so it has to be closed again, or the probe
    // itself would keep the library mapped.
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// Position of the first log line equal to text, -1 when none.
int LogIndex(const QString& text)
{
    const auto texts = LoggedTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

// ResetHost() empties the command registry, so the built-in commands are requested after the base
// set-up; without them dload, dlist and quit would be unknown.
class ModulesTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        RequestBuiltinCommands();
    }

    // A copy of the feature fixture under another file name (its own handle).
    QString CopyFeatures(const QString& stem)
    {
        // The copy lies in m_temp, a member that outlives TearDown(), so its module is unloaded
        // before the file is deleted. The stem shows up in the texts the fixture registers, which
        // lets a test tell which copy answered.
        const QString path = m_temp.filePath(QStringLiteral("lib") + stem + QStringLiteral(".so"));
        EXPECT_TRUE(QFile::copy(FixturePath(QStringLiteral("zqFixtureFeatures")), path));
        return path;
    }

    static void Broadcast(const s_DynMessage& m) { Services()->Broadcast(&m); }
};

TEST_F(ModulesTest, DloadKeepsLoadOrderAndDlistShowsIt)
{
    // A bare file name is looked for in the program directory; the listing below shows the full
    // path. This fixture loads without trouble because its failure only comes in phase 3.
    Reg().commands.Execute(QStringLiteral("dload libzqFixtureFail3.so"));
    Reg().commands.Execute(QStringLiteral("dload ") + FixturePath(QStringLiteral("zqFixtureFeatures")));
    ASSERT_EQ(Reg().modules.GetSize(), 2);
    EXPECT_TRUE(Logged(QStringLiteral("Module 'Fixture failing in phase 3' succesfully loaded")));

    ClearLog();
    Reg().commands.Execute(QStringLiteral("dlist"));
    const auto lines = LoggedTexts();
    ASSERT_EQ(lines.size(), 3u); // the echoed command and one line per module
    EXPECT_EQ(lines[1], QStringLiteral("Fixture failing in phase 3 (%1)").arg(FixturePath(QStringLiteral("zqFixtureFail3"))));
    EXPECT_EQ(lines[2], QStringLiteral("Fixture features libzqFixtureFeatures (%1)").arg(FixturePath(QStringLiteral("zqFixtureFeatures"))));
    EXPECT_EQ(Reg().modules.GetAt(1).values.GetSize(), 1); // values the module appended are kept

    ShutdownModules();
    ClearLog();
    Reg().commands.Execute(QStringLiteral("dlist"));
    // Only the echoed command is left once no module is loaded.
    EXPECT_EQ(LoggedTexts().size(), 1u);
}

TEST_F(ModulesTest, SecondLoadOfOneLibraryIsRefusedAndReleased)
{
    const QString path = FixturePath(QStringLiteral("zqFixtureFeatures"));
    ASSERT_TRUE(Reg().modules.Load(QStringLiteral("libzqFixtureFeatures.so")));
    EXPECT_FALSE(Reg().modules.Load(path));
    // The same file reached by another spelling of its path must be recognised as loaded too, so
    // comparing path texts would not be enough.
    EXPECT_FALSE(Reg().modules.Load(ProgramDir() + QStringLiteral("../bin/libzqFixtureFeatures.so")));
    EXPECT_EQ(Reg().modules.GetSize(), 1);
    EXPECT_EQ(CountLogged(QStringLiteral("Module '%1' is already loaded").arg(path)), 1);

    ShutdownModules();
    // The loader counts references for each library. One handle not given back by a refused load
    // would leave the count above zero after the only accepted module is unloaded.
    EXPECT_FALSE(Mapped(path)) << "the refused loads must not keep the library mapped";
}

TEST_F(ModulesTest, RefusedLoadsLeaveNoRecord)
{
    struct Case {
        const char* library;
        QString error;
    };
    // An empty error means that only the refusal is checked and not its wording.
    const Case cases[] = {
        {"zqFixtureNoInit", QStringLiteral("Entry function 'Init' not found in module '%1'")},
        {"zqFixtureFail1", QStringLiteral("Module initialization failed")},
        {"zqFixtureThrow1", QStringLiteral("Module '%1' failed in its initialization: Fixture failure in phase 1")},
        {"zqFixtureMissing", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        ClearLog();
        const QString path = FixturePath(QString::fromLatin1(c.library));
        EXPECT_FALSE(Reg().modules.Load(path));
        EXPECT_EQ(Reg().modules.GetSize(), 0);
        if (!c.error.isEmpty()) {
            // The path is filled in only where the text has a place for it, since QString::arg()
            // prints a warning of its own when the marker is missing.
            EXPECT_TRUE(Logged(c.error.contains(u"%1") ? c.error.arg(path) : c.error));
        }
        for (const auto& line : LoggedTexts())
            EXPECT_FALSE(line.contains(u"succesfully loaded")) << line.toStdString();
    }
    // A module that failed without registering anything is freed at once; one
    // that registered a command first stays mapped until its command is gone.
    EXPECT_FALSE(Mapped(FixturePath(QStringLiteral("zqFixtureFail1"))));
    EXPECT_FALSE(Mapped(FixturePath(QStringLiteral("zqFixtureNoInit"))));
    EXPECT_TRUE(Mapped(FixturePath(QStringLiteral("zqFixtureThrow1"))));
    EXPECT_GE(Reg().commands.Find(QStringLiteral("throw1.cmd")), 0);
    // The command outlived the failed load, although the module has no record. The shutdown has to
    // remove the command and release the library even with an empty module list.
    ShutdownModules();
    EXPECT_LT(Reg().commands.Find(QStringLiteral("throw1.cmd")), 0);
    EXPECT_FALSE(Mapped(FixturePath(QStringLiteral("zqFixtureThrow1"))));
}

// One fixture reports its failure in phase 3 and the other throws. Each takes a turn as the
// failing module with the other behind it, so both kinds of failure must stop the round. The
// shutdown must still reach all three, including the one that never got phase 3.
TEST_F(ModulesTest, FailingPhase3StopsTheRestButEveryModuleGetsPhases4And2)
{
    struct Case {
        const char* failing;
        const char* after;
        QString failLog;
    };
    const Case cases[] = {
        {"zqFixtureFail3", "zqFixtureThrow3", QStringLiteral("throw3 phase 3")},
        {"zqFixtureThrow3", "zqFixtureFail3", QStringLiteral("fail3 phase 3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        // The second case must start without the modules and log lines of the first, as both load
        // the same libraries.
        ResetHost();
        ClearLog();
        ASSERT_TRUE(Reg().modules.Load(FixturePath(QStringLiteral("zqFixtureFeatures"))));
        ASSERT_TRUE(Reg().modules.Load(FixturePath(QString::fromLatin1(c.failing))));
        ASSERT_TRUE(Reg().modules.Load(FixturePath(QString::fromLatin1(c.after))));

        EXPECT_FALSE(Reg().modules.SignalAll(DYNPHASE_CONNECT, true));
        EXPECT_TRUE(Logged(QStringLiteral("libzqFixtureFeatures phase 3")));
        EXPECT_FALSE(Logged(c.failLog)) << "the module after the failing one got phase 3";

        ShutdownModules();
        // The prefixes the three fixtures put before their phase lines, in load order.
        const QString tags[] = {QStringLiteral("libzqFixtureFeatures"),
                                QString::fromLatin1(c.failing) == u"zqFixtureFail3" ? QStringLiteral("fail3") : QStringLiteral("throw3"),
                                QString::fromLatin1(c.after) == u"zqFixtureFail3" ? QStringLiteral("fail3") : QStringLiteral("throw3")};
        // Phase 4 must run in load order, and each module gets its phase 2 after its own phase 4.
        // A missing line fails as well: LogIndex() then gives -1, which is not greater than the
        // starting -1 nor than any position found.
        int previous4 = -1;
        for (const auto& tag : tags) {
            const int p4 = LogIndex(tag + QStringLiteral(" phase 4"));
            const int p2 = LogIndex(tag + QStringLiteral(" phase 2"));
            EXPECT_GT(p4, previous4) << tag.toStdString();
            EXPECT_GT(p2, p4) << tag.toStdString();
            previous4 = p4;
        }
        EXPECT_EQ(Reg().modules.GetSize(), 0);
    }
    // The log holds only the last case here, in which the throwing fixture was the failing one.
    // Its exception was caught and logged with the module's name, and SignalAll() answered false
    // instead of letting it out.
    EXPECT_TRUE(Logged(QStringLiteral("CDynModules::Signal (Fixture throwing in phase 3): Fixture failure in phase 3")));
}

// Both ways in are tried: the command, which logs the reason, and the services slot, which answers
// 0. The callback set here stays in force until ResetHost() clears it.
TEST_F(ModulesTest, LoadingWhileConnectedIsRefused)
{
    Context().isConnected = [] { return true; };
    Reg().commands.Execute(QStringLiteral("dload libzqFixtureFeatures.so"));
    EXPECT_EQ(Reg().modules.GetSize(), 0);
    EXPECT_TRUE(Logged(QStringLiteral("You must be disconnected before loading a module")));
    EXPECT_EQ(Services()->LoadModule(u"libzqFixtureFeatures.so"), 0);
}

// Both copies are named '0of1' and so both answer every request, which makes each record arrive
// twice. This shows what each registry does with a duplicate: most log it and keep the first,
// translators throw, and a plain option takes the later value.
TEST_F(ModulesTest, BroadcastRegistersTheOwnersRecordsInLoadOrder)
{
    ASSERT_TRUE(Reg().modules.Load(CopyFeatures(QStringLiteral("fxA_0of1"))));
    ASSERT_TRUE(Reg().modules.Load(CopyFeatures(QStringLiteral("fxB_0of1"))));
    int refused = 0;
    for (const auto& m : zq::fixture::Requests()) {
        if (m.type == DYNMSG_TRANSLATOR) {
            // The second owner's translator is refused; the error reaches the sender.
            try {
                Broadcast(m);
            } catch (const CException&) {
                ++refused;
            }
        } else {
            Broadcast(m);
        }
    }
    // The first copy's translators were registered before the second copy's were refused, so there
    // is one exception for each translator and the registry still holds the full number.
    EXPECT_EQ(refused, zq::fixture::TranslatorCount);
    EXPECT_EQ(Reg().translators.GetSize(), zq::fixture::TranslatorCount);
    CExtStringArray names;
    EXPECT_EQ(Services()->ListTranslators(&names), zq::fixture::TranslatorCount);
    EXPECT_EQ(names.GetAt(0), QStringLiteral("FXTRANS1"));

    // First key wins for commands, views, functions and pages.
    const s_DynCmd cmd = Reg().commands.Get(QStringLiteral("fx.cmd1"));
    EXPECT_EQ(zq::dyn::Text(cmd.description), QStringLiteral("Fixture command of libfxA_0of1"));
    EXPECT_TRUE(Logged(QStringLiteral("Command 'fx.cmd1' already exists")));
    EXPECT_EQ(zq::dyn::Text(Reg().views.FindView(50001)->name), QStringLiteral("Fixture view 50001 (libfxA_0of1)"));
    EXPECT_EQ(Reg().views.GetSize(), zq::fixture::ViewCount);
    EXPECT_EQ(Reg().functions.GetSize(), zq::fixture::FunctionCount);
    EXPECT_EQ(Reg().preferences.GetSize(), zq::fixture::PageCount);
    EXPECT_EQ(Reg().preferences.GetPage(0)->windowTitle(), QStringLiteral("Page 51001 of libfxA_0of1"));
    EXPECT_TRUE(Logged(QStringLiteral("Preference page with ID 51001 already exists")));
    // Options keep the last value set; a stored option keeps its first registration.
    EXPECT_EQ(Reg().options.Get(QStringLiteral("fxopt00")).toString(), QStringLiteral("libfxB_0of1"));
    EXPECT_TRUE(Logged(QStringLiteral("Option 'fxopt01' already exists")));

    // The lists print what the registries hold.
    ClearLog();
    Reg().commands.Execute(QStringLiteral("pplist"));
    Reg().commands.Execute(QStringLiteral("vlist"));
    const auto lines = LoggedTexts();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[1], QStringLiteral("001:\t51001\tPage 51001 of libfxA_0of1"));
    EXPECT_EQ(lines[4], QStringLiteral("004:\t51004\tPage 51004 of libfxA_0of1"));
    EXPECT_EQ(lines[6], QStringLiteral("001:\t50001\tFixture view 50001 (libfxA_0of1)"));

    // Pages and translators of the modules are gone before the libraries.
    ShutdownModules();
    EXPECT_EQ(Reg().preferences.GetSize(), 0);
    EXPECT_EQ(Reg().translators.GetSize(), 0);
    // What remains are the built-in commands requested in SetUp(); those of the two copies went
    // with their modules. The number has to follow when a built-in command is added or removed.
    EXPECT_EQ(Reg().commands.GetSize(), 17);
}

// With '0of2' and '1of2' each request has one owner, so no translator is refused and the
// broadcasts need no catch. View 50002 falls to the first copy and 50001 to the second, and
// together they reach the same totals as one copy that answers everything.
TEST_F(ModulesTest, SharedCopiesSplitTheRequestsAndTheHostAnswersFirst)
{
    ASSERT_TRUE(Reg().modules.Load(CopyFeatures(QStringLiteral("fx_0of2"))));
    ASSERT_TRUE(Reg().modules.Load(CopyFeatures(QStringLiteral("fx_1of2"))));
    for (const auto& m : zq::fixture::Requests())
        Broadcast(m);
    EXPECT_EQ(Reg().views.GetSize(), zq::fixture::ViewCount);
    EXPECT_EQ(Reg().functions.GetSize(), zq::fixture::FunctionCount);
    EXPECT_EQ(Reg().translators.GetSize(), zq::fixture::TranslatorCount);
    EXPECT_TRUE(zq::dyn::Text(Reg().views.FindView(50002)->name).endsWith(u"(libfx_0of2)"));
    EXPECT_TRUE(zq::dyn::Text(Reg().views.FindView(50001)->name).endsWith(u"(libfx_1of2)"));

    // A function the host owns is registered by the host before any module.
    Broadcast(zq::dyn::IdRequest(DYNMSG_FUNCTION, DYNFUNCID_SEPARATOR));
    // The option is asked for in small letters and read back in capitals; the host supplies it
    // with the value 0.
    Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, u"startcache"));
    EXPECT_GE(Reg().functions.Find(DYNFUNCID_SEPARATOR), 0);
    EXPECT_EQ(Reg().options.Get(QStringLiteral("STARTCACHE")).toInt(), 0);
}

TEST_F(ModulesTest, QuitShutsTheModulesDownBeforeTheProgramEnds)
{
    bool quitAsked = false;
    // The callback runs inside the quit command, so the check in it sees the registry at that very
    // moment and not after the command has returned. It refers to a local of this test; TearDown()
    // drops it without calling it.
    Context().quit = [&] {
        quitAsked = true;
        EXPECT_EQ(Reg().modules.GetSize(), 0) << "modules must be down before the loop ends";
    };
    ASSERT_TRUE(Reg().modules.Load(FixturePath(QStringLiteral("zqFixtureFeatures"))));
    for (const auto& m : zq::fixture::Requests())
        Broadcast(m);
    Reg().commands.Execute(QStringLiteral("quit"));
    EXPECT_TRUE(quitAsked);
    EXPECT_TRUE(Logged(QStringLiteral("libzqFixtureFeatures phase 4")));
    EXPECT_TRUE(Logged(QStringLiteral("libzqFixtureFeatures phase 2")));
    // The module's commands are gone, while the built-in ones are still registered after quit.
    EXPECT_EQ(Reg().commands.GetSize(), 17);
    EXPECT_LT(Reg().commands.Find(QStringLiteral("fx.cmd1")), 0);
}

TEST_F(ModulesTest, EmptySlotsLogAndAnswerZero)
{
    const s_DynServices* s = Services();
    // An unused slot can be called with arguments of its caller's choice; it logs its number and
    // answers 0.
    EXPECT_EQ(s->Unused87(std::int64_t(5), 1, 2), 0);
    EXPECT_TRUE(Logged(QStringLiteral("Services slot 87 is empty")));
    // Reads the table as a plain array of pointers, which holds only while the structure consists
    // of nothing but DynServicesSlotCount function pointers. A null entry would crash the module
    // that calls through it.
    const void* const* table = reinterpret_cast<const void* const*>(s);
    for (int i = 0; i < DynServicesSlotCount; ++i)
        EXPECT_NE(table[i], nullptr) << "slot " << i;
}

// The last argument picks the directory put before a relative path: 1 for the program directory, 0
// for the settings directory. Paths that start with a slash, a drive letter or two backslashes
// count as absolute and come back unchanged, whichever directory was asked for.
TEST_F(ModulesTest, MakeAbsolutePathPutsTheDirectoryBeforeBareNames)
{
    Context().settingsDir = QStringLiteral("/profile/dir");
    struct Case {
        const char16_t* path;
        int appDir;
        QString expected;
    };
    const Case cases[] = {
        {u"libx.so", 1, ProgramDir() + QStringLiteral("libx.so")},
        {u"sub/libx.so", 0, QStringLiteral("/profile/dir/sub/libx.so")},
        {u"/abs/libx.so", 1, QStringLiteral("/abs/libx.so")},
        {u"c:\\x.dll", 1, QStringLiteral("c:\\x.dll")},
        {u"\\\\server\\x.dll", 0, QStringLiteral("\\\\server\\x.dll")},
    };
    for (const auto& c : cases) {
        QString out;
        Services()->MakeAbsolutePath(&out, c.path, c.appDir);
        EXPECT_EQ(out, c.expected);
    }
}

// The libraries of one load, by fixture name.
QStringList Fixtures(std::initializer_list<const char*> names)
{
    QStringList paths;
    for (const char* name : names)
        paths << FixturePath(QString::fromLatin1(name));
    return paths;
}

// The library names of the loaded modules, in load order.
QStringList LoadedNames()
{
    QStringList names;
    for (int i = 0; i < Reg().modules.GetSize(); ++i)
        names << ModuleLibraryName(Reg().modules.GetAt(i).path);
    return names;
}

// The same four libraries are loaded twice, by LoadAll() and by script lines gathered in a batch,
// and both ways must give the same order.
TEST_F(ModulesTest, OneLoadRunsPhaseOneInTheOrderTheNeedsGive)
{
    // Given last first: the top needs the base, the last comes after the top
    // (and after a module that is not there, which holds nothing up).
    const QStringList given = Fixtures({"zqFixtureChainLast", "zqFixtureChainTop", "zqFixtureChainBase", "zqFixtureFeatures"});
    const QStringList expected {QStringLiteral("zqFixtureChainBase"), QStringLiteral("zqFixtureChainTop"),
                                QStringLiteral("zqFixtureChainLast"), QStringLiteral("zqFixtureFeatures")};
    {
        SCOPED_TRACE("LoadAll");
        EXPECT_TRUE(Reg().modules.LoadAll(given));
        EXPECT_EQ(LoadedNames(), expected);
        // The list of modules alone could have been sorted afterwards; the log shows that phase 1
        // itself ran in this order.
        EXPECT_LT(LogIndex(QStringLiteral("zqFixtureChainBase loaded")), LogIndex(QStringLiteral("zqFixtureChainTop loaded")));
        EXPECT_LT(LogIndex(QStringLiteral("zqFixtureChainTop loaded")), LogIndex(QStringLiteral("zqFixtureChainLast loaded")));
        ShutdownModules();
    }
    {
        SCOPED_TRACE("the dload lines of a start-up script");
        QStringList lines;
        for (const QString& path : given)
            lines << QStringLiteral("dload ") + path;
        const QString script = m_temp.filePath(QStringLiteral("autoexec.cmd"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(u'\n') + u'\n').toUtf8());
        file.close();
        // While a batch exists, dload only notes its library, and Load() then takes all of them as
        // one load. Loaded line by line, the top module would come before its base and be refused.
        CDynModules::Batch batch(Reg().modules);
        EXPECT_EQ(Reg().commands.RunScript(script), 0);
        EXPECT_EQ(Reg().modules.GetSize(), 0) << "the lines only note the libraries";
        EXPECT_TRUE(batch.Load());
        EXPECT_EQ(LoadedNames(), expected);
    }
}

TEST_F(ModulesTest, MissingNeedsAndModulesThatNeedEachOtherAreRefusedByName)
{
    struct Case {
        const char* what;
        QStringList given;
        // The modules expected to be loaded after the call, not ones loaded before it.
        QStringList loaded;
        // Must appear in the log in this order.
        QStringList errors;
        QStringList refused;  // fixture names no longer mapped after the unload
    };
    // In the last case the refusal cannot be known from the declarations: the needed module is in
    // the batch, but its phase 1 fails. The need must therefore be looked at again just before the
    // dependent module's turn, which is why its error comes second.
    const Case cases[] = {
        {"a needed module that is not there",
         Fixtures({"zqFixtureNeedsAbsent", "zqFixtureChainBase"}),
         {QStringLiteral("zqFixtureChainBase")},
         {QStringLiteral("Module 'zqFixtureNeedsAbsent' is not loaded: it needs 'zqFixtureAbsent', which is not loaded")},
         {QStringLiteral("zqFixtureNeedsAbsent")}},
        {"two modules that need each other",
         Fixtures({"zqFixtureCycleA", "zqFixtureChainBase", "zqFixtureCycleB"}),
         {QStringLiteral("zqFixtureChainBase")},
         {QStringLiteral("Modules 'zqFixtureCycleA', 'zqFixtureCycleB' are not loaded: they need each other")},
         {QStringLiteral("zqFixtureCycleA"), QStringLiteral("zqFixtureCycleB")}},
        {"a dload of a module whose need is not loaded",
         Fixtures({"zqFixtureChainTop"}),
         {},
         {QStringLiteral("Module 'zqFixtureChainTop' is not loaded: it needs 'zqFixtureChainBase', which is not loaded")},
         {QStringLiteral("zqFixtureChainTop")}},
        {"a needed module whose phase 1 fails",
         Fixtures({"zqFixtureNeedsFailing", "zqFixtureFail1"}),
         {},
         {QStringLiteral("Module initialization failed"),
          QStringLiteral("Module 'zqFixtureNeedsFailing' is not loaded: it needs 'zqFixtureFail1', which is not loaded")},
         {QStringLiteral("zqFixtureNeedsFailing"), QStringLiteral("zqFixtureFail1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLog();
        // One refusal is enough for false, even when the other modules of the batch were loaded.
        EXPECT_FALSE(Reg().modules.LoadAll(c.given));
        EXPECT_EQ(LoadedNames(), c.loaded);
        // Starting at -1 makes an error that was never logged fail the comparison as well.
        int previous = -1;
        for (const QString& error : c.errors) {
            const int at = LogIndex(error);
            EXPECT_GT(at, previous) << error.toStdString();
            previous = at;
        }
        for (const QString& name : c.refused)
            EXPECT_FALSE(Logged(name + QStringLiteral(" loaded"))) << "phase 1 of a refused module ran: " << name.toStdString();
        // Empties the list for the next case, and must come before the mapping check, since a
        // library may stay mapped until the shutdown.
        ShutdownModules();
        for (const QString& name : c.refused)
            EXPECT_FALSE(Mapped(FixturePath(name))) << name.toStdString();
    }
}

} // namespace
