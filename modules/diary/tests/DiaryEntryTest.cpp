// The diary module loaded by the host with the edition on a real database:
// what it registers on request, its options in the layout file, its
// preference page, its console command, and what it does without zqTodo.
#include "tests/support/ModuleTestHost.h"

#include "host/HostContext.h"

#include "core/CIniFile.h"
#include "platform/qtlayer/ControlIds.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

using zq::host::Reg;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// Both tests name their modules in this option list. The first needs zqTodo beside the diary, and
// the second builds its own list without it.
ModuleHostOptions WithTasks()
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqTodo"), QStringLiteral("zqCalendar")};
    return o;
}

TEST(DiaryEntry, RegistersViewsFunctionOptionsPageAndCommand)
{
    ModuleTestHost host(WithTasks());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    CIniFile layout(host.GuiIni());
    // The value goes into the layout file after loading but before Connect, so it is already there
    // when the option is registered. The 7 is read back further down.
    ASSERT_TRUE(layout.WriteInt(QStringLiteral("dayintfrom"), 7, QStringLiteral("ZQCALENDAR")));
    ASSERT_TRUE(host.Connect()) << host.Error().toStdString();
    EXPECT_FALSE(host.Logged(QStringLiteral("zqCalendar needs zqTodo")));
    // The flag is or-ed through the whole list, so a module after the diary cannot reset it. The
    // position of the diary in the list does not matter.
    bool named = false;
    for (int i = 0; i < Reg().modules.GetSize(); ++i)
        named = named || Reg().modules.GetAt(i).name == QStringLiteral("ZQ Diary, version 1");
    EXPECT_TRUE(named);

    // The edition asked for the views and the function.
    struct View {
        int id;
        const char* name;
        int flags;
    };
    for (const View& v : {View {43000, "Diary", 12}, View {43001, "Day", 12}, View {43002, "Month", 12},
                          View {43008, "Day grid", 0}}) {
        const int i = Reg().views.Find(v.id);
        // Find gives a negative index for an unknown ID, so the test stops here before GetAt would
        // be called with it.
        ASSERT_GE(i, 0) << v.id;
        EXPECT_EQ(Text(Reg().views.GetAt(i).name), QString::fromLatin1(v.name));
        EXPECT_EQ(Reg().views.GetAt(i).flags, v.flags);
        EXPECT_EQ(Reg().views.GetAt(i).menuID, 0);
    }
    const int diary = Reg().functions.Find(43000);
    ASSERT_GE(diary, 0);
    EXPECT_EQ(Text(Reg().functions.GetAt(diary).name), QStringLiteral("&Diary"));
    // DYNFUNC_QUERY is masked out, so the check holds whether or not that bit is set. Any other
    // extra flag would still fail it.
    EXPECT_EQ(Reg().functions.GetAt(diary).flags & ~DYNFUNC_QUERY, DYNFUNC_VIEW);
    EXPECT_EQ(Reg().functions.GetAt(diary).image, 5);
    // Nothing for IDs of nobody.
    const int views = Reg().views.GetSize(), functions = Reg().functions.GetSize();
    // 43001 exists as a view but not as a function, so the kind of request counts as well as the
    // number. The sizes taken before show that neither request adds an entry.
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 43003));
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_FUNCTION, 43001));
    EXPECT_EQ(Reg().views.GetSize(), views);
    EXPECT_EQ(Reg().functions.GetSize(), functions);

    // Options: the edition's two, the others only when asked for, all from ZQCALENDAR.
    for (const char* name : {"daymindiff", "diarycolorbkg"})
        EXPECT_GE(Reg().options.Find(QString::fromLatin1(name)), 0) << name;
    // The layout file already holds a value for dayintfrom, yet the option is absent: a stored
    // value alone does not register it.
    for (const char* name : {"dayintfrom", "dayintuntil"})
        EXPECT_LT(Reg().options.Find(QString::fromLatin1(name)), 0) << name;
    const int options = Reg().options.GetSize();
    // The first name lacks the last letter of daymindiff, so a near match must not be answered.
    // The second is the name of a console command, which must not turn up as an option.
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, u"daymindif"));
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, u"diarydebugoverride"));
    EXPECT_EQ(Reg().options.GetSize(), options);
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, u"dayintfrom"));
    EXPECT_EQ(Reg().options.GetSize(), options + 1) << "only the option asked for";
    const int from = Reg().options.Find(QStringLiteral("dayintfrom"));
    ASSERT_GE(from, 0);
    EXPECT_EQ(Reg().options.GetAt(from).section, QStringLiteral("ZQCALENDAR"));
    EXPECT_EQ(Reg().options.GetAt(from).iniFile, host.GuiIni());
    // This is the 7 written before Connect, which shows that registering the option picks up the
    // stored value instead of replacing it with a default.
    EXPECT_EQ(Reg().options.Get(QStringLiteral("dayintfrom")).toInt(), 7);
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, u"dayintuntil"));
    EXPECT_GE(Reg().options.Find(QStringLiteral("dayintuntil")), 0);

    // The page: made on request of its ID, owned by the host.
    const int page = Reg().preferences.Find(43009);
    ASSERT_GE(page, 0);
    QWidget* widget = Reg().preferences.GetPage(page);
    EXPECT_EQ(widget->windowTitle(), QStringLiteral("Diary"));
    EXPECT_NE(zq::win::dlgItem(widget, 1769), nullptr);
    const int pages = Reg().preferences.GetSize();
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_PREFPAGE, 43010));
    EXPECT_EQ(Reg().preferences.GetSize(), pages);

    // The console command, registered on request of its name.
    EXPECT_LT(Reg().commands.Find(QStringLiteral("diarydebugoverride")), 0);
    // The same name was broadcast earlier as an option request and left the command unregistered.
    // Only this kind of message brings it in.
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_COMMAND, u"diarydebugoverride"));
    const int command = Reg().commands.Find(QStringLiteral("diarydebugoverride"));
    ASSERT_GE(command, 0);
    EXPECT_EQ(Text(Reg().commands.GetAt(command).description), QStringLiteral("Debug task override functionality"));
    struct Step {
        const char* line;
        const char* logged;
    };
    // The steps share one switch, so their order matters. Without an argument the command reports
    // the state; with one it sets the state and logs nothing about it. After "1" the report is ON,
    // and after "abc", which is no number, it is OFF again.
    for (const Step& s : {Step {"diarydebugoverride", "diaryDebugOverride OFF"},
                          Step {"diarydebugoverride 1", nullptr},
                          Step {"diarydebugoverride", "diaryDebugOverride ON"},
                          Step {"diarydebugoverride abc", nullptr},
                          Step {"diarydebugoverride", "diaryDebugOverride OFF"}}) {
        // Each step is judged by its own output. Without clearing, the OFF from the first step
        // would satisfy the last one, and the silent steps would find earlier reports.
        host.ClearLog();
        EXPECT_TRUE(host.Command(QString::fromLatin1(s.line))) << s.line;
        if (s.logged) {
            EXPECT_TRUE(host.Logged(QString::fromLatin1(s.logged))) << s.line;
        } else {
            EXPECT_FALSE(host.Logged(QStringLiteral("diaryDebugOverride"))) << s.line;
        }
    }
}

TEST(DiaryEntry, WithoutTheTasksModuleItSaysSo)
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqCalendar")};
    ModuleTestHost host(o);
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    // The count must be exactly one, so a message repeated for each registration request would
    // fail as well as a missing one.
    EXPECT_EQ(host.CountLogged(QStringLiteral("zqCalendar needs zqTodo")), 1);
    EXPECT_GE(Reg().views.Find(43000), 0) << "the diary itself still registers";
}

} // namespace
