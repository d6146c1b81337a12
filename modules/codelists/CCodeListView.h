// CCodeListView: what the code-list views (currencies, languages, special
// strings, index lists, text strings, translations) share. Each lists
// records of one table in a grid keyed by the row's ID (second key: the
// record's rID), in the order of their IDs, with a "Check" column in the
// first place whose state the view keeps with the listed row; rows are
// white, light red for a record marked deleted and light blue when checked
// (blue wins). The rows are listed through the shared list stream: the
// first page at once, the rest while the user sees it, each row's cells
// written when it is first shown. The derived view reads its IDs, fills
// its cells and handles the edits of its own columns.
#pragma once

#include "ui/frames/CItemFormView.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"

#include "ui/grid/GridTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDynDatabase;
class CExtDatabase;
class CExtGrid;
class QVBoxLayout;
class QHBoxLayout;
class QLineEdit;

struct s_Registration;

class CCodeListView : public CItemFormView
{
    Q_OBJECT
public:
    static constexpr int IdGrid = 10001;
    // Row colours.
    static constexpr zq::win::COLORREF White = 0xFFFFFF;
    static constexpr zq::win::COLORREF Deleted = 0x8080FF;
    static constexpr zq::win::COLORREF Checked = 0xFFA0A0;

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;

    // The grid (tests find it by its control ID too).
    CExtGrid& Grid() { return *m_grid; }

protected:
    CCodeListView(QWidget* parent, int viewID, std::int64_t tableID, const char* objectName);

    void OnInitialUpdate() override;
    bool OnContextMenu(const QPoint& globalPos) override;
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;

    // The column table (ended by an empty column); `check` and `link` are
    // the pictures of a set check and link cell.
    virtual std::vector<zq::grid::s_GridColumn> Columns(int check, int link) const = 0;
    virtual int FixedColumnWidth() const { return 700; }
    // The IDs the list shows after a refresh; false when it cannot read them
    // (the map is then emptied). Lists that only a search fills read none.
    virtual bool ReadIDs(CExtIDArray&) { return false; }
    // Reads row `id` of the table; its REG_ID, 0 when it no longer exists.
    virtual std::int64_t ReadRecord(std::int64_t id) = 0;
    // The cells after "Check" of the record ReadRecord read last.
    virtual void SetRecordCells(int row, const s_Registration& reg) = 0;
    // An edit of a column after "Check": non-zero accepts the grid's store.
    virtual zq::win::LRESULT EditCell(zq::grid::s_GridCellChange& change, std::int64_t id) = 0;
    virtual void New() = 0;
    virtual bool HasHide() const { return true; }
    // Where a right click shows the functions placed for the view (the
    // grid's own menu always comes first).
    virtual zq::frames::FunctionMenuAt FunctionMenuPlace() const { return zq::frames::FunctionMenuAt::DataCell; }
    virtual bool HasNew() const { return true; }
    // Refresh: IDs read again, or (special strings) the grid refilled.
    virtual void OnRefresh() { ReadAndFill(); }

    // Every ID from ReadIDs listed, unchecked.
    void ReadAndFill();
    // The records of the IDs replace the list, in the order of their IDs
    // (view state kept); records gone are left out. With `keepMarks` the
    // marks of records listed before stay.
    void ListIDs(std::vector<std::int64_t> ids, bool keepMarks);
    // The records of the statement's rows (its first column the ID, a second
    // one, when given, the record's rID, which spares reading each record
    // before its row is shown) replace the list, in the statement's order: the first page at once, the rest
    // while the user sees it, up to the limit with its message. -1 when the
    // statement failed (logged under its source and reported; the list
    // stays), else the rows shown at once; with `keepIfNone` a statement
    // without rows leaves the list as it was.
    int ListQuery(zq::frames::ListedRowsQuery query, const zq::frames::ListedRowsLimit& limit, bool keepIfNone);
    // The listed records read again (marks kept).
    void RefillListed();
    // Fills a row from its key; a record gone leaves the list and the grid.
    bool FillRow(int row);
    // A new record's row: unchecked, appended, filled, selected.
    void InsertRow(std::int64_t id);
    // The facade's write rule for the record as the database holds it now;
    // tells the user why not.
    bool MayChange(std::int64_t rID);
    // Reads the row `id` again (ReadRecord) and asks MayChange before a cell
    // of it is written; a row that is gone is said ("This record no longer exists !").
    bool MayEdit(std::int64_t id);
    // The texts of the registration in the given columns (-1: none).
    void SetRegistrationCells(int row, const s_Registration& reg, int security, int writePermission, int language);

    // Column makers: a check column (picture of a set cell; its edits come
    // to the view), and any other.
    static zq::grid::s_GridColumn CheckColumn(const char16_t* title, int picture, int width, bool editable);
    static zq::grid::s_GridColumn Column(const char16_t* title, int domain, int width, bool editable, int flags = 0);

    // Puts the row above the grid after adding a "Search" label, the search
    // edit `searchId` (Enter runs `search` with its text) and the button
    // `hideId` "&Hide selection"; the search edit.
    QLineEdit* AddSearchRow(QHBoxLayout* row, int searchId, int hideId, std::function<void(const QString&)> search);

    CDynDatabase& Facade();
    CExtDatabase& Db();
    std::int64_t ActualLanguage();

    CExtGrid* m_grid = nullptr;
    QVBoxLayout* m_layout = nullptr;  // a view's own controls go above the grid

private:
    // Writes the cells of a row of a record ReadRecord has just read.
    void WriteRow(int row, std::int64_t id, std::int64_t regID, int check);
    // What both ways of listing share: the keys, the row of a listed ID, the
    // cells written when a row is first shown; marks taken over when asked.
    std::shared_ptr<zq::frames::ListedRowsHooks<zq::frames::s_KeyedRow>> ListHooks(bool keepMarks);
    void HideSelection();
    void SaveLayout();
    QString LayoutFile() const;
    QString LayoutSection() const;

    // The listed records (key: the row's ID) with their check states.
    zq::frames::CListedRows<zq::frames::s_KeyedRow> m_listed;
    std::unique_ptr<zq::frames::CListedRowsStream<zq::frames::s_KeyedRow>> m_stream;
    int m_viewID;
    std::int64_t m_tableID;
};
