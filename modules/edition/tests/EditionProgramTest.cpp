// The whole program, unattended, with the edition module: alone with the
// shipped start-up script, beside a fixture feature module, and after module
// libraries that are missing, have no entry or throw. The console lists
// (dlist, flist, vlist, dbusage) show what each brings; every stored option
// of the installation starts with its default in a new profile, and a layout
// file holding values that are not valid gives the defaults with a warning.
#include "tests/support/ProgramRun.h"

#include "core/CIniFile.h"
#include "protocol/OptionDefaults.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>

#include <gtest/gtest.h>

namespace {

using zq::test::RunProgram;
using zq::test::Workspace;

QStringList Args(const Workspace& ws, const QString& dbconnect, const QString& autoexec = QString())
{
    QStringList args {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                      QStringLiteral("-dbconnect"), dbconnect};
    if (!autoexec.isEmpty())
        args << QStringLiteral("-autoexec") << autoexec;
    return args;
}

QStringList Lists()
{
    return {QStringLiteral("dlist"), QStringLiteral("flist"), QStringLiteral("vlist"), QStringLiteral("dbusage")};
}

struct Expectation {
    QString text;
    bool present;
};

void Expect(const QString& log, const std::vector<Expectation>& lines)
{
    for (const Expectation& e : lines)
        EXPECT_EQ(log.contains(e.text), e.present) << (e.present ? "missing: " : "unexpected: ") << e.text.toStdString();
}

// The shipped start-up script loads each module in its place: those whose
// views, functions, options and pages the edition asks for before it, the
// diary after the tasks module whose exports it finds, mail after the
// edition; the start cache is the program's own, no module.
TEST(ShippedScript, LoadsEachModuleInItsPlace)
{
    const QStringList lines = zq::test::ShippedScript().split(u'\n');
    const auto line = [&](const char* module) { return lines.indexOf(QStringLiteral("dload lib%1.so").arg(QLatin1String(module))); };
    ASSERT_GE(line("zqAdmin"), 0) << "the edition";
    EXPECT_LT(line("zqStartCache"), 0) << "no module of its own";
    enum class Place { Before, After };
    struct Case {
        const char* module;
        Place place;
        const char* other;  // null: loaded anywhere
        const char* why;
    };
    const Case cases[] = {
        {"zqContacts", Place::Before, "zqAdmin", "the edition asks for its views"},
        {"zqDeals", Place::Before, "zqAdmin", "the edition asks for its views"},
        {"zqTodo", Place::Before, "zqAdmin", "the edition asks for its views, functions, options and page"},
        {"zqCalendar", Place::After, "zqTodo", "it finds the tasks module's exports"},
        {"zqCalendar", Place::Before, "zqAdmin", "the edition asks for its views"},
        {"zqDocs", Place::Before, "zqAdmin", "the edition asks for its views and commands"},
        {"zqCodebook", Place::Before, "zqAdmin", "the edition asks for its views"},
        {"zqMemo", Place::Before, "zqAdmin", "the edition asks for its views"},
        {"zqGuard", Place::Before, "zqAdmin", "the edition asks for its lists"},
        {"zqAdminXfer", Place::Before, "zqAdmin", "the edition's requests register its workers"},
        {"zqWriter", Place::Before, nullptr, "it offers the word processor's export processes"},
        {"zqMailLink", Place::After, "zqAdmin", "it works in the edition's windows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + (!c.other ? "" : c.place == Place::Before ? " before " : " after ")
                     + (c.other ? c.other : "") + ": " + c.why);
        ASSERT_GE(line(c.module), 0) << "not loaded";
        if (!c.other)
            continue;  // loaded, anywhere
        ASSERT_GE(line(c.other), 0) << "not loaded";
        if (c.place == Place::Before) {
            EXPECT_LT(line(c.module), line(c.other));
        } else {
            EXPECT_GT(line(c.module), line(c.other));
        }
    }
}

TEST(EditionProgram, TheShippedScriptStartsTheEditionAlone)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const auto r = RunProgram(ws, Args(ws, ws.Script(QStringLiteral("s.cmd"), Lists() << QStringLiteral("quit"))));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    Expect(r.log, {
        {QStringLiteral("ZQ Manager, version 1 ("), true},                  // dlist
        {QStringLiteral("Function with ID 41514 does not exist"), false},   // the accounts module is shipped
        {QStringLiteral("\t39501\t&Administration\t40\t"), true},           // flist: the edition's submenus
        {QStringLiteral("\t33084\t&Modules\t"), true},                      // and the host's functions
        {QStringLiteral("\t41514\tAccount manager\t"), true},              // its menu row is placed
        {QStringLiteral("(ACCOUNT, cache type 3)"), true},                  // dbusage: the start cache
        {QStringLiteral("(GEOGRAPHIC_CLASSIFICATION, cache type 1)"), true},
        {QStringLiteral("Connected to database"), true},
        {QStringLiteral("Shutting down"), true},
    });
}

