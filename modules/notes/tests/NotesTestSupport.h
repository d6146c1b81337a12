// What the notes module's tests share: the module on the module test host,
// notes written through the note writer, a second user, and reading the
// module's windows by control ID (never by a cast to a module class).
#pragma once

#include "tests/support/ModuleTestHost.h"

#include "moduletables/CDAOTabNote.h"

#include "platform/qtlayer/CommandRouting.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class CExtGrid;
class CItemFormView;
class QWidget;

namespace zq::notestest {

inline constexpr int NoteManager = 37501;
inline constexpr int Reminders = 37518;
inline constexpr std::int64_t NoteTable = 103;
// A second user of the database (no account) and his registration.
inline constexpr std::int64_t OtherUser = 880001;

// zqMemo (then zqAdmin) on an embedded scratch database with a second user.
zq::test::ModuleHostOptions NotesHost(zq::test::ModuleHostOptions::Database database
                                      = zq::test::ModuleHostOptions::Database::Embedded);

// A note written through the module table's writer (its own transaction);
// returns it with ID and REG_ID.
struct NoteFields {
    int kind = 1;
    QString subject;
    QString text;
    std::int32_t set0 = 0;
    CTimestamp remindDate;
    QString remindText;
};
s_Note AddNote(zq::test::ModuleTestHost& host, const NoteFields& fields);
// The registration's owner user, group and lock, changed in the database and the cache.
void SetOwner(zq::test::ModuleTestHost& host, std::int64_t rID, std::int64_t user, int umask = 1);

// A person account (kind 2) with registration rID, ACCOUNT ID rID + 500000
// and RID "9<rID>", owned by the first user; the caches are refreshed.
void AddPersonAccount(zq::test::ModuleTestHost& host, std::int64_t rID, const std::string& name);
inline std::int64_t PersonAccountID(std::int64_t rID) { return rID + 500000; }
inline std::string PersonAccountRid(std::int64_t rID) { return "9" + std::to_string(rID); }
// The number of links from the note to the record under the index.
int LinkCount(zq::test::ModuleTestHost& host, std::int64_t note, std::int64_t to, std::int64_t index);
// The current user's own account (its rID), 0 when he has none.
std::int64_t CurrentUserAccount(zq::test::ModuleTestHost& host);

// The view of an open view window (the window itself or inside it).
CItemFormView* ViewIn(QWidget* window);
CExtGrid* GridOf(QWidget* view);
// Runs a command as the menus do; false when the view did not take it.
bool Command(QWidget* view, unsigned id);
zq::win::CmdState CommandState(QWidget* view, unsigned id, bool* owned = nullptr);
// The rIDs of the grid's rows in display order.
std::vector<std::int64_t> RowRIDs(CExtGrid& grid);
// The text shown in a cell (row, column definition index).
QString CellText(CExtGrid& grid, int row, int column);
// Selects the grid rows holding these rIDs (and makes the first current).
void SelectRIDs(CExtGrid& grid, const std::vector<std::int64_t>& rIDs);

// Once a context menu opens, chooses the items of the path one menu after the
// other as the keyboard does (the last one runs); gives up after a time limit.
void ChooseInMenus(const QStringList& path);

// One value of the database, as text ("" for NULL).
std::string Query(zq::test::ModuleTestHost& host, const std::string& sql);

} // namespace zq::notestest
