// The day grid: calendar, named filters and the list of the day's items.
#include "modules/diary/CDiaryDayOverView.h"

#include "modules/diary/CDiaryFilterDlg.h"
#include "modules/diary/DiaryCommand.h"
#include "modules/diary/DiaryModule.h"
#include "modules/diary/DiaryTables.h"
#include "modules/diary/DiaryViewSupport.h"
#include "modules/diary/MonthLayout.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "protocol/DynMessageTables.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <array>

using zq::win::UINT;

namespace zq::diary {
namespace {

// Shows a month calendar, a combo of named filters and a grid of the selected day's items. A day
// change refills the grid from the month already in m_data, or loads another month when the day
// lies outside it; a filter change loads again. Both are then posted to the diary frame, which
// passes them to its page. The combo's item data holds the key of an entry in m_filters, and
// m_filling mutes the combo's signal while code changes it. Setup must read the filters and fill
// the combo before the first load, which asks for the selected filter.
enum : int { ColSubject = 0, ColTime, ColSymbol, ColRelation, ColStatus, DayGridColumns };

QDate ToDate(const CTimestamp& t) { return QDate(t.year, t.month, t.day); }

// A new filter: the logged user's open notes, tasks, projects and deals.
constexpr int NewFilterFlags = DIARY_ME | DIARY_NOTES_OPEN | DIARY_TASKS_OPEN | DIARY_PROJECTS_OPEN | DIARY_DEALS_OPEN;

} // namespace

// The three buttons go through onCommand with their control ids, so a click and a command with the
// same id take one path.
CDiaryDayOverView::CDiaryDayOverView(QWidget* parent)
    : CItemFormView(parent)
{
    setObjectName(QStringLiteral("DiaryDayGrid"));
    m_calendar = new QCalendarWidget(this);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    m_combo = new QComboBox(this);
    auto* add = new QPushButton(QStringLiteral("&Add"), this);
    auto* edit = new QPushButton(QStringLiteral("&Edit"), this);
    auto* del = new QPushButton(QStringLiteral("&Del"), this);
    m_tabs = new QTabBar(this);
    m_grid = new CExtGrid(this);
    zq::win::setCtrlId(m_calendar, IdCalendar);
    zq::win::setCtrlId(m_combo, IdCombo);
    zq::win::setCtrlId(add, IdAdd);
    zq::win::setCtrlId(edit, IdEdit);
    zq::win::setCtrlId(del, IdDelete);
    zq::win::setCtrlId(m_tabs, IdTabs);
    zq::win::setCtrlId(m_grid, IdGrid);
    SetListGrid(m_grid);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Filter"), this));
    filterRow->addWidget(add);
    filterRow->addWidget(edit);
    filterRow->addWidget(del);
    filterRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_calendar);
    layout->addLayout(filterRow);
    layout->addWidget(m_combo);
    layout->addWidget(m_tabs);
    layout->addWidget(m_grid, 1);

    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { CalendarChanged(); });
    // Clearing, filling and reselecting the combo emit this signal too. Without the m_filling test
    // each of them would save the filters and load the month again.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        // Runs before the reload because it may rebuild the combo. FillCombo then selects the new
        // default, which is the key just chosen, so FilterChanged still reads the user's choice.
        KeepSelectedFilter();
        FilterChanged();
    });
    connect(add, &QPushButton::clicked, this, [this] { onCommand(IdAdd); });
    connect(edit, &QPushButton::clicked, this, [this] { onCommand(IdEdit); });
    connect(del, &QPushButton::clicked, this, [this] { onCommand(IdDelete); });
}

// Falls back to the id DiaryDayGridView when the services give no view id, and to an empty section
// without services. Loading and saving the grid layout both use it, so the two must get the same
// answer.
QString CDiaryDayOverView::LayoutSection() const
{
    s_DynServices* s = State().services;
    QString section;
    const int id = s && s->GetViewID ? s->GetViewID(const_cast<CDiaryDayOverView*>(this)) : 0;
    if (s && s->GetViewSection)
        s->GetViewSection(&section, id ? id : DiaryDayGridView);
    return section;
}

