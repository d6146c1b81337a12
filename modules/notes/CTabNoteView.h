// CTabNoteView: the note manager (view 37501). It finds notes whose subject
// or text contains a text, optionally of one kind, lists them with their
// registration, creates notes of the five kinds, clears, completes or fails
// reminders, hides rows, drags notes, and keeps its rows current from the
// host's change notices. The item view base runs the record commands on the
// selected notes.
#pragma once

#include "modules/notes/NoteGrid.h"

#include "catalogue/CDAOTabObjectRelation2.h"
#include "facade/RecordChangeNow.h"
#include "modules/notes/CNoteListView.h"
#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CExtCombo;
class QCheckBox;
class QLineEdit;
struct s_RecordChange;

class CTabNoteView : public CNoteListView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabNoteView(QWidget* parent = nullptr);
    ~CTabNoteView() override;

    // The grid's own find; then, for a RID (mode 1), the note is listed and selected.
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Writes a grid row from a listed note.
    virtual void FillRow(int gridRow, const zq::notes::s_NoteRow& row);
    // "&Find": replaces the list with the notes found (the list stays when none is).
    void SearchFilterName();
    // Reads every listed note again.
    void OnRefresh() override;
    // Reads the note again: its row is refilled, removed when the note is gone,
    // or added when asked; selected when asked. A note that could not be read
    // keeps its row as it shows; answers the read.
    RecordRead UpdateRow(std::int64_t rID, bool add, bool select);

    // Stores a new note of that kind (DATE now) and its links in one
    // transaction; a link's REG_ID or LINK_REG_ID of 0 becomes the note's rID.
    // 1 when stored; 0 after a database error (rolled back, reported; the
    // note and the links keep the values they came with).
    static int NoteAdd(s_Note* note, int kind, CObjectRelation2Array* links, QWidget* view);
    // Clears (37506), completes (37507) or fails (37508) the reminders of the
    // notes among the records; records that are no notes are skipped, and so
    // are notes the user may not change (reported once at the end).
    static void CloseReminder(const CArrayEx<std::int64_t, std::int64_t>& rIDs, int command);

protected:
    void OnInitialUpdate() override;

private:
    void BuildControls();
    void NewNote(int kind);
    void HideSelection();
    void RemoveListed(std::int64_t rID);
    void OnRecordChanged(const s_RecordChange& change) override;
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    // The listed row of an rID, null when the note is not listed.
    zq::notes::s_NoteRow* Listed(std::int64_t rID);

    QLineEdit* m_text = nullptr;
    CExtCombo* m_field = nullptr;
    QCheckBox* m_ofType = nullptr;
    CExtCombo* m_type = nullptr;
    // The listed notes; a row whose note ID is 0 is the slot of a removed one.
    zq::frames::CListedRows<zq::notes::s_NoteRow> m_listed;
    // Reads the found notes while the list is shown; ends with the view.
    std::unique_ptr<zq::frames::CListedRowsStream<zq::notes::s_NoteRow>> m_stream;
    int m_rowLimit = 0;
};
