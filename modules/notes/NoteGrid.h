// The note list shared by the note manager and the reminders view: one row
// per note with its registration, kind and reminder, in thirteen columns.
#pragma once

#include "moduletables/CDAOTabNote.h"

#include "catalogue/CDAOTabRegistration.h"
#include "platform/qtlayer/WinTypes.h"
#include "ui/frames/ListedRegistration.h"
#include "ui/frames/ListedRowsStream.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CExtGrid;
namespace zq::grid {
struct s_GridColumn;
}

namespace zq::notes {

enum NoteColumn : int {
    ColCheck = 0,
    ColSecurity,
    ColWritePermission,
    ColText,
    ColLastChanged,
    ColDate,
    ColType,
    ColIcon,
    ColLanguage,
    ColOwner,
    ColRemindDate,
    ColRemindText,
    ColSubject,
    NoteColumnCount,
};

// What a listed row keeps of its NOTE row: its keys and what its cells
// show; a window reads the whole note.
struct s_ListedNote {
    std::int64_t ID = 0;
    std::int64_t REG_ID = 0;
    CTimestamp DATE;
    CTimestamp REMIND_DATE;
    QString TEXT;
    QString REMIND_TEXT;
    QString SUBJECT;
    std::int32_t SET0 = 0;

    static s_ListedNote Of(const s_Note& note);
};

// One listed note, keeping what its cells and colour show, so that a list
// of 100,000 notes holds no whole notes and registrations. A row whose note
// ID is 0 is an empty slot.
struct s_NoteRow {
    zq::frames::s_ListedRegistration registration;
    s_ListedNote note;
    int typeIcon = 0;  // the picture of the record's object type
    int marked = 0;
};

// Row colours (the system's 0xBBGGRR values).
inline constexpr zq::win::COLORREF ColorNoteDeleted = 0x8080FF;
inline constexpr zq::win::COLORREF ColorNoteMarked = 0xFFA0A0;
inline constexpr zq::win::COLORREF ColorNotePlain = 0xFFFFFF;

// Sets the grid up for notes: the shared image list "igrid", tooltips, the
// thirteen columns (the Check column showing the mark "grid_true_check"),
// row selection, a fixed first column of 700 twips and the empty last line
// that asks for a new note.
void InitNoteGrid(CExtGrid& grid);

// The Check column's format: the mark "grid_true_check" in the high 16 bits.
int NoteCheckFormat();
// Hands a note list's column table (ended by an empty column) to the grid:
// the Check column (0) asks before it toggles; the shared image list
// "igrid", tooltips, row selection, a fixed first column of 700 twips and
// the empty last line.
void InitNoteGridColumns(CExtGrid& grid, zq::grid::s_GridColumn* columns);

// Reads the note and what the row keeps of its registration (from the
// cache) and kind; false when the note has no row in NOTE.
bool ReadNoteRow(std::int64_t noteID, s_NoteRow& row);

// What a note list tells the list stream of its rows, read from a statement
// over "<note columns>, <registration columns>" (key the note ID, second key
// its rID, the kind from the cache); `fill` writes a grid row.
std::shared_ptr<zq::frames::ListedRowsHooks<s_NoteRow>> NoteRowsHooks(
    std::function<void(CExtGrid&, int, const s_NoteRow&)> fill);

// Writes cells 0 to 12 of a grid row (row key the note ID, second key its
// rID); the registration's texts (rights, state, language, owner) come from
// the frame data's memo (ui/frames/RecordTexts.h), the kind's name from its
// cache; the reminder cells are struck through once it is completed or
// failed. `icon` is shown in the Icon column; with `markColour` a marked row
// is coloured.
void FillNoteCells(CExtGrid& grid, int gridRow, const s_NoteRow& row, int icon, bool markColour);

// The mail and post icons of the reminders view: received or sent.
int ReminderIcon(const s_NoteRow& row);

} // namespace zq::notes