void CDiaryDayOverView::OnInitialUpdate()
{
    using namespace zq::grid;
    s_DynServices* s = State().services;
    if (s && s->GetOptionHandle)
        m_grid->SetImageList(reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"igrid")));
    m_grid->SetToolTips(true, 5000);
    // The order must match the Col... enum, since Refill addresses cells by those indexes.
    // DayGridColumns is 5, so the array has six entries: the five columns and an empty one after
    // them, as Init is given no count.
    const std::array<s_GridColumn, DayGridColumns + 1> columns = {
        MakeGridColumn(u"Subject", -1, GD_ACTION, 5000, true, EditByDblClick),
        MakeGridColumn(u"Time", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Symbol", 5, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Relation", 33, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Status", -1, GD_EDITTEXT, 400, false),
        s_GridColumn {},
    };
    m_grid->Init(columns.data(), true, 300, true);
    m_grid->SetOption(0);
    // Must come before LoadLayout, Read and SaveInterface, which work with the file set here.
    m_filters.SetFile(zq::dyn::GuiIniPath(State().services));
    m_grid->LoadLayout(CIniFile(m_filters.File()), LayoutSection());
    if (CDynDatabase* facade = State().facade) {
        m_filters.Read(*facade);
        if (!m_filters.Stored())
            AddFirstFilter(*facade);
    }
    // Selects the default filter without a signal. Reload below needs that selection: with none,
    // GetCurrentFilter shows a message box.
    FillCombo();
    m_tabs->addTab(QStringLiteral("All"));
    m_day = DayStart(TimestampNow());
    if (s && s->RegisterChangeWindow)
        s->RegisterChangeWindow(this);
    // Loads the month and tells the frame's page.
    Reload();
    // The frame sets up this grid before it creates its folder. As the message is posted and not
    // called, it does not need the page to exist yet.
    PostToFrame(CmdDayChanged);
}

// ---- the navigator ---------------------------------------------------------------------

CTimestamp CDiaryDayOverView::GetCurrentDay() const
{
    // The calendar is the source of the current day; m_day only remembers the last day handled. An
    // invalid date gives a default timestamp, which callers test with IsNull.
    const QDate d = m_calendar->selectedDate();
    return d.isValid() ? CTimestamp(d.year(), d.month(), d.day()) : CTimestamp();
}

// More than a getter: with no selection, or a key that has no entry, it opens a message box and
// returns a default filter. Do not call it where a dialog would be out of place, such as in a
// command state query.
s_DiaryFilter CDiaryDayOverView::GetCurrentFilter()
{
    const auto found = m_filters.entries.find(SelectedKey());
    if (SelectedKey() == 0 || found == m_filters.entries.end()) {
        AppMessageBox(QStringLiteral("No filter selected"));
        return s_DiaryFilter {};
    }
    return found->second;
}

void CDiaryDayOverView::SetCurrentDay(const CTimestamp& day, bool notify)
{
    {
        // Otherwise selectionChanged would run CalendarChanged, which posts to the frame even when
        // notify is false.
        const QSignalBlocker quiet(m_calendar);
        m_calendar->setSelectedDate(ToDate(day));
    }
    // Set by hand because the calendar's signal is blocked. It is cut to the start of the day
    // since CalendarChanged compares it with a timestamp built from a date alone.
    m_day = DayStart(day);
    // Going from 5 to 20 March stays in the loaded month and only refills the grid; going on to 20
    // April loads April first. Reload ends in Refill, so the grid is filled once either way.
    if (m_data.IsInPeriod(m_day))
        Refill();
    else
        Reload();
    if (notify)
        PostToFrame(CmdDayChanged);
}

// Finds the frame by the object name that CDiaryDayFrame sets in its constructor, so the two
// strings must stay equal. Without such a parent nothing is posted.
void CDiaryDayOverView::PostToFrame(unsigned command)
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("DiaryDayFrame")) {
            zq::win::postMsg(w, zq::win::WM_COMMAND_ID, command, 0);
            return;
        }
}

// ---- loading and filling ---------------------------------------------------------------

void CDiaryDayOverView::OnRefresh() { Reload(); }

void CDiaryDayOverView::Reload()
{
    {
        CExtWaitCursor wait;
        // The period is the whole calendar month of the selected day: 14 February 2024 gives 1 to
        // 29 February.
        const CTimestamp day = GetCurrentDay();
        const CTimestamp first(day.year, day.month, 1);
        const CTimestamp last(day.year, day.month, DaysInMonth(day.month, day.year));
        ++m_loads;
        m_data.Init(first, last, GetCurrentFilter());
    }
    Refill();
}

