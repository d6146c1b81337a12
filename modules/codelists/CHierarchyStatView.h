// CHierarchyStatView: "Unsorted records" (view 39013). Searches, with a named
// record filter, the registered records of chosen kinds that are filed below
// no record of other chosen kinds, for the logged user, another owner or
// everybody; shows how many records it looked at and found, and lists the
// found records: open them ("Name"), hide them, drag them (first column).
#pragma once

#include "modules/codelists/CRecordFilterList.h"
#include "modules/codelists/RecordFilter.h"

#include "ui/frames/CItemFormView.h"

#include <cstdint>
#include <map>

class CExtGrid;
class CExtList;
class QLabel;
struct s_RecordChange;

namespace zq::codelists {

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

    void FillGrid();
    // False when the record is gone or deleted (its entry and row are then removed).
    bool FillRow(int gridRow);
    void HideSelection();
    zq::win::LRESULT OnCellChanged(const zq::grid::s_GridCellChange& change);
    void OnRecordChanged(const s_RecordChange& change);
    bool BeginDrag(zq::win::WPARAM grid, zq::win::LPARAM column);

    // Listed records: rID -> the row's check mark.
    std::map<std::int64_t, int> m_shown;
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
