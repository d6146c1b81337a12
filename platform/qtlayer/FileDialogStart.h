// Where the program's file and folder dialogs open: the file or folder a
// field names, else the folder the user chose in one of them last (kept in
// the user's settings), else the home folder. Never the program's working
// directory, which is nothing the user chose.
#pragma once

#include <QString>

namespace zq::win {

// The start of a dialog: `wanted` (an absolute file or folder a field names)
// when it or its folder exists, else the folder chosen last when it still
// exists, else the home folder.
QString FileDialogStart(const QString& wanted = QString());

// A file named `name` in the folder a dialog starts in without a field: what
// a save dialog offers.
QString FileDialogStartFile(const QString& name);

// Keeps the folder of what the user chose (a file, or a folder itself) for
// the next dialog.
void RememberFileDialogChoice(const QString& chosen);

} // namespace zq::win
