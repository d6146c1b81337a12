// The order of one load from the modules' declarations, and what is refused.
#include "host/ModuleOrder.h"

#include <gtest/gtest.h>

namespace {

using zq::host::ModuleDeclaration;
using zq::host::OrderModules;

// Checks the load order worked out from module declarations alone, with no library opened. Each
// case gives OrderModules() a batch and the modules loaded earlier, and gets back positions in the
// batch, refusals and warnings. A need that is not met refuses the module, while 'after' only
// moves it behind modules that are present.
ModuleDeclaration Module(const char* name, QStringList needs = {}, QStringList after = {})
{
    return {QString::fromLatin1(name), std::move(needs), std::move(after)};
}

// The positions only mean something for the vector that was passed to OrderModules().
QStringList Names(const std::vector<ModuleDeclaration>& batch, const std::vector<std::size_t>& order)
{
    QStringList names;
    for (std::size_t i : order)
        names << batch[i].name;
    return names;
}

TEST(ModuleOrder, OrderAndRefusals)
{
    struct Case {
        const char* what;
        std::vector<ModuleDeclaration> batch;
        std::vector<ModuleDeclaration> loaded;
        QStringList order;
        QStringList refusals;
    };
    const Case cases[] = {
        {"nothing declared: the order given", {Module("c"), Module("a"), Module("b")}, {}, {"c", "a", "b"}, {}},
        {"an edition after the feature modules, mail after the edition",
         {Module("admin", {}, {"contacts", "todo", "calendar"}), Module("mail", {"admin"}), Module("contacts"),
          Module("calendar", {}, {"todo"}), Module("todo")},
         {},
         {"contacts", "todo", "calendar", "admin", "mail"},
         {}},
        {"after, when absent, holds nothing up", {Module("x", {}, {"absent"})}, {}, {"x"}, {}},
        {"a need loaded earlier", {Module("mail", {"admin"})}, {Module("admin")}, {"mail"}, {}},
        {"a missing need, and what needs the refused module",
         {Module("a", {"absent"}), Module("b", {"a"}), Module("c")},
         {},
         {"c"},
         {"Module 'a' is not loaded: it needs 'absent', which is not loaded",
          "Module 'b' is not loaded: it needs 'a', which is not loaded"}},
        {"three in a circle; one that only comes after them still loads",
         {Module("p", {"q"}), Module("q", {"r"}), Module("r", {"p"}), Module("s", {}, {"p"}), Module("t", {"s"})},
         {},
         {"s", "t"},
         {"Modules 'p', 'q', 'r' are not loaded: they need each other"}},
        {"circles of 'after' too", {Module("a", {}, {"b"}), Module("b", {}, {"a"})}, {}, {}, {"Modules 'a', 'b' are not loaded: they need each other"}},
        {"one that needs itself", {Module("a", {"a"}), Module("b")}, {}, {"b"}, {"Module 'a' is not loaded: it needs itself"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zq::host::ModuleOrder result = OrderModules(c.batch, c.loaded);
        EXPECT_EQ(Names(c.batch, result.order), c.order);
        QStringList refusals;
        for (const zq::host::ModuleRefusal& refusal : result.refused)
            refusals << refusal.text;
        EXPECT_EQ(refusals, c.refusals);
        // A refusal is not a warning, so the refusing cases must leave the warnings empty too.
        EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    }
}

// The module loaded earlier wanted to come after this one, and that can no longer be arranged. The
// late module is still loaded, so the result is a warning and not a refusal.
TEST(ModuleOrder, AModuleLoadedTooLateIsWarnedAbout)
{
    const std::vector<ModuleDeclaration> batch {Module("contacts")};
    const zq::host::ModuleOrder result = OrderModules(batch, {Module("admin", {}, {"contacts"})});
    EXPECT_EQ(Names(batch, result.order), QStringList {"contacts"});
    EXPECT_EQ(result.warnings, QStringList {"Module 'contacts' is loaded after 'admin', which should come after it"});
}

// The directory, the 'lib' prefix and the ending from '.so' on are dropped, a version number
// included; a bare name passes unchanged.
TEST(ModuleOrder, LibraryNames)
{
    EXPECT_EQ(zq::host::ModuleLibraryName(QStringLiteral("libzqTodo.so")), QStringLiteral("zqTodo"));
    EXPECT_EQ(zq::host::ModuleLibraryName(QStringLiteral("/opt/zq/libzqTodo.so.1")), QStringLiteral("zqTodo"));
    EXPECT_EQ(zq::host::ModuleLibraryName(QStringLiteral("zqTodo")), QStringLiteral("zqTodo"));
}

} // namespace
