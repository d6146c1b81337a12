// CNoteChild2View: the pane "Notes" (view 37516) in the record windows of
// accounts, tasks, documents and opportunities. It lists every note that
// concerns the window's record (the parent record): notes linked to it as
// plain link, addressee or participant, and notes naming it as sender or
// responsible person, once each. From it the user makes notes of the five
// kinds already linked to the record, links an existing note, removes notes
// from the record, runs the reminder commands, opens notes and drops notes
// dragged from other lists.
#pragma once

#include "modules/notes/NoteChildItem.h"

#include "ui/frames/CRelDropTarget.h"
#include "ui/frames/CRelPageView.h"

#include <cstdint>
#include <unordered_map>

struct s_RecordChange;

namespace zq::grid {
struct s_RecordDrop;
struct s_GridCellChange;
}

class CNoteChild2View : public CRelPageView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNoteChild2View(QWidget* parent = nullptr);

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Reads one note again and adds, updates or removes its row.
    void RefreshNote(std::int64_t rID, bool select);
    // Writes a grid row from the entry of the row's note.
    void FillRow(int gridRow) override;

protected:
    void OnInitialUpdate() override;
    void Search() override;
    void ShowListed() override { ShowRows(m_entries); }
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    // The parent record's data-table ID (0 when it has no row).
    std::int64_t ParentID();
    // The link index a new note of this kind gets to the parent record.
    std::int64_t NewNoteIndex(int kind) const;
    bool MayAddNote(int kind);
    void NewNote(int kind);
    void AddExisting();
    void DeleteSelection();
    zq::win::LRESULT MarkRow(zq::grid::s_GridCellChange& change, std::int64_t rID) override;
    void ShowRecord(std::int64_t rID) override { RefreshNote(rID, true); }
    void OnRecordChanged(const s_RecordChange& change) override;
    zq::win::LRESULT OnDrop(const zq::grid::s_RecordDrop& drop) override;

    std::unordered_map<std::int64_t, zq::notes::s_NoteChildItem> m_entries;
    CRelDropTarget m_dropTarget;
};