// Every stored option the shipped program declares, as `olist` lists it:
// name and value text.
std::map<QString, QString> StoredOptions(const QString& log)
{
    static const QRegularExpression line(QStringLiteral("\\d{3}:\tD (\\S+) = ([^\\n]*)"));
    std::map<QString, QString> options;
    for (auto it = line.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        options[m.captured(1)] = m.captured(2);
    }
    return options;
}

TEST(EditionProgram, EveryStoredOptionStartsWithItsDefault)
{
    const QString autoexec = zq::test::ShippedScript();
    for (const char* module : {"dload libzqTodo.so", "dload libzqCalendar.so"})
        ASSERT_TRUE(autoexec.contains(QString::fromLatin1(module))) << module << ": its options are part of the table";

    struct Stored {
        const char* section;
        const char* name;
        const char* value;
    };
    struct Case {
        const char* what;
        std::vector<Stored> layout;  // the layout file; none: a new profile has none
    };
    const Case cases[] = {
        {"a new profile", {}},
        {"values that are not valid",
         {{"DYNOPTIONS", "gridmax", "abc"},
          {"DYNOPTIONS", "noaccesscolor_bkg", "1000000000000"},
          {"ZQTODO", "taskpriocolorhigh", "-5"},
          {"ZQCALENDAR", "diarycolorbkg", "blue"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zq::test::ScratchDatabase db;
        Workspace ws(db);
        if (!c.layout.empty()) {
            ASSERT_TRUE(QDir().mkpath(ws.Profile().configDir));
            CIniFile gui(QDir(ws.Profile().configDir).filePath(QStringLiteral("gui.ini")));
            for (const Stored& v : c.layout)
                ASSERT_TRUE(gui.WriteString(QString::fromLatin1(v.name), QString::fromLatin1(v.value), QString::fromLatin1(v.section)));
        }
        const auto r = RunProgram(ws, Args(ws, ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("olist"), QStringLiteral("quit")})));
        ASSERT_TRUE(r.finished) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
        const std::map<QString, QString> options = StoredOptions(r.log);
        // Every stored option has its default in the table, and holds it.
        for (const auto& [name, value] : options) {
            const zq::dyn::s_OptionDefault* d = zq::dyn::FindOptionDefault(name);
            ASSERT_NE(d, nullptr) << name.toStdString() << " has no default";
            EXPECT_EQ(value, zq::dyn::DefaultText(*d)) << name.toStdString();
        }
        // Every option of the table is declared, but the two the diary
        // declares only when asked for them.
        for (const zq::dyn::s_OptionDefault& d : zq::dyn::OptionDefaults) {
            const QString name = QString::fromUtf16(d.name);
            const bool onRequest = name == u"dayintfrom" || name == u"dayintuntil";
            EXPECT_EQ(options.count(name), onRequest ? 0u : 1u) << name.toStdString();
        }
        for (const Stored& v : c.layout)
            EXPECT_TRUE(r.log.contains(QStringLiteral("Option '%1': '%2' is not").arg(QString::fromLatin1(v.name), QString::fromLatin1(v.value))))
                << v.name;
    }
}

TEST(EditionProgram, AFeatureModuleBringsItsViewsAndFunctions)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqFixtureAccounts.so"), QStringLiteral("dload libzqAdmin.so"),
                                        QStringLiteral("dload libzqFixtureCaller.so")});
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), Lists() << QStringLiteral("fixture.count") << QStringLiteral("quit"));
    const auto r = RunProgram(ws, Args(ws, dbconnect, autoexec));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    Expect(r.log, {
        {QStringLiteral("Fixture accounts ("), true},                         // dlist
        {QStringLiteral("ZQ Manager, version 1 ("), true},
        {QStringLiteral("\t41514\tAccount manager\t33\t"), true},             // flist: its view function
        {QStringLiteral("\t41514\tAccount manager\n"), true},                 // vlist: its views
        {QStringLiteral("\t41502\tPerson account\n"), true},
        {QStringLiteral("Function with ID 41514 does not exist"), false},     // its menu row is placed
        {QStringLiteral("Function with ID 43000 does not exist"), true},      // the diary's is not
        {QStringLiteral("ACCOUNT table object found (CDAOTabAccount)"), true},
        {QStringLiteral("(ACCOUNT, cache type 3)"), true},
        {QStringLiteral("1 accounts"), true},  // the first administrator's own, through the export
    });
}

TEST(EditionProgram, BrokenModulesAreLoggedAndTheProgramRuns)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqNoSuchModule.so"), QStringLiteral("dload libzqFixtureNoInit.so"),
                                        QStringLiteral("dload libzqFixtureThrow1.so"), QStringLiteral("dload libzqAdmin.so")});
    const auto r = RunProgram(ws, Args(ws, ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("quit")}),
                                       autoexec));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    Expect(r.log, {
        {QStringLiteral("libzqNoSuchModule.so' failed"), true},
        {QStringLiteral("Entry function 'Init' not found in module"), true},
        {QStringLiteral("failed in its initialization"), true},
        {QStringLiteral("ZQ Manager, version 1 ("), true},
        {QStringLiteral("Connected to database"), true},
    });
}

} // namespace
