// The commands the user's guide names, held against the menus the running
// program shows, so that the guide never sends a user to a command the
// program does not have. The guide names a command in these ways:
//
// - a menu path, "Record > New > Person account": its first step is the
//   title of a menu (a menu bar's popup, a submenu, or a command whose
//   popup opens in turn: Record > New's), each later step an item of the
//   menu the step before names; the last step is the longest item of that
//   menu the guide's text goes on with ("Record > New (Ctrl+N) asks");
// - a command by its name, where the guide says it is on a menu or a page:
//   "X" on the same menu, (X on the Subtasks page), choose X or offers X in
//   a sentence about a right click or a menu; the name is an item of some
//   menu.
//
// Texts are compared as the user reads them: without '&', the key shown
// after a tab and the mark " *" some items carry ("Close *").
//
//   zq::firstday::ShownMenus menus;
//   menus.Add(QStringLiteral("Record"), {QStringLiteral("&New\tCtrl+N"), ...});
//   const QStringList faults = zq::firstday::GuideCommandFaults(guideText, menus);
//   EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

namespace zq::firstday {

// The menus the program showed: each menu's items under its title (a
// right-click menu's own items under the empty title).
class ShownMenus
{
public:
    void Add(const QString& title, const QStringList& items);
    bool IsTitle(const QString& text) const;
    bool Holds(const QString& title, const QString& item) const;
    // Whether any menu holds the item.
    bool IsItem(const QString& text) const;
    // Every title with its items, for a failing check.
    QString Describe() const;

private:
    std::map<QString, QSet<QString>> m_menus;
    QSet<QString> m_items;
};

// One line for each place where the guide (its Markdown text) names a
// command that no menu shows, with the guide's words there.
QStringList GuideCommandFaults(const QString& guide, const ShownMenus& menus);

} // namespace zq::firstday