// Builds the rows for the selected day from m_data alone, without a new Init, so it is enough when
// the day changes within the month or a record notice has updated the data.
void CDiaryDayOverView::Refill()
{
    ++m_fills;
    const CTimestamp day = GetCurrentDay();
    std::vector<s_DiarySegment> segments;
    m_data.GetDayItems(day, &segments, false, false);
    // Read before the rows are rewritten, so that the same item can be selected again by key even
    // if its row number changes. 0 means no current row.
    const std::int64_t selected = m_grid->GetCurRowKey();
    {
        CExtGridRedrawLock lock(*m_grid);
        m_grid->SetRowCount(static_cast<int>(segments.size()));
        for (int row = 0; row < static_cast<int>(segments.size()); ++row) {
            const std::int64_t rID = segments[static_cast<std::size_t>(row)].rID;
            zq::grid::s_GridRow& r = m_grid->Data().GetRow(row);
            // The row key is the record's id; RunDiaryCommand takes it from the current row to
            // find the item's segment.
            r.key = rID;
            r.rID = rID;
            s_DiarySegment s;
            m_data.GetItemSegment(rID, day, &s, false);
            m_grid->SetRowForeColor(row, static_cast<zq::win::COLORREF>(m_data.GetItemColor(rID)), true);
            m_grid->SetRowFontStyle(row, m_data.IsItemDone(rID) ? zq::grid::CellStrike : 0, true);
            m_grid->SetCell(row, ColSubject, m_data.GetItemText(rID));
            m_grid->SetCell(row, ColTime, s.start);
            const int image = m_data.GetItemImage(rID);
            const int marker = m_data.GetItemMarker(rID);
            m_grid->SetCell(row, ColSymbol, &image);
            m_grid->SetCell(row, ColRelation, &marker);
            m_grid->SetCell(row, ColStatus, QString());
        }
    }
    if (selected)
        m_grid->SelectRowByKey(selected);
}

// Rebuilds the whole combo and selects the default filter, whatever was selected before. Callers
// that want to keep the selection must make it the default first. If the default key has no item,
// findData gives -1 and nothing is selected.
void CDiaryDayOverView::FillCombo()
{
    m_filling = true;
    m_combo->clear();
    for (const auto& [key, filter] : m_filters.entries) {
        QString text = CDiaryFilterList::GetName(filter);
        if (key == m_filters.defaultKey)
            text += QStringLiteral(" *");
        m_combo->addItem(text, QVariant::fromValue<qlonglong>(key));
    }
    m_combo->setCurrentIndex(m_combo->findData(QVariant::fromValue<qlonglong>(m_filters.defaultKey)));
    m_filling = false;
}

// Changes the selection silently: the default stays as it is and nothing is loaded. The caller
// runs FilterChanged itself.
void CDiaryDayOverView::SelectKey(std::int64_t key)
{
    m_filling = true;
    m_combo->setCurrentIndex(m_combo->findData(QVariant::fromValue<qlonglong>(key)));
    m_filling = false;
}

// 0 stands for no selection. It cannot clash with a filter made here, as AddFirstFilter and
// AddFilter both refuse the key 0.
std::int64_t CDiaryDayOverView::SelectedKey() const
{
    return m_combo->currentIndex() < 0 ? 0 : m_combo->currentData().toLongLong();
}

void CDiaryDayOverView::CalendarChanged()
{
    const CTimestamp day = GetCurrentDay();
    // A day equal to m_day has been handled already, so neither the grid nor the frame's page is
    // refreshed twice.
    if (day.IsNull() || day == m_day)
        return;
    m_day = day;
    if (m_data.IsInPeriod(day))
        Refill();
    else
        Reload();
    PostToFrame(CmdDayChanged);
}

// Loads even within the same month, because the filter is an argument of Init and decides what
// m_data holds.
void CDiaryDayOverView::FilterChanged()
{
    Reload();
    PostToFrame(CmdFilterChanged);
}

// ---- named filters ---------------------------------------------------------------------

