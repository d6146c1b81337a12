// CTabTask2View: the task manager (view 37027). It finds tasks whose subject
// or text contains a text, hides completed and failed ones on request, lists
// them with their registration, marks rows, opens, completes and creates
// tasks, hides rows, drags tasks to other records, and keeps its rows current
// from the host's change notices. The item view base runs the record
// commands on the selected tasks.
#pragma once

#include "modules/tasks/TaskManagerRow.h"

#include "ui/frames/CItemFormView.h"
#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CExtCombo;
class CExtGrid;
class QCheckBox;
class QLineEdit;

namespace zq::grid {
struct s_GridCellChange;
}

class CTabTask2View : public CItemFormView
{
    Q_OBJECT
public:
    static constexpr int IdFind = 11016;
    static constexpr int IdSearchText = 1706;
    static constexpr int IdSearchColumn = 11017;
    static constexpr int IdHideFinished = 10136;
    static constexpr int IdGrid = 10000;

    Q_INVOKABLE explicit CTabTask2View(QWidget* parent = nullptr);
    ~CTabTask2View() override;

    // The selected rows, each with its rID.
    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    // The grid's own find; else a RID of a task is listed and selected.
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // "&Find": replaces the list with the tasks found (the list stays when none is).
    void SearchFilterName();
    // Reads the task again: its row is refilled, removed when the task is
    // gone, or (with `add`) appended; with `select` it becomes current.
    void UpdateTaskRow(std::int64_t rID, bool add, bool select);

protected:
    void OnInitialUpdate() override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    void OnRefresh();
    void HideSelection();
    void NewTask(int kind);
    void OpenSelected();
    void CompleteSelected();
    void SelectedItems(CTaskItemArray& items);
    QString SearchColumnName() const;
    QString LayoutFile() const;
    QString LayoutSection() const;
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;

    QLineEdit* m_text = nullptr;
    CExtCombo* m_column = nullptr;
    QCheckBox* m_hideFinished = nullptr;
    CExtGrid* m_grid = nullptr;
    // The listed tasks; a row whose task ID is 0 is a hidden one.
    zq::frames::CListedRows<zq::tasks::s_TaskRow> m_listed;
    // Reads the found tasks while the list is shown; ends with the view.
    std::unique_ptr<zq::frames::CListedRowsStream<zq::tasks::s_TaskRow>> m_stream;
    int m_gridMax = 0;
};
