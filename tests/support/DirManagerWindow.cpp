// A directory manager's window found and driven for module tests.
#include "tests/support/DirManagerWindow.h"

#include "tests/support/ModuleTestHost.h"
#include "tests/support/WaitFor.h"

#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CRelFormView.h"
#include "ui/frames/CTabDir4View.h"
#include "ui/grid/CExtGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace zq::test {

// Each lookup builds on the one before it. A failed ASSERT returns from this method only, so the
// caller goes on with the remaining members unset unless it checks for a fatal failure.
void DirManagerWindow::OpenManager(ModuleTestHost& host, int frame, int gridID)
{
    window = host.OpenView(frame);
    ASSERT_NE(window, nullptr);
    window->resize(900, 500);
    tree = window->findChild<CTabDir4View*>();
    ASSERT_NE(tree, nullptr);
    // The list is reached from the inside out: its search text is found by ID anywhere in the
    // window, and that field's parent is the list.
    text = qobject_cast<QLineEdit*>(FindCtrl(10706));
    ASSERT_NE(text, nullptr);
    list = qobject_cast<CRelFormView*>(text->parentWidget());
    ASSERT_NE(list, nullptr);
    grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(list, gridID));
    ignoreTree = qobject_cast<QCheckBox*>(zq::win::dlgItem(list, 11015));
    find = qobject_cast<QPushButton*>(zq::win::dlgItem(list, 11016));
    ASSERT_TRUE(grid && ignoreTree && find);
}

QWidget* DirManagerWindow::FindCtrl(int id) const
{
    // The search is recursive and the first match wins, should an ID occur twice.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (zq::win::ctrlId(w) == id)
            return w;
    return nullptr;
}

void DirManagerWindow::Select(std::int64_t rID)
{
    tree->SelectRecord(rID);
    HandlePending();  // the tree tells the list, which shows its first page
}

void DirManagerWindow::Expand(std::int64_t rID)
{
    // A node may hold several items, and each is opened. The result of Node is used unchecked, so
    // the tree must know the record.
    for (QTreeWidgetItem* item : tree->Node(rID)->items)
        item->setExpanded(true);
}

void SetRowLimit(ModuleTestHost& host, int rows)
{
    const QVariant limit(rows);
    host.Services()->SetOption(u"gridmax", &limit);
}

} // namespace zq::test
