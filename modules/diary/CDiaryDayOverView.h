// CDiaryDayOverView: the diary's navigator and list (view 43008 "Day
// grid"): a month calendar selecting the current day, a combo of named
// filters with Add, Edit and Del, and a grid of the current day's items. It
// owns the diary frame's current day and filter: the day and month views
// read both and refresh when it posts 43006 (day) or 43007 (filter) to the
// frame. Its own CDiaryBase holds the calendar month of the current day.
#pragma once

#include "modules/diary/CDiaryBase.h"
#include "modules/diary/CDiaryFilterList.h"
#include "modules/diary/DiaryNavigator.h"

#include "ui/frames/CItemFormView.h"

class CExtGrid;
class QCalendarWidget;
class QComboBox;
class QTabBar;

namespace zq::diary {

class CDiaryDayOverView : public CItemFormView, public IDiaryNavigator
{
    Q_OBJECT
    // How often the month was loaded (Init) and the grid refilled.
    Q_PROPERTY(int diaryLoads READ Loads)
    Q_PROPERTY(int diaryFills READ Fills)
public:
    enum : int { IdCalendar = 10002, IdCombo = 10095, IdAdd = 10096, IdEdit = 10097, IdDelete = 10098, IdTabs = 10011,
                 IdGrid = 10000 };

    Q_INVOKABLE explicit CDiaryDayOverView(QWidget* parent = nullptr);

    CTimestamp GetCurrentDay() const override;
    s_DiaryFilter GetCurrentFilter() override;
    void SetCurrentDay(const CTimestamp& day, bool notify) override;

    void OnRefresh();
    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    int Loads() const { return m_loads; }
    int Fills() const { return m_fills; }
    const CDiaryFilterList& Filters() const { return m_filters; }

protected:
    void OnInitialUpdate() override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    void Reload();
    void Refill();
    void FillCombo();
    void SelectKey(std::int64_t key);
    std::int64_t SelectedKey() const;
    void CalendarChanged();
    void FilterChanged();
    void PostToFrame(unsigned command);
    void AddFilter();
    // The filter a new profile starts with, made its default.
    void AddFirstFilter(CDynDatabase& facade);
    // Makes the selected filter the default, kept in the layout file.
    void KeepSelectedFilter();
    void EditFilter();
    void DeleteFilter();
    void SaveInterface();
    int RunDiaryCommand(zq::win::UINT id, zq::win::CmdState* state);
    QString LayoutSection() const;

    CDiaryBase m_data;
    CDiaryFilterList m_filters;
    CTimestamp m_day;
    QCalendarWidget* m_calendar = nullptr;
    QComboBox* m_combo = nullptr;
    QTabBar* m_tabs = nullptr;
    CExtGrid* m_grid = nullptr;
    int m_loads = 0;
    int m_fills = 0;
    bool m_filling = false;
};

} // namespace zq::diary