void CDiaryDayOverView::AddFirstFilter(CDynDatabase& facade)
{
    // A new profile's diary shows the logged user's open items.
    s_DynServices* s = State().services;
    // The time in milliseconds serves as the filter's key. Without a time no filter is added and
    // the combo starts empty.
    const std::int64_t key = s && s->GetTimeMs ? s->GetTimeMs() : 0;
    if (key == 0)
        return;
    s_DiaryFilter filter;
    filter.name = QStringLiteral("My items");
    filter.flags = NewFilterFlags;
    m_filters.entries.emplace(key, filter);
    m_filters.defaultKey = key;
    m_filters.Save(facade);
}

void CDiaryDayOverView::KeepSelectedFilter()
{
    // The filter chosen is the one the diary opens with next time.
    const std::int64_t key = SelectedKey();
    CDynDatabase* facade = State().facade;
    // Skips the save when the choice is already the default, and when nothing valid is selected,
    // since key 0 has no entry.
    if (!facade || key == m_filters.defaultKey || !m_filters.entries.count(key))
        return;
    m_filters.defaultKey = key;
    m_filters.Save(*facade);
    // Moves the " *" mark to the new default; the selection stays on the same key.
    FillCombo();
}

void CDiaryDayOverView::AddFilter()
{
    CDynDatabase* facade = State().facade;
    s_DynServices* s = State().services;
    if (!facade || !s)
        return;
    QStringList taken;
    for (int i = 0; i < m_combo->count(); ++i)
        taken << m_combo->itemText(i);
    s_DiaryFilter filter;
    filter.name = CDiaryFilterList::NewName(taken);
    filter.flags = NewFilterFlags;
    const std::int64_t key = s->GetTimeMs ? s->GetTimeMs() : 0;
    // emplace would leave an existing entry untouched, so a key already in use is reported instead
    // of losing the new filter silently.
    if (key == 0 || m_filters.entries.count(key)) {
        AppMessageBox(QStringLiteral("ID %1 is not unique").arg(key));
        return;
    }
    m_filters.entries.emplace(key, filter);
    m_filters.Save(*facade);
    // Qt selects the first item added to an empty combo by itself, so the guard is needed for
    // adding as well as for selecting.
    m_filling = true;
    m_combo->addItem(filter.name, QVariant::fromValue<qlonglong>(key));
    m_filling = false;
    SelectKey(key);
    FilterChanged();
    // The filter is saved and selected before the dialog opens, so cancelling the dialog keeps it
    // with its first name and flags.
    EditFilter();
}

void CDiaryDayOverView::EditFilter()
{
    CDynDatabase* facade = State().facade;
    const std::int64_t key = SelectedKey();
    if (!facade || key == 0)
        return;
    const auto found = m_filters.entries.find(key);
    if (found == m_filters.entries.end()) {
        AppMessageBox(QStringLiteral("Record with ID %1 does not exist").arg(key));
        return;
    }
    CDiaryFilterDlg dialog(found->second, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The entry changes only once the dialog is accepted; its key stays the same, so a renamed
    // filter is still the default if it was before.
    found->second = dialog.Filter();
    m_filters.Save(*facade);
    QString text = dialog.Filter().name;
    if (key == m_filters.defaultKey)
        text += QStringLiteral(" *");
    // Only the text is replaced, the key in the item data stays. A default filter named "Open"
    // shows as "Open *".
    m_combo->setItemText(m_combo->currentIndex(), text);
    SelectKey(key);
    FilterChanged();
}

void CDiaryDayOverView::DeleteFilter()
{
    CDynDatabase* facade = State().facade;
    const std::int64_t key = SelectedKey();
    if (!facade || key == 0)
        return;
    const auto found = m_filters.entries.find(key);
    const QString name = found == m_filters.entries.end() ? QString() : found->second.name;
    if (AppMessageBox(QStringLiteral("Are you sure you want to delete filter: '%1'").arg(name), MB_OKCANCEL) != IDOK)
        return;
    if (found == m_filters.entries.end()) {
        AppMessageBox(QStringLiteral("Record with ID %1 does not exist").arg(key));
        return;
    }
    m_filters.entries.erase(found);
    m_filters.Save(*facade);
    const int at = m_combo->currentIndex();
    m_filling = true;
    m_combo->removeItem(at);
    // The next filter moves into the freed place, or the previous one if the last was deleted:
    // with three filters, deleting index 2 gives min(2, 1) = 1. Deleting the only one gives -1, no
    // selection.
    m_combo->setCurrentIndex(std::min(at, m_combo->count() - 1));
    m_filling = false;
    // The guard kept the combo's own handler out, so its two steps are done here: the neighbour
    // becomes the default, then the month is loaded with it.
    KeepSelectedFilter();
    FilterChanged();
}

void CDiaryDayOverView::SaveInterface()
{
    CIniFile ini(m_filters.File());
    m_grid->SaveLayout(ini, LayoutSection());
    const std::int64_t key = SelectedKey();
    // The selection can differ from the default here, since AddFilter selects its new filter
    // without making it the default.
    if (m_filters.entries.count(key))
        m_filters.defaultKey = key;
    if (CDynDatabase* facade = State().facade)
        m_filters.Save(*facade);
    FillCombo();
}

// ---- commands, selection, notices ------------------------------------------------------

void CDiaryDayOverView::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, 0);
}

