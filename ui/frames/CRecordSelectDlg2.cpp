// CRecordSelectDlg2: controls, the search with its progress dialog, moving
// records between result and selection, and the bounds on OK.
#include "ui/frames/CRecordSelectDlg2.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "core/db/LikePattern.h"
#include "dialogs/CPendingDlgThr.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CExtCombo.h"
#include "ui/CExtListCtrl.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameServices.h"
#include "protocol/OptionDefaults.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

using namespace zq::frames;

namespace {
// Searches one table at a time and gathers hits into `selection`, whose size must lie within the
// bounds before OK closes the dialog. The types, bounds, find text and any starting selection have
// to be in place before exec, which fills the boxes and tabs from them. Both lists are keyed by
// registration ID, so a hit moves to the selection by key alone. The `selection` array decides
// what is chosen; the list beside it shows the part that belongs to the current tab and is
// refilled from the array. Table and icon of each record are read once and kept in `m_kinds`.
constexpr int IdFind = 1255, IdAdd = 1256, IdRemove = 1452, IdClear = 1798, IdMaxLabel = 1799;
constexpr int IdFindEdit = 1427, IdTypeBox = 1771, IdTableBox = 1795, IdTabs = 1796, IdSelection = 1797;
constexpr int IdColumnBox = 1800, IdResult = 1713;

QPushButton* MakeButton(const QString& text, int id, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // In a QDialog an auto-default button can react to Enter pressed in another control. Switched
    // off, Enter in the lists or the find field does not trigger one of these buttons.
    b->setAutoDefault(false);
    zq::win::setCtrlId(b, id);
    return b;
}

// Row numbers of the selected items in display order. Qt does not promise an order for
// selectedItems, so without the sort records could join the selection in another order than the
// list shows.
QList<int> SelectedRows(const CExtListCtrl* list)
{
    QList<int> rows;
    for (QTreeWidgetItem* item : list->selectedItems())
        rows.append(list->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

// Builds the search SQL with the pattern left as a bound parameter; the search text never becomes
// part of the statement. The string kinds hold two placeholders and the others one, and SearchName
// must supply the same number. An empty result means that this table or column cannot be searched.
QString zq::frames::RecordSearchStatement(const QString& tableName, const QString& column, int otype, int kind)
{
    // The table name goes into the statement unquoted, so it has to be a plain name. The column is
    // quoted instead and may hold other characters.
    if (!IsPlainName(tableName) || column.isEmpty())
        return {};
    QString quoted = column;
    // A quote inside a quoted identifier is written twice: a"b becomes a""b between the outer
    // quotes.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QString like = QStringLiteral("LIKE ?") + QLatin1String(zq::db::LikeEscape);
    QString condition;
    // For these kinds the column holds a key instead of text. The pattern is matched against the
    // name in the string table or against any of its local names, and EXISTS keeps a record to one
    // row even when several names match.
    if (kind == SearchKindString || kind == SearchKindString2) {
        const bool two = kind == SearchKindString2;
        condition = QStringLiteral("(EXISTS (SELECT 1 FROM %1 s WHERE s.ID = t.\"%3\" AND s.NAME %4) OR EXISTS "
                                   "(SELECT 1 FROM %2 l WHERE l.STRING = t.\"%3\" AND l.NAME %4))")
                        .arg(two ? QStringLiteral("STRING2") : QStringLiteral("STRING"),
                             two ? QStringLiteral("STRING_LOCAL2") : QStringLiteral("STRING_LOCAL"), quoted, like);
    } else {
        condition = QStringLiteral("t.\"%1\" %2").arg(quoted, like);
    }
    // REG_ID is the second field, which SearchName reads by index 1. The join to REGISTRATION
    // makes the record type available for the condition below and leaves out rows without a
    // registration.
    QString sql = QStringLiteral("SELECT t.ID, t.REG_ID FROM %1 t, REGISTRATION r WHERE %2 AND r.ID = t.REG_ID")
                      .arg(tableName, condition);
    // Type 0 stands for all types and adds no condition. The number is put into its own piece of
    // text before appending, so a percent sign in the column name cannot be taken for a
    // placeholder.
    if (otype != 0)
        sql += QStringLiteral(" AND r.OTYPE = %1").arg(otype);
    return sql;
}

CRecordSelectDlg2::CRecordSelectDlg2(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select record"));
    setFont(zq::win::dialogFont(8));
    BuildControls();
}

void CRecordSelectDlg2::BuildControls()
{
    tableBox = new CExtCombo(this);
    typeBox = new CExtCombo(this);
    columnBox = new CExtCombo(this);
    m_findEdit = new QLineEdit(this);
    resultList = new CExtListCtrl(this);
    selectionList = new CExtListCtrl(this);
    selectionTabs = new QTabBar(this);
    m_maxLabel = new QLabel(QStringLiteral("(max. 1 record)"), this);
    zq::win::setCtrlId(tableBox, IdTableBox);
    zq::win::setCtrlId(typeBox, IdTypeBox);
    zq::win::setCtrlId(columnBox, IdColumnBox);
    zq::win::setCtrlId(m_findEdit, IdFindEdit);
    zq::win::setCtrlId(resultList, IdResult);
    zq::win::setCtrlId(selectionList, IdSelection);
    zq::win::setCtrlId(selectionTabs, IdTabs);
    zq::win::setCtrlId(m_maxLabel, IdMaxLabel);
    selectionTabs->setExpanding(false);
    selectionTabs->setDrawBase(false);

    auto* criteria = new QGridLayout;
    criteria->addWidget(new QLabel(QStringLiteral("in"), this), 0, 0);
    criteria->addWidget(tableBox, 0, 1);
    criteria->addWidget(new QLabel(QStringLiteral("of type"), this), 1, 0);
    criteria->addWidget(typeBox, 1, 1);
    criteria->addWidget(new QLabel(QStringLiteral("column"), this), 2, 0);
    criteria->addWidget(columnBox, 2, 1);
    criteria->addWidget(new QLabel(QStringLiteral("Find text"), this), 3, 0);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(m_findEdit, 1);
    auto* find = MakeButton(QStringLiteral("&Find"), IdFind, this);
    findRow->addWidget(find);
    criteria->addLayout(findRow, 3, 1);
    criteria->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(criteria);
    left->addWidget(new QLabel(QStringLiteral("Search result"), this));
    left->addWidget(resultList, 1);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    auto* add = MakeButton(QStringLiteral(">"), IdAdd, this);
    auto* remove = MakeButton(QStringLiteral("<"), IdRemove, this);
    auto* clear = MakeButton(QStringLiteral("<<"), IdClear, this);
    for (QPushButton* b : {add, remove, clear}) {
        b->setFixedWidth(36);
        middle->addWidget(b);
    }
    middle->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Selection"), this));
    right->addWidget(selectionTabs);
    right->addWidget(selectionList, 1);

    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    zq::win::setCtrlId(ok, 1);
    zq::win::setCtrlId(cancel, 2);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_maxLabel);
    bottom->addStretch();
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    resize(640, 420);

    for (CExtListCtrl* list : {resultList, selectionList}) {
        list->setHeaderLabels({QStringLiteral("Record")});
        list->header()->setVisible(false);
        // The dialog sees the keys of both lists and of the find field before they do; eventFilter
        // turns some of them into commands.
        list->installEventFilter(this);
    }
    m_findEdit->installEventFilter(this);

    connect(buttons, &QDialogButtonBox::accepted, this, &CRecordSelectDlg2::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(find, &QPushButton::clicked, this, [this] { SearchName(); });
    connect(add, &QPushButton::clicked, this, &CRecordSelectDlg2::AddSelected);
    connect(remove, &QPushButton::clicked, this, &CRecordSelectDlg2::RemoveSelected);
    connect(clear, &QPushButton::clicked, this, &CRecordSelectDlg2::ClearSelection);
    // The activated signal comes only from the user's choice, so code that sets the table box has
    // to call OnTableChanged itself, as OnInitDialog does.
    connect(tableBox, &QComboBox::activated, this, [this] { OnTableChanged(); });
    // Unlike activated, currentChanged also fires when code switches the tab. SwitchTabsFor relies
    // on this to have the list refilled.
    connect(selectionTabs, &QTabBar::currentChanged, this, [this] { FillSelectionList(); });
    connect(resultList, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
    connect(selectionList, &QTreeWidget::itemDoubleClicked, this, [this] { RemoveSelected(); });
}

// The controls are filled on each run, before the dialog shows. Opening it by another way than
// exec would leave the boxes and tabs empty.
int CRecordSelectDlg2::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CRecordSelectDlg2::OnInitDialog()
{
    IFrameData* data = FrameData();
    m_findEdit->setText(findText);
    // The label's text is fixed to one record, so it is shown for that maximum alone.
    m_maxLabel->setVisible(maxCount == 1);
    tableBox->ResetContent();
    // `types` has an entry per table and type, while the box lists each table once: entries (5,1),
    // (5,2) and (7,1) give the two tables 5 and 7.
    for (const s_TypeFilter& type : types) {
        if (tableBox->FindItem(type.table) < 0)
            tableBox->AddItem(data ? data->TableCaption(type.table) : QString::number(type.table), type.table);
    }
    tableBox->setCurrentIndex(tableBox->count() > 0 ? 0 : -1);
    // Removing and adding tabs changes the current tab, and each change would refill the selection
    // list from half-built tabs. The signals stay blocked to the end of the method, which is why
    // the list is filled explicitly there.
    const QSignalBlocker block(selectionTabs);
    while (selectionTabs->count() > 0)
        selectionTabs->removeTab(0);
    // Tab data holds the table to filter by, and 0 means no filter. This tab must stay at index 0,
    // because SwitchTabsFor treats that index as the one showing all records.
    selectionTabs->setTabData(selectionTabs->addTab(QStringLiteral("All")), QVariant::fromValue<qlonglong>(0));
    for (int i = 0; i < tableBox->count(); ++i)
        selectionTabs->setTabData(selectionTabs->addTab(tableBox->itemText(i)),
                                  QVariant::fromValue<qlonglong>(tableBox->GetItemKey(i)));
    selectionTabs->setCurrentIndex(0);
    OnTableChanged();
    FillSelectionList();
}

// Refills the type and column boxes for the chosen table, dropping the previous choices. Without a
// chosen table both stay as they are.
void CRecordSelectDlg2::OnTableChanged()
{
    const std::int64_t table = tableBox->GetSelKey();
    if (table <= 0)
        return;
    IFrameData* data = FrameData();
    typeBox->ResetContent();
    for (const s_TypeFilter& type : types) {
        if (type.table == table)
            typeBox->AddItem(data ? data->ObjectTypeName(table, type.otype) : QString::number(type.otype), type.otype);
    }
    typeBox->setCurrentIndex(0);
    // A single type is simply preselected. With several, an entry with key 0 is added at the end
    // and chosen, so a search covers all types until the user narrows it.
    if (typeBox->count() != 1) {
        typeBox->AddItem(QStringLiteral("All..."), 0);
        typeBox->setCurrentIndex(typeBox->count() - 1);
    }
    columnBox->ResetContent();
    if (data) {
        for (const SearchColumn& column : data->SearchColumns(table))
            columnBox->AddItem(column.label, column.id);
    }
    columnBox->setCurrentIndex(columnBox->count() > 0 ? 0 : -1);
}

// Returns the record's table from the cache, reading the registration row on first use. The icon
// is stored along with it, so the list needs no second read.
std::int64_t CRecordSelectDlg2::TableOf(std::int64_t rID)
{
    if (const auto it = m_kinds.find(rID); it != m_kinds.end())
        return it->second.table;
    s_Registration row;
    RecordKind kind;
    IFrameData* data = FrameData();
    if (data && data->GetRegistration(rID, row)) {
        kind.table = row.OID;
        kind.icon = data->ObjectTypeIcon(row.OID, row.OTYPE);
    }
    // A record whose row could not be read is remembered too, with the default kind, so later
    // calls do not try again.
    m_kinds[rID] = kind;
    return kind.table;
}

void CRecordSelectDlg2::InsertRecord(CExtListCtrl* list, std::int64_t rID, const QString& text)
{
    const int index = list->InsertItem(text, rID);
    if (const zq::win::ImageList* icons = SmallIcons()) {
        // Called for its side effect: it makes sure that `m_kinds` holds the record before its
        // icon is looked up below. The returned table is not needed here.
        TableOf(rID);
        if (QTreeWidgetItem* item = list->topLevelItem(index))
            item->setIcon(0, icons->icon(m_kinds[rID].icon));
    }
}

QString CRecordSelectDlg2::TextOf(std::int64_t rID)
{
    IFrameData* data = FrameData();
    return data ? data->DisplayText(rID, ActualLanguage(), displayOption) : QString::number(rID);
}

// Rebuilds the list from `selection`, keeping its order and showing the records of the current
// tab's table. The first row ends up selected, so callers that want another row marked must do so
// afterwards.
void CRecordSelectDlg2::FillSelectionList()
{
    const std::int64_t table = selectionTabs->tabData(selectionTabs->currentIndex()).toLongLong();
    selectionList->DeleteAllItems();
    for (const std::int64_t rID : selection) {
        if (table == 0 || TableOf(rID) == table)
            InsertRecord(selectionList, rID, TextOf(rID));
    }
    if (selectionList->topLevelItemCount() > 0) {
        selectionList->setCurrentItem(selectionList->topLevelItem(0));
        selectionList->topLevelItem(0)->setSelected(true);
    }
}

// Returns false when no search could start, for lack of a table or database, and true in the other
// cases, including a refused column, a cancelled search and a database error shown to the user.
bool CRecordSelectDlg2::SearchName()
{
    IFrameData* data = FrameData();
    const std::int64_t table = tableBox->GetSelKey();
    if (table <= 0 || !data || !data->Database())
        return false;
    // A negative key, as of a box without a choice, counts as 0 and so searches all types.
    const int otype = static_cast<int>(std::max<std::int64_t>(0, typeBox->GetSelKey()));
    SearchColumn column;
    for (const SearchColumn& c : data->SearchColumns(table)) {
        if (c.id == columnBox->GetSelKey())
            column = c;
    }
    const QString tableName = data->TableName(table);
    const QString sql = RecordSearchStatement(tableName, column.column, otype, column.kind);
    if (sql.isEmpty()) {
        AppMessageBox(QStringLiteral("This kind of record cannot be searched"));
        return true;
    }
    // The text is searched as typed (its % and _ are plain characters), in the
    // encoding the column stores it in.
    zq::db::QueryParams params;
    if (column.kind == SearchKindString || column.kind == SearchKindString2) {
        const zq::db::QueryParam pattern = zq::db::LikeContains(m_findEdit->text(), zq::db::LikeColumn::Stored);
        // One pattern for each of the two placeholders in the statement: the name and the local
        // name.
        params = {pattern, pattern};
    } else {
        // The column's description tells whether its text is encoded, whatever kind the table declares.
        const bool stored = column.kind == SearchKindStored || data->StoredTextColumn(tableName, column.column);
        params = {zq::db::LikeContains(m_findEdit->text(), stored ? zq::db::LikeColumn::Stored : zq::db::LikeColumn::Plain)};
    }
    const int limit = zq::dyn::GridMax(Services());
    // Cleared only once the statement is known to be usable; a refused search leaves the earlier
    // result in place.
    resultList->DeleteAllItems();
    // OK is offered (disabled) so that an error can be confirmed in the same window.
    CPendingDlgThr progress(1 | 2, 2, QStringLiteral("Searching..."), QStringLiteral("Find"));
    bool truncated = false;
    try {
        CRecordsetU rs(data->Database());
        // Rowset size and parameters must be set before Open, which runs the statement with them.
        rs.SetRowsetSize(25);
        rs.SetQueryParams(params);
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
        const std::int64_t language = ActualLanguage();
        while (!rs.IsEOF()) {
            // The rows in the list serve as the counter, and the text changes at 100, 200 and so
            // on, not for each record.
            const int count = resultList->topLevelItemCount();
            if (count > 0 && count % 100 == 0)
                progress.SetText(QStringLiteral("Searching ...\n%1 records found").arg(count));
            // Cancelling keeps the records found so far and goes on as after a finished search.
            // With none found it leaves at once, so that no message about missing data follows.
            if (progress.IsPressed(2)) {
                if (resultList->topLevelItemCount() == 0)
                    return true;
                break;
            }
            QString ridText;
            rs.GetFieldValue(1, ridText);
            const std::int64_t rID = DeliveredInt64(ridText);
            InsertRecord(resultList, rID, data->DisplayText(rID, language, displayOption));
            // Checked after inserting, so that only a real surplus counts: with a limit of 100,
            // exactly 100 hits are complete, while the 101st is still listed and ends the search
            // as truncated. A limit of 0 or less means no limit.
            if (limit > 0 && resultList->topLevelItemCount() > limit) {
                truncated = true;
                break;
            }
            rs.MoveNext();
        }
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("CRecordSelectDlg2::SearchName"), LogLevel::Error, u"%s", e.GetMessage());
        // Waits until the user confirms the error in the progress window. The method then
        // continues, and records read before the error stay in the list.
        progress.Wait(e.GetMessage(), 1);
    }
    // The progress window goes before any message box opens or the result list takes the focus.
    progress.Destroy();
    if (truncated)
        AppMessageBox(QStringLiteral("More than %1 records found. Result is truncated").arg(limit));
    if (resultList->topLevelItemCount() > 0) {
        resultList->setCurrentItem(resultList->topLevelItem(0));
        resultList->topLevelItem(0)->setSelected(true);
        // With the first row selected and the list focused, Insert adds the first hit right away.
        resultList->setFocus();
    } else {
        AppMessageBox(QStringLiteral("No data found"));
    }
    return true;
}

// Shows the tab of the record's table, so that a record about to be added or marked is visible.
// The tab for all records, or no tab, needs no switch, and a table without a tab leaves the
// current one.
void CRecordSelectDlg2::SwitchTabsFor(std::int64_t rID)
{
    const int current = selectionTabs->currentIndex();
    if (current <= 0)
        return;
    const std::int64_t table = TableOf(rID);
    if (selectionTabs->tabData(current).toLongLong() == table)
        return;
    for (int i = 1; i < selectionTabs->count(); ++i) {
        if (selectionTabs->tabData(i).toLongLong() == table) {
            selectionTabs->setCurrentIndex(i);  // refills the list
            return;
        }
    }
}

// Copies the selected hits to the selection; they stay in the result list. A record already chosen
// is not added twice but only marked, and does not count against the maximum. With a maximum of 1
// and two new rows selected, the first is added and the second brings the message and ends the
// loop.
void CRecordSelectDlg2::AddSelected()
{
    for (const int row : SelectedRows(resultList)) {
        const std::int64_t rID = resultList->GetItemKey(row);
        const bool known = std::find(selection.begin(), selection.end(), rID) != selection.end();
        if (!known && selection.GetSize() >= maxCount) {
            AppMessageBox(QStringLiteral("Maximum number of selected records reached"));
            return;
        }
        // Must come before the record joins `selection`: a tab switch refills the list from the
        // array, and the insert below would then show the record a second time.
        SwitchTabsFor(rID);
        if (!known) {
            selection.Add(rID);
            InsertRecord(selectionList, rID, TextOf(rID));
        }
        selectionList->SelectKey(rID);
    }
}

void CRecordSelectDlg2::RemoveSelected()
{
    // The row is noted before the refill, which moves the current item to the top.
    const int mark = selectionList->currentIndex().isValid() ? selectionList->currentIndex().row() : 0;
    // Keys are read from the list while only the array shrinks, so the row numbers stay valid
    // throughout the loop. The list is rebuilt afterwards.
    for (const int row : SelectedRows(selectionList)) {
        const std::int64_t rID = selectionList->GetItemKey(row);
        selection.erase(std::remove(selection.begin(), selection.end(), rID), selection.end());
    }
    FillSelectionList();
    selectionList->clearSelection();
    const int count = selectionList->topLevelItemCount();
    if (count > 0) {
        // The mark stays at the same position, or moves to the last row when the end was removed:
        // with five rows and the last one (4) removed, four remain and row 3 is marked.
        QTreeWidgetItem* item = selectionList->topLevelItem(std::min(mark, count - 1));
        selectionList->setCurrentItem(item);
        item->setSelected(true);
    }
}

// Empties the whole selection, including records of tables that the current tab does not show.
void CRecordSelectDlg2::ClearSelection()
{
    selection.clear();
    FillSelectionList();
}

// OK closes the dialog only when the number of selected records lies within both bounds, each
// included. Otherwise the user is told and the dialog stays open with its selection.
void CRecordSelectDlg2::accept()
{
    const int n = selection.GetSize();
    if (n >= minCount && n <= maxCount) {
        QDialog::accept();
        return;
    }
    if (minCount == maxCount)
        AppMessageBox(QStringLiteral("One record must be selected"));
    else
        AppMessageBox(QStringLiteral("Wrong number of records selected.\nMinimum is: %1\nMaximum is: %2")
                          .arg(minCount)
                          .arg(maxCount));
}

// Returning true consumes the key: Enter in the find field starts a search and does not travel on
// to the dialog. Other keys, and these keys in other controls, take their normal way.
bool CRecordSelectDlg2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_findEdit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            SearchName();
            return true;
        }
        if (watched == resultList && key == Qt::Key_Insert) {
            AddSelected();
            return true;
        }
        if (watched == selectionList && key == Qt::Key_Delete) {
            RemoveSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
