// CItemFormView: the base of the list views that show many records. The
// derived view reports which records are selected; the item view hands them to
// the host's record operations (through the services table) and announces the
// changes. It also offers "Find text" and "Find RID" over what the derived
// view can search.
#pragma once

#include "dialogs/CRIDEnter.h"
#include "dialogs/CTextEnter.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/RecordChange.h"
#include "catalogue/CDAOTabRegistration.h"
#include "ui/grid/GridTypes.h"

#include "core/ExtArrays.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

class CExtGrid;
class QContextMenuEvent;

class CItemFormView : public CFrameView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CItemFormView(QWidget* parent = nullptr);

    // The selected items (second field: the record's rID) and the index of
    // the current record among them (-1 when it is not among them): the rows
    // the user sees selected, none while no row is current (the empty last
    // line clicked). Every command that acts on rows takes these, and is
    // disabled while there are none, whichever way it is reached.
    virtual void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current);
    // Non-zero when a match was found and shown.
    virtual int Find(int mode, const QString& text);
    int GetSelectedCount();
    // Appends the rIDs of the selected records (through GetSelection); 1 when
    // there are any.
    int GetSelectedRIDs(std::vector<std::int64_t>& rIDs);

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    // The record commands and Hide selection need a selected record
    // (GetSelectedCount); a view's own commands that act on rows say so in
    // their state.
    bool hasRecordsFor(zq::win::UINT id) override;
    zq::frames::CloseAnswer QueryClose() override { return zq::frames::CloseAnswer::Allow; }
    // Hands a changed cell of the list (WM_GRID_CELLCHANGED) to OnCellChanged
    // and a record changed elsewhere (WM_RECORD_CHANGED) to OnRecordChanged.
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;
    // A right click in the list (ListGrid and its viewport) goes to
    // OnContextMenu.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The text of the last search.
    QString FindText() const { return findText.Get(); }

protected:
    // The view's list, whose own commands (columns, checking the selection)
    // are answered after the view's; null: the view has none.
    CExtGrid* ListGrid() const;
    // Makes `grid` the view's list and watches it and its viewport for right
    // clicks; set once, when the grid is made.
    void SetListGrid(CExtGrid* grid);
    // The user changed a cell of the list: non-zero keeps the new value.
    virtual zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change);
    virtual void OnRecordChanged(const s_RecordChange& change);
    // Shows the view's menu at a right click in the list or elsewhere in the
    // view; false lets the event go on.
    virtual bool OnContextMenu(const QPoint& globalPos);
    void contextMenuEvent(QContextMenuEvent* event) override;

    void FindTextCommand();

    CTextEnter findText;  // keeps the text last entered
    CRIDEnter findRid;    // keeps the RID last entered

private:
    void FindRidCommand();

    QPointer<CExtGrid> m_listGrid;
};

// "%c %s : %s : %s": 'w' or '-', the owner user, group and database.
QString FormatRecordRights(const s_Registration& row);
// U+21E7 / U+21E9 for records of other databases, "#" for records of this one
// that the user neither owns nor shares a group with, "!" when locked, else empty.
QString GetRecordStateChar(const s_Registration& row);
// The name of the record's default language (in the actual language); empty
// when it is the actual language.
QString RegDefaultLanguageText(const s_Registration& row);
