// CTaskChildView: the "Tasks" page of a record window (view 37006). It lists
// the tasks linked to the window's record (relation 3501) and those whose
// responsible or supervisor the record is, each once; creates tasks and
// recurrent tasks for the record, links existing ones, opens, completes and
// removes them, ticks rows, drags tasks away and takes dropped tasks, and
// keeps its rows current from the host's change notices.
#pragma once

#include "modules/tasks/TaskChildRow.h"

#include "ui/frames/CRelFormView.h"
#include "ui/frames/ListedRows.h"

#include "catalogue/CDAOTabRegistration.h"

#include <QString>

#include <cstdint>
#include <vector>

class CExtGrid;
class QCheckBox;

namespace zq::grid {
struct s_GridCellChange;
struct s_RecordDrop;
class CRecordDropTarget;
} // namespace zq::grid

class CTaskChildView : public CRelFormView
{
    Q_OBJECT
public:
    static constexpr int IdHideFinished = 10136;
    static constexpr int IdGrid = 10000;

    Q_INVOKABLE explicit CTaskChildView(QWidget* parent = nullptr);
    ~CTaskChildView() override;

    // One item per selected row: the task's rID, the TASK row ID as key.
    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    std::int64_t GetParentRecord() override { return m_parent.ID; }
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Reads the tasks of the record anew; after a database error the list
    // stays as it was.
    void Search();
    // Refreshes one task after a change: its row is refilled, removed when
    // the task no longer belongs to the record, or appended (when forced or
    // not hidden); with `select` it becomes current.
    void ReloadTask(std::int64_t rID, bool forced, bool select);

protected:
    void OnInitialUpdate() override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    std::int64_t ParentRowID();
    std::int64_t ParentAccount();
    bool AllowsKind(int kind);
    void NewTask(int kind);
    void DeleteSelected();
    void AddExisting();
    void SelectedItems(CTaskItemArray& items);
    bool AcceptsDrop(const zq::grid::s_RecordDrop& records);
    zq::win::LRESULT OnDrop(const zq::grid::s_RecordDrop& records);
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;
    void FillRow(int gridRow, const zq::tasks::s_LinkedTaskRow& row);
    QString LayoutFile() const;
    QString LayoutSection() const;

    QCheckBox* m_hideFinished = nullptr;
    CExtGrid* m_grid = nullptr;
    zq::grid::CRecordDropTarget* m_dropTarget = nullptr;
    // The listed tasks by rID; a row whose task ID is 0 is an emptied slot.
    zq::frames::CListedRows<zq::tasks::s_LinkedTaskRow> m_listed;
    // The REGISTRATION row of the window's record, read at the first showing.
    s_Registration m_parent;
    int m_gridMax = 0;
};
