// Window helpers: the wait cursor, the clipboard, searches in trees and
// window hierarchies, and reading and setting dialog items by control ID.
#pragma once

#include <QString>

#include <cstdint>

class QDialogButtonBox;
class QListWidget;
class QMetaObject;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Shows the wait cursor for its lifetime.
class CExtWaitCursor {
public:
    CExtWaitCursor();
    ~CExtWaitCursor();
    CExtWaitCursor(const CExtWaitCursor&) = delete;
    CExtWaitCursor& operator=(const CExtWaitCursor&) = delete;

private:
    bool m_set = false;
};

// A dialog's "&OK" (control 1, the default button) and "&Cancel" (control 2);
// the caller connects accepted and rejected. `ok`, when given, receives OK.
QDialogButtonBox* MakeOkCancel(QWidget* parent, QPushButton** ok = nullptr);

// Puts the text on the clipboard; false without a clipboard.
bool CopyToClipboard(const QString& text);

// Depth-first from `start` (null: the root, which never matches): the start
// itself, its subtree, then its following siblings and theirs. Item data is
// the value of Qt::UserRole in column 0 (0 when unset). Null when none.
// Selects a row of a list box the way a list box does by key: a list with a
// multiple selection adds it to the selection, any other makes it current.
void SelectListRow(QListWidget* list, int row);

QTreeWidgetItem* FindTreeItemByData(QTreeWidget* tree, std::int64_t data, QTreeWidgetItem* start = nullptr);

// The window itself when it is of the class (or derived), else depth-first
// through its children (first to last, or last to first when `backwards`),
// then its next (or previous) siblings. Null when none.
QWidget* FindChildOfClass(QWidget* window, const QMetaObject& cls, bool backwards = false);

// Only for an edit item: limit (-1 keeps it) and text; false otherwise.
bool SetDlgEditText(int id, const QString& text, QWidget* dialog, int limit = -1);
bool GetDlgEditText(int id, QString& text, QWidget* dialog);
// Only for a button item: the check state (0, 1, 2 = partly); false otherwise.
bool SetDlgCheck(int id, int state, QWidget* dialog);
bool GetDlgCheck(int id, int& state, QWidget* dialog);
