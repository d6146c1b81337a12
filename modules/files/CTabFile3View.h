// CTabFile3View: the file manager's document list (view 38000), the right
// pane of the file manager frame. It lists the content of the folder
// selected in the tree (links of index 10105) or the documents found by a
// name search (below the tree's node, or over all documents); it stores
// files, makes folders, links existing records in, opens, exports, hides
// and deletes.
#pragma once

#include "modules/files/FileAdding.h"
#include "modules/files/FileListRows.h"

#include "ui/frames/CRelFormView.h"
#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"

#include "core/db/QueryParam.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CExtGrid;
class CTabDir4View;
class QCheckBox;
class QLineEdit;
struct s_RecordChange;
namespace zq::grid {
struct s_GridCellChange;
}

class CTabFile3View : public CRelFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabFile3View(QWidget* parent = nullptr);
    ~CTabFile3View() override;

    // The tree's selected record (the current directory), 0 when none.
    std::int64_t GetParentRecord() override;
    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Lists the content of the current directory (nothing without one).
    void OnDirChange();
    // "&Find" and Enter in the search text.
    void SearchFilterName();
    // Reads the record again: its row is refilled, removed when it no longer
    // belongs in the list, or appended (with a directory current, or when
    // `add`); made current when `select`. A read that fails leaves the row
    // as it shows (Unread, with the failure's words).
    RecordRead UpdateRow(std::int64_t rID, bool add, bool select);
    // Writes the cells and the colour of a grid row.
    virtual void FillRow(int gridRow, const zq::files::s_FileListItem& item);

protected:
    void OnInitialUpdate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    void BuildControls();
    // Lists the rows of the statement: the first page at once, the rest
    // while the user sees it (check marks carried over, the row limit
    // applied). -1 when the statement failed (logged and reported; the list
    // stays), else the rows shown at once; with `keepIfNone` a statement
    // without rows leaves the list as it was.
    int ListRows(zq::frames::ListedRowsQuery query, bool withLink, bool keepIfNone);
    void Refresh();
    void HideSelection();
    void DeleteSelected();
    void AddExisting();
    void StoreFiles();
    // Lists the documents stored from this view.
    void ListAdded(const std::vector<zq::files::FileEntry>& entries);
    void NewFolder();
    bool AddEnabled(bool folder);
    bool ViewFileEnabled();
    void ViewFile(std::int64_t fileID);
    void ExportToDirectory();
    void OnRecordChanged(const s_RecordChange& change) override;
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void ShowMenu(const QPoint& globalPos);
    // The link that files new records into the current directory (none without one).
    CObjectRelation2Array Templates();
    // The item of the grid's current row; null when there is none.
    const zq::files::s_FileListItem* CurrentItem();

    CExtGrid* m_grid = nullptr;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_ignoreTree = nullptr;
    QPointer<CTabDir4View> m_tree;
    zq::frames::CListedRows<zq::files::s_FileListItem> m_listed;
    // Reads the listed rows while the list is shown; ends with the view.
    std::unique_ptr<zq::frames::CListedRowsStream<zq::files::s_FileListItem>> m_stream;
    int m_rowLimit = 0;
};
