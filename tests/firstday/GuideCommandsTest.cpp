// The rules by which the guide's commands are held against the menus
// (tests/support/GuideCommands.h), on guide texts of their own: menu paths
// step by step, commands named on a menu or a page, and what is no command.
#include "tests/support/GuideCommands.h"

#include <gtest/gtest.h>

namespace {

using zq::firstday::GuideCommandFaults;
using zq::firstday::ShownMenus;

ShownMenus Menus()
{
    ShownMenus menus;
    menus.Add(QStringLiteral("&Record"), {QStringLiteral("&New\tCtrl+N"), QStringLiteral("&Close *\tAlt+F4"),
                                          QStringLiteral("Record detail information\tCtrl+I")});
    menus.Add(QStringLiteral("New"), {QStringLiteral("&New"), QStringLiteral("&Person account"), QStringLiteral("&Directory")});
    menus.Add(QStringLiteral("Modules"), {QStringLiteral("Import/Export")});
    menus.Add(QStringLiteral("Import/Export"), {QStringLiteral("&Mail folder")});
    menus.Add(QStringLiteral("Mail folder"), {QStringLiteral("Import selection")});
    menus.Add(QString(), {QStringLiteral("&Add existing"), QStringLiteral("&Complete"), QStringLiteral("Change root"),
                          QStringLiteral("-")});
    return menus;
}

TEST(GuideCommands, EveryPathAndNamedCommandIsOneTheMenusShow)
{
    const struct {
        const char* guide;
        int faults;
    } cases[] = {
        // Menu paths: each step an item of the menu before; the last step read
        // as far as the menu has an item; marks and keys are no part of a name.
        {"Record > New > Person account asks which.", 0},
        {"Record > New (Ctrl+N), or a double click, adds one.", 0},
        {"Record > New > New > Directory makes a folder.", 0},
        {"Close it with Esc, Record > Close or the close button.", 0},
        {"Modules > Import/Export > Mail folder > \"Import selection\" (also in the right-click menu) opens it.", 0},
        {"its RID, which Record >\nRecord detail information shows.", 0},
        {"its RID, which Record > Info shows.", 1},
        {"Record > New > Folder makes a folder.", 1},
        {"Extras > Hide takes it away.", 1},
        // Commands named where a menu or a page has them.
        {"\"Add existing\" on the same menu links a person.", 0},
        {"\"Tie existing\" on the same menu ties a task.", 1},
        {"A task you tie (Add existing\non the Subtasks page) waits.", 0},
        {"A task you tie (Tie existing\non the Subtasks page) waits.", 1},
        {"Right-click a task and choose Complete when it is done.", 0},
        {"Right-click a task and choose Finish when it is done.", 1},
        {"Right-click the tree and choose \"Change root\".", 0},
        {"Right-click the tree and choose \"Change the root\".", 1},
        {"Right-click the company's page and choose New > Person account.", 0},
        // No command: code, a button, a field chosen, a sentence about no menu.
        {"Keep the category `<root> > other` and choose the Process name.", 0},
        {"Press \">\" and OK; Choose \"New user job\" in the manager.", 0},
        {"Type part of the name and choose Account in \"in\" first.", 0},
    };
    const ShownMenus menus = Menus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guide);
        const QStringList faults = GuideCommandFaults(QString::fromUtf8(c.guide), menus);
        EXPECT_EQ(faults.size(), c.faults) << faults.join(u'\n').toStdString();
    }
}

} // namespace
