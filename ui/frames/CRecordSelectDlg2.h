// CRecordSelectDlg2: the dialog "Select record". The user chooses a kind of
// record, an object type and a searchable column, searches with a text (bound
// as a parameter), and moves records from the result to the selection, which
// tabs filter by table. OK accepts only a selection within the bounds.
#pragma once

#include "core/ExtArrays.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/TypeFilter.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <unordered_map>

class CExtCombo;
class CExtListCtrl;
class QLabel;
class QLineEdit;
class QTabBar;

namespace zq::frames {
// The search statement: table and column come from the table object (the
// table a plain name, the column quoted); the pattern is bound: one "?" for a
// text in the row, two for a multi-language text (kind 3 STRING or 4 STRING2:
// its original and its translations). Empty when the table name is not a
// plain name or the column is empty.
QString RecordSearchStatement(const QString& tableName, const QString& column, int otype, int kind = SearchKindPlain);
} // namespace zq::frames

class CRecordSelectDlg2 : public QDialog {
    Q_OBJECT
public:
    explicit CRecordSelectDlg2(QWidget* parent = nullptr);

    int displayOption = 0;
    CArrayEx<std::int64_t, std::int64_t> selection;
    CArrayEx<s_TypeFilter, const s_TypeFilter&> types;
    int typeExtra = 0;
    int minCount = 0;
    int maxCount = 2147483647;
    QString findText;

    int exec() override;
    // Fills the controls from the members (exec runs it).
    void OnInitDialog();
    void OnTableChanged();
    void FillSelectionList();
    // Runs the search; false when no table is chosen.
    bool SearchName();
    void AddSelected();
    void RemoveSelected();
    void ClearSelection();
    void accept() override;

    // The controls, for the host's checks and tests.
    CExtCombo* TableBox() const { return tableBox; }
    CExtCombo* TypeBox() const { return typeBox; }
    CExtCombo* ColumnBox() const { return columnBox; }
    CExtListCtrl* ResultList() const { return resultList; }
    CExtListCtrl* SelectionList() const { return selectionList; }
    QTabBar* SelectionTabs() const { return selectionTabs; }
    QLineEdit* FindEdit() const { return m_findEdit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    std::int64_t TableOf(std::int64_t rID);
    QString TextOf(std::int64_t rID);
    // Inserts a row with the record's text and its object type's icon.
    void InsertRecord(CExtListCtrl* list, std::int64_t rID, const QString& text);
    // Shows the tab of the record's table when another table's tab is current.
    void SwitchTabsFor(std::int64_t rID);

    CExtCombo* columnBox = nullptr;
    CExtListCtrl* selectionList = nullptr;
    CExtListCtrl* resultList = nullptr;
    QTabBar* selectionTabs = nullptr;
    CExtCombo* typeBox = nullptr;
    CExtCombo* tableBox = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QLabel* m_maxLabel = nullptr;
    struct RecordKind {
        std::int64_t table = 0;
        int icon = 0;
    };
    std::unordered_map<std::int64_t, RecordKind> m_kinds;  // rID -> table and icon
};
