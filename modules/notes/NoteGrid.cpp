// The note list's columns and cells.
#include "modules/notes/NoteGrid.h"

#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"

#include <array>

using zq::grid::MakeGridColumn;
using zq::grid::s_GridColumn;

namespace zq::notes {

namespace {

// The column's display position, -1 when it is hidden.
int Position(const CExtGrid& grid, int column)
{
    // A column beyond the grid's count is answered like a hidden one, so callers need a single
    // test, p >= 0, before using the position.
    return column < grid.ColumnCount() ? grid.Column(column).position : -1;
}

} // namespace

int NoteCheckFormat()
{
    s_DynServices* s = State().services;
    // Without the host's option function the mark is 0, and so is the whole format.
    const int mark = s && s->GetOptionInt ? s->GetOptionInt(u"grid_true_check") : 0;
    // The mask keeps the mark to 16 bits and the shift leaves the low half zero: a mark of 5
    // becomes 0x50000.
    return (mark & 0xFFFF) << 16;
}

void InitNoteGridColumns(CExtGrid& grid, s_GridColumn* columns)
{
    // The owner hears of a toggled check before it is shown.
    columns[0].askToggle = 1;
    s_DynServices* s = State().services;
    if (s && s->GetOptionHandle)
        grid.SetImageList(reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"igrid")));
    grid.SetToolTips(true, 5000);
    grid.Init(columns, true, 700, true);
}

