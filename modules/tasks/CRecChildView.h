// CRecChildView: the "Subtasks" page of a recurrent task's record window
// (view 37028). It lists the task's occurrences of one year (or of the whole
// rule) merged with their override tasks; opens and completes occurrences
// (which makes their override tasks; a double click on a row opens it),
// removes overrides from the task, ties an existing task to an occurrence,
// moves the task's due date to an occurrence, ticks rows and drags override
// tasks to other lists.
#pragma once

#include "modules/tasks/OccurrenceIndex.h"
#include "modules/tasks/OccurrenceRows.h"

#include "ui/frames/CFrameView.h"

#include "catalogue/CDAOTabRegistration.h"
#include "core/ExtArrays.h"
#include "protocol/DynProtocol.h"

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

class CExtGrid;
class QCheckBox;
class QContextMenuEvent;
class QLabel;
class QLineEdit;
class QToolButton;

namespace zq::grid {
struct s_GridCellChange;
}

class CRecChildView : public CFrameView
{
    Q_OBJECT
public:
    static constexpr int IdYearLabel = 10130;
    static constexpr int IdYear = 10127;
    static constexpr int IdYearUpDown = 10128;
    static constexpr int IdIgnoreYear = 10129;
    static constexpr int IdGrid = 10000;

    Q_INVOKABLE explicit CRecChildView(QWidget* parent = nullptr);
    ~CRecChildView() override;

    std::int64_t GetParentRecord() const { return m_parent.ID; }
    // The rIDs of the override tasks of the selected rows; false when nothing is selected.
    bool GetSelectedRIDs(ZqIDList& rIDs);
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    // Open and Complete need a selected row, Delete one with its own task.
    bool hasRecordsFor(zq::win::UINT id) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Reads the recurrent task again, then searches.
    void Refresh();
    void Search();
    // Refreshes the row of one changed task (an override of this task or not).
    void ReloadTask(std::int64_t rID, bool forced, bool select);
    // One step of the up-down control (+1 a later year); false when refused.
    bool StepYear(int delta);

protected:
    void OnInitialUpdate() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A double click on any cell of an occurrence's row opens it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadParent();
    int Year() const;
    void SetIgnoreYear(bool ignore);
    zq::tasks::s_OccurrenceRow* RowOfGridRow(int gridRow);
    zq::tasks::s_OccurrenceRow* CurrentRow();
    std::vector<zq::tasks::s_OccurrenceRow*> SelectedRows();
    void SelectedItems(CTaskItemArray& items);
    void FillRow(int gridRow, const zq::tasks::s_OccurrenceRow& row);
    void RemoveRow(std::size_t index);
    void DeleteSelected();
    void MoveDueDate();
    void TieExisting();
    // Opens the occurrence's own task; a plain occurrence gets it first.
    void OpenOccurrence(const zq::tasks::s_OccurrenceRow& row);
    zq::win::LRESULT OnCellChanged(const zq::grid::s_GridCellChange& change);
    QString LayoutFile() const;
    QString LayoutSection() const;

    QLabel* m_yearLabel = nullptr;
    QLineEdit* m_year = nullptr;
    QWidget* m_upDown = nullptr;
    QCheckBox* m_ignoreYearBox = nullptr;
    CExtGrid* m_grid = nullptr;
    // The rows and their index by day key; an emptied slot has key 0.
    std::vector<zq::tasks::s_OccurrenceRow> m_rows;
    zq::tasks::OccurrenceIndex m_index;
    s_Registration m_parent;
    s_Task m_task;
    int m_ignoreYear = 0;
    int m_minYear = 0;
    int m_maxYear = 2100;
};
