// The mail module's windows as a test finds and drives them, wherever the
// module runs (the module test host or the whole program in process): the
// progress dialog, the import dialogs among the top-level widgets, their
// labels, buttons, tabs and skip marks, the commands' private folders, and
// the accounts the messages are matched with.
#pragma once

#include "protocol/DynProtocol.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class QTabBar;
class QTreeWidget;
class QWidget;

namespace zq::mailtest {

// The visible progress dialog of the commands, null when none.
QWidget* ProgressDialog();
// The visible import dialogs (dialog 3507).
std::vector<QWidget*> ImportDialogs();
// The text of a label or button of a dialog, found by its control ID.
QString DialogText(const QWidget* dialog, int id);
// Clicks the button with the control ID.
void Press(const QWidget* dialog, int id);
// The import dialog's tabs and its list of rows.
QTabBar* TabBar(QWidget* dialog);
QTreeWidget* List(QWidget* dialog);
void ShowTab(QWidget* dialog, int tab);
// Clicks the skip mark of the row, as a user toggles it.
void ClickMark(QWidget* dialog, int row);
// The rows of a person account with registration rID and ACCOUNT ID
// AccountID(rID), the address in the mail column.
std::vector<std::string> AccountInserts(std::int64_t rID, const std::string& name, const std::string& mailColumn,
                                        const std::string& mail);
inline std::int64_t AccountID(std::int64_t rID) { return rID + 500000; }
// The private mail folders in the program's temporary folder (option "temppath").
QStringList MailTempFolders(const s_DynServices* services);

} // namespace zq::mailtest