void InitNoteGrid(CExtGrid& grid)
{
    using namespace zq::grid;
    // The order must follow NoteColumn, because FillNoteCells addresses cells by those values; a
    // column inserted here needs its enum value at the same place. The one extra element holds the
    // empty column that ends the table.
    std::array<s_GridColumn, NoteColumnCount + 1> columns = {
        MakeGridColumn(u"Check", 18, GD_CHECK, 400, true, NoteCheckFormat()),
        MakeGridColumn(u"Security", -1, GD_EDITTEXT, 400, false, EditTextWhole),
        MakeGridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Text", -1, GD_ACTION, 5000, true, EditByDblClick),
        MakeGridColumn(u"Last changed", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Date", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Type", -1, GD_EDITTEXT, 2000, false),
        MakeGridColumn(u"Icon", 44, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Language", 9, GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        MakeGridColumn(u"Owner", -1, GD_EDITTEXT, 2000, false),
        MakeGridColumn(u"Remind date", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Remind text", -1, GD_EDITTEXT, 1500, false),
        MakeGridColumn(u"Subject", -1, GD_ACTION, 5000, true, EditByDblClick),
        s_GridColumn {},
    };
    InitNoteGridColumns(grid, columns.data());
}

// A one-way reduction: FROM and REMIND_RESPONSIBLE, for example, are left behind. Code that wants
// to change and store a note has to read the whole s_Note again by its ID instead of building one
// from a listed row.
s_ListedNote s_ListedNote::Of(const s_Note& note)
{
    s_ListedNote listed;
    listed.ID = note.ID;
    listed.REG_ID = note.REG_ID;
    listed.DATE = note.DATE;
    listed.REMIND_DATE = note.REMIND_DATE;
    listed.TEXT = note.TEXT;
    listed.REMIND_TEXT = note.REMIND_TEXT;
    listed.SUBJECT = note.SUBJECT;
    listed.SET0 = note.SET0;
    return listed;
}

bool ReadNoteRow(std::int64_t noteID, s_NoteRow& row)
{
    CDynDatabase* facade = State().facade;
    CDAOTabNote* notes = State().notes;
    if (!facade || !notes || noteID <= 0)
        return false;
    s_Note note;
    // The row is filled only after this read succeeds, so a false return leaves the caller's row
    // as it was.
    if (!notes->GetElement(facade->m_database, noteID, note))
        return false;
    row.note = s_ListedNote::Of(note);
    s_Registration registration;
    // The registration is found through the note's REG_ID, not through the note's own ID; the two
    // are separate keys.
    facade->rID2RElem(note.REG_ID, registration, true);
    zq::frames::TakeRegistration(row, registration);
    return true;
}

std::shared_ptr<zq::frames::ListedRowsHooks<s_NoteRow>> NoteRowsHooks(
    std::function<void(CExtGrid&, int, const s_NoteRow&)> fill)
{
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<s_NoteRow>>();
    hooks->keyOf = [](const s_NoteRow& row) { return row.note.ID; };
    hooks->rIDOf = [](const s_NoteRow& row) { return row.registration.ID; };
    // The state is fetched anew for every row rather than captured, so hooks that outlive an
    // unload find null pointers and return false instead of reaching into a facade that is gone.
    hooks->read = [](CRecordsetU& rs, s_NoteRow& row) {
        CDynDatabase* facade = State().facade;
        CDAOTabNote* notes = State().notes;
        if (!facade || !notes)
            return false;
        // One running index serves both DB2Row calls: the registration's columns are read from
        // where the note's columns ended. The statement must therefore select the note's columns
        // first, with nothing in between.
        int index = 0;
        s_Note note;
        notes->DB2Row(note, rs, index);
        s_Registration registration;
        facade->m_tabRegistration.DB2Row(registration, rs, index);
        row.note = s_ListedNote::Of(note);
        zq::frames::TakeRegistration(row, registration);
        return true;
    };
    hooks->fill = std::move(fill);
    return hooks;
}

void FillNoteCells(CExtGrid& grid, int gridRow, const s_NoteRow& row, int icon, bool markColour)
{
    CDynDatabase* facade = State().facade;
    if (!facade || !grid.Data().IsValidRow(gridRow))
        return;
    zq::grid::s_GridRow& data = grid.Data().GetRow(gridRow);
    data.key = row.note.ID;
    // When the row carries no registration ID, the note's own REG_ID stands in, so the grid row
    // can still be traced to its record.
    data.rID = row.registration.ID != 0 ? row.registration.ID : row.note.REG_ID;

    const zq::frames::s_ListedRegistration& reg = row.registration;
    // Marked wins over deleted, and deleted over plain. With markColour off, a row that is both
    // marked and deleted shows the deleted colour. The colour is set on each fill, so a row that
    // was unmarked loses its old one.
    grid.SetRowBackColor(gridRow, markColour && row.marked ? ColorNoteMarked : reg.IsDeleted() ? ColorNoteDeleted : ColorNotePlain);
    const int marked = row.marked;
    grid.SetCell(gridRow, ColCheck, &marked);
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(reg);
    grid.SetCell(gridRow, ColSecurity, texts.rights);
    grid.SetCell(gridRow, ColWritePermission, texts.state);
    grid.SetCell(gridRow, ColText, row.note.TEXT);
    grid.SetCell(gridRow, ColLastChanged, reg.DATA_CHANGE);
    grid.SetCell(gridRow, ColDate, row.note.DATE);
    zq::frames::IFrameData* frameData = zq::frames::FrameData();
    // Without frame data the type cell is left blank; the other cells do not depend on it here.
    grid.SetCell(gridRow, ColType, frameData ? frameData->ObjectTypeName(reg.OID, reg.OTYPE) : QString());
    grid.SetCell(gridRow, ColIcon, &icon);
    grid.SetCell(gridRow, ColLanguage, texts.language);
    grid.SetCell(gridRow, ColOwner, texts.owner);
    grid.SetCell(gridRow, ColRemindDate, row.note.REMIND_DATE);
    grid.SetCell(gridRow, ColRemindText, row.note.REMIND_TEXT);
    grid.SetCell(gridRow, ColSubject, row.note.SUBJECT);

    // Either closing bit is enough. A SET0 of 6 (reminder and completed) masked with 12 gives 4,
    // so the text is struck through; a SET0 of 2 gives 0, an open reminder.
    const int closed = (row.note.SET0 & (NoteCompleted | NoteFailed)) != 0 ? zq::grid::CellStrike : 0;
    for (const int column : {ColRemindDate, ColRemindText}) {
        // Font styles are addressed by display position while SetCell takes the column number, so
        // the position has to be looked up in case the columns were moved or hidden.
        const int p = Position(grid, column);
        // Both coordinates are one higher than the data's: data row 0 at position 10 is styled at
        // (1, 11). A hidden column must be skipped, since -1 would turn into 0. The style is also
        // written when it is 0, which clears the strike after a reminder is reopened.
        if (p >= 0)
            grid.SetCellFontStyle(gridRow + 1, p + 1, closed);
    }
}

int ReminderIcon(const s_NoteRow& row)
{
    const bool received = (row.note.SET0 & NoteReceived) != 0;
    // Only mail and post distinguish received from sent; the other kinds keep the picture already
    // stored in the row, whatever their received bit says.
    switch (row.registration.OTYPE) {
    case KindMail:
        return received ? 7 : 8;
    case KindPost:
        return received ? 60 : 59;
    default:
        return row.typeIcon;
    }
}

} // namespace zq::notes
