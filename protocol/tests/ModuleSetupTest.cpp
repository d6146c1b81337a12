// The start every module makes at load, and the answers to the host's
// requests that modules share.
#include "protocol/DynMessageTables.h"
#include "protocol/ModuleSetup.h"

#include "platform/qtlayer/tests/QtTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The tests hand StartModuleLoad and AnswerPreferencePage hand-built service tables and check what
// comes back through them. The service callbacks capture nothing and record into function-local
// statics, which outlive a single case, so the tests compare counts or clear the lists between
// cases. FixtureState stands for a module's own state, with fields that a load must reset or fill.
struct FixtureState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    int loaded = 0;  // what an earlier load left behind
};

CAppLog& HostLog()
{
    static CAppLog log;
    return log;
}

// Owns the pages handed over by AddPreferencePage. The test empties it at its end, as the widgets
// would otherwise live until static destruction.
std::vector<std::unique_ptr<QWidget>>& Pages()
{
    static std::vector<std::unique_ptr<QWidget>> pages;
    return pages;
}

std::vector<int>& PageIDs()
{
    static std::vector<int> ids;
    return ids;
}

class FixturePage : public QWidget {};

} // namespace

TEST(ModuleSetup, ALoadStartsCleanAndLogsThroughTheHost)
{
    s_DynServices host {};
    host.GetLog = [] { return &HostLog(); };
    s_DynServices bare {};  // a host that offers neither log nor facade
    for (s_DynServices* services : {&host, &bare}) {
        // The host log is shared by both passes and is not cleared, so only the growth since this
        // point counts.
        const int before = HostLog().GetCount();
        // The 7 plays the leftover of an earlier load; the state must come back with 0 in its
        // place.
        FixtureState state {nullptr, nullptr, 7};
        CAppLog moduleLog;
        // A capacity of 3 differs from the default, so the later check proves that the start sets
        // the capacity again.
        moduleLog.SetOutput(nullptr, nullptr, 3);
        zq::dyn::StartModuleLoad(state, moduleLog, services);
        EXPECT_EQ(state.loaded, 0) << "nothing of an earlier load is kept";
        EXPECT_EQ(state.services, services);
        EXPECT_EQ(state.facade, nullptr);
        EXPECT_EQ(moduleLog.GetCapacity(), CAppLog::DefaultCapacity);
        moduleLog.LogSource(QStringLiteral("fixture"), LogLevel::Warning, u"loaded %i", 1);
        const auto reached = HostLog().GetEntries();
        if (services == &host) {
            // An assertion that stops the test, because back() on an empty list would be
            // undefined.
            ASSERT_EQ(HostLog().GetCount(), before + 1);
            EXPECT_EQ(reached.back().level, LogLevel::Warning);
            EXPECT_EQ(reached.back().text, QStringLiteral("loaded 1"));
            EXPECT_EQ(moduleLog.GetCount(), 0);
        } else {
            EXPECT_EQ(HostLog().GetCount(), before);
            EXPECT_EQ(moduleLog.GetCount(), 1) << "without a host log the module keeps its entries";
        }
    }
}

TEST(ModuleSetup, APreferencePageIsMadeOnlyForItsOwnRequest)
{
    zq::test::ensureApplication();
    s_DynServices services {};
    services.AddPreferencePage = [](int pageID, QWidget* page) {
        PageIDs().push_back(pageID);
        Pages().emplace_back(page);
    };
    struct Case { std::uint16_t type; std::int32_t id; bool made; };
    // Only the first case matches in both type and id; the others differ in exactly one of the
    // two, so neither check can stand in for the other.
    const Case cases[] = {
        {DYNMSG_PREFPAGE, 7, true},
        {DYNMSG_PREFPAGE, 8, false},
        {DYNMSG_OPTION, 7, false},
        {DYNMSG_FUNCTION, 7, false},
    };
    for (const Case& c : cases) {
        PageIDs().clear();
        s_DynMessage message {};
        message.type = c.type;
        message.key.id = c.id;
        EXPECT_EQ(zq::dyn::AnswerPreferencePage<FixturePage>(&services, &message, 7), c.made) << c.type << " " << c.id;
        // The recorded id shows that the page was registered under the requested number, and an
        // empty list that a refused request registered nothing.
        EXPECT_EQ(PageIDs(), c.made ? std::vector<int> {7} : std::vector<int> {}) << c.type << " " << c.id;
    }
    s_DynMessage request {};
    request.type = DYNMSG_PREFPAGE;
    request.key.id = 7;
    s_DynServices bare {};
    EXPECT_FALSE(zq::dyn::AnswerPreferencePage<FixturePage>(&bare, &request, 7)) << "a host without pages";
    EXPECT_FALSE(zq::dyn::AnswerPreferencePage<FixturePage>(nullptr, &request, 7));
    EXPECT_FALSE(zq::dyn::AnswerPreferencePage<FixturePage>(&services, nullptr, 7));
    Pages().clear();
}
