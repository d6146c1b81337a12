// A directory manager's window as the module tests drive it (the account and
// file managers): the tree of records beside the list of the chosen node's
// records, the list's search text, "Ignore tree" and "&Find".
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

class CExtGrid;
class CRelFormView;
class CTabDir4View;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zq::test {

class ModuleTestHost;

class DirManagerWindow
{
public:
    // Opens the manager (view `frame`) through the host as a module's call
    // does, 900 x 500, and finds its parts; the list's grid is the control
    // `gridID`. A missing part fails the running test.
    void OpenManager(ModuleTestHost& host, int frame, int gridID);
    // The window's control `id`; null when there is none.
    QWidget* FindCtrl(int id) const;
    // The tree's node of the record chosen; the list shows its first page.
    void Select(std::int64_t rID);
    // Every item of the record's node opened in the tree.
    void Expand(std::int64_t rID);

    QPointer<QWidget> window;
    CTabDir4View* tree = nullptr;
    CRelFormView* list = nullptr;
    CExtGrid* grid = nullptr;
    QLineEdit* text = nullptr;
    QCheckBox* ignoreTree = nullptr;
    QPushButton* find = nullptr;
};

// The row limit of every list ("gridmax") as the user sets it in Preferences.
void SetRowLimit(ModuleTestHost& host, int rows);

} // namespace zq::test