int CDiaryDayOverView::Find(int mode, const QString& text) { return zq::grid::FindInGrid(*m_grid, mode, text); }

// Serves both running and querying: a null state runs the command, otherwise the state is filled
// in. Returns 0 when there is no valid day or its month is not loaded; callers take 0 as not
// handled. With no current row the command gets an empty segment.
int CDiaryDayOverView::RunDiaryCommand(UINT id, zq::win::CmdState* state)
{
    const CTimestamp day = GetCurrentDay();
    if (day.IsNull() || !m_data.IsInPeriod(day))
        return 0;
    s_DiarySegment segment;
    const std::int64_t rID = m_grid->GetCurRowKey();
    if (rID)
        m_data.GetItemSegment(rID, day, &segment, false);
    return OnDiaryCommand(&m_data, &segment, &day, 0, this, id, state);
}

bool CDiaryDayOverView::onCommand(UINT id)
{
    switch (id) {
    case IdAdd:
        AddFilter();
        return true;
    case IdEdit:
        EditFilter();
        return true;
    case IdDelete:
        DeleteFilter();
        return true;
    case zq::frames::CmdSaveLayout:
        SaveInterface();
        return false;  // the frame saves its own layout too
    case zq::frames::CmdRefresh:
        OnRefresh();
        return true;
    default:
        break;
    }
    // The diary's commands come before the base class and the functions, so an id that several of
    // them know is handled here first.
    if (RunDiaryCommand(id, nullptr))
        return true;
    return CItemFormView::onCommand(id) || RunDiaryFunction(this, id);
}

bool CDiaryDayOverView::onCommandState(UINT id, zq::win::CmdState& state)
{
    // The ids that onCommand handles without a row or a loaded day are enabled in any state; the
    // others depend on the day and the current row.
    if (id == IdAdd || id == IdEdit || id == IdDelete || id == zq::frames::CmdRefresh) {
        state.enabled = true;
        return true;
    }
    return RunDiaryCommand(id, &state) != 0 || CItemFormView::onCommandState(id, state);
}

zq::win::LRESULT CDiaryDayOverView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    if (msg == zq::win::WM_GRID_CELLCHANGED) {
        // A double click on a row opens its item.
        onCommand(CmdOpen);
        return 1;
    }
    if (msg == zq::win::WM_GRID_ROWCHANGE)
        return 0;
    // A negative result means the message is no record notice and goes to the base class. 1 means
    // the shown data changed and the grid is refilled; other results end here without a redraw.
    const int changed = DiaryRecordMessage(m_data, msg, wParam, lParam);
    if (changed < 0)
        return CItemFormView::windowProc(msg, wParam, lParam);
    if (changed == 1)
        Refill();
    return 0;
}

// Tests the whole grid widget, so a click on the empty space below the rows opens the menu too.
bool CDiaryDayOverView::OnContextMenu(const QPoint& globalPos)
{
    // The day's list only: the calendar, tabs and buttons have no menu.
    if (!m_grid->rect().contains(m_grid->mapFromGlobal(globalPos)))
        return false;
    ShowGridFunctionMenu(State().services, *m_grid, this, globalPos, 0, 0,
                         zq::frames::FunctionMenuAt::Anywhere);
    return true;
}

} // namespace zq::diary
