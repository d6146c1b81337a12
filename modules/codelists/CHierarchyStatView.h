// CHierarchyStatView: "Unsorted records" (view 39013). Searches, with a named
// record filter, the registered records of chosen kinds that are filed below
// no record of other chosen kinds, for the logged user, another owner or
// everybody; shows how many records it looked at and found, and lists the
// found records: open them ("Name"), hide them, drag them (first column).
// The found records are listed as the search reads them: the first page at
// once, the rest, and the counts, while the user sees it.
#pragma once

#include "modules/codelists/CRecordFilterList.h"
#include "modules/codelists/RecordFilter.h"

#include "ui/frames/CItemFormView.h"
#include "facade/RecordChangeNow.h"
#include "ui/frames/ListedRegistration.h"
#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"

#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

class CExtGrid;
class CPendingDlgThr;
class CExtList;
class QLabel;
struct s_RecordChange;

namespace zq::codelists {

// A listed record: what its cells and colour show of its registration (key
// and rID: the registration's ID), its kind's picture and the user's mark.
struct s_UnsortedRow {
    zq::frames::s_ListedRegistration registration;
    int typeIcon = 0;
    int mark = 0;
};

class CHierarchyStatView : public CItemFormView {
    Q_OBJECT
public:
    enum : int {
        IdAdd = 10096,
        IdEdit = 10097,
        IdDelete = 10098,
        IdFilters = 10105,
        IdSearch = 10006,
        IdScheduledFor = 10114,
        IdAll = 10111,
        IdOwner = 10112,
        IdFound = 10113,
        IdHide = 33074,
        IdGrid = 10001,
    };
    enum Column : int { ColCheck, ColSecurity, ColWritePermission, ColIcon, ColLanguage, ColName, ColLastChanged };

    Q_INVOKABLE explicit CHierarchyStatView(QWidget* parent = nullptr);
    ~CHierarchyStatView() override;

    void Search();
    // Whether the record (of one of the filter's kinds) is to be listed: no
    // parent of one of the filter's parent kinds holds it.
    bool CheckParents(std::int64_t rID, const s_RecordFilter& filter);

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    void OnInitialUpdate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    void BuildControls();
    void InitGrid();
    QString LayoutFile() const;
    QString LayoutSection() const;

    void AddFilter();
    void EditFilter(std::int64_t id);
    void DeleteFilter();
    void SaveInterface();
    // The key of the filter list's caret item; 0 when none.
    std::int64_t CaretFilterID() const;

    // The search's counts, its window and what it is read for.
    struct Counts {
        std::int64_t owner = 0;
        int total = -1;  // live records of the kinds, of anybody (-1: not counted yet)
        int read = 0;   // records of the owner read
        int found = 0;  // of them, those that passed
    };
    // Ends the search's window: the counts (with "(abort)" when the user
    // stopped it) and, when more were found than the list may show, the
    // message.
    void EndSearch(bool stopped);
    // Shows the progress in the search's window; a press of its Stop ends the reading.
    void ServeSearchWindow();
    // Counts the live records of the filter's kinds (0 after a database error, logged).
    void CountTotal();

    // The records replace the list in the order of their rIDs; with
    // `keepMarks` the marks of records listed before stay.
    void ListRecords(std::vector<std::int64_t> rIDs, bool keepMarks);
    // The listed records read again (Refresh).
    void FillGrid();
    // The row of a record as the registration cache holds it: There, Gone
    // when it is gone or deleted, Unread (with why) when it could not be read.
    RecordRead ReadRow(std::int64_t rID, s_UnsortedRow& row);
    // Reads the row's record again; false when it is gone or deleted (its
    // entry and row are then removed). A record that could not be read
    // keeps its row as it shows.
    bool FillRow(int gridRow);
    // Writes a row's cells.
    void WriteRow(int gridRow, const s_UnsortedRow& row);
    void HideSelection();
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;
    bool BeginDrag(zq::win::WPARAM grid, zq::win::LPARAM column);

    // Listed records (key and rID: the record's rID) with their check marks.
    zq::frames::CListedRows<s_UnsortedRow> m_listed;
    std::unique_ptr<zq::frames::CListedRowsStream<s_UnsortedRow>> m_stream;
    Counts m_counts;
    // The search's "Pending operation" window while its rows are read
    // (shared: serving it handles events, which may end the search).
    std::shared_ptr<CPendingDlgThr> m_pending;
    QTimer m_progress;
    CRecordFilterList m_filters;
    s_RecordFilter m_current;
    CExtList* m_list = nullptr;
    CExtGrid* m_grid = nullptr;
    QLabel* m_scheduledFor = nullptr;
    QLabel* m_all = nullptr;
    QLabel* m_owner = nullptr;
    QLabel* m_found = nullptr;
};

} // namespace zq::codelists
