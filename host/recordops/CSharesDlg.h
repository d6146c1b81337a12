// CSharesDlg: "Shares". One grid row per record and one column per remote
// database, each cell summarising the record's TRANSFER row for that
// database; walks to referencing records and to the record graph, and opens
// the share information of a cell.
#pragma once

#include "protocol/DynProtocol.h"

#include "ui/grid/GridTypes.h"

#include <QDialog>

#include <vector>

class CExtGrid;
class QCheckBox;

class CSharesDlg : public QDialog {
    Q_OBJECT
public:
    // Name under which the grid keeps its layout in gui.ini.
    static constexpr const char16_t* LayoutName = u"TRANSFER_DLG";
    static constexpr int MaxReferences = 1000;

    explicit CSharesDlg(QWidget* parentWidget = nullptr);
    ~CSharesDlg() override;

    int DoModal(const ZqIDList& shownRecords, const ZqIDList& shownDatabases);
    void ShowModeless(const ZqIDList& shownRecords, const ZqIDList& shownDatabases);

    // Fills grid row `row` from its record.
    void FillRow(int row);
    void Refresh();
    void OnAllDatabases();
    void OnRefUp() { OpenReferences(true); }
    void OnRefDown() { OpenReferences(false); }
    void OnInfo();

    CExtGrid* Grid() const { return m_grid; }
    QCheckBox* AllDatabases() const { return m_all; }

    ZqIDList records;
    ZqIDList databases;
    std::vector<zq::grid::s_GridColumn> columns;
    bool modeless = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void BuildColumns();
    void SetShareCell(int row, int column, const QString& text, std::int64_t transferID);
    void OpenReferences(bool up);
    void Close(bool ok);

    CExtGrid* m_grid = nullptr;
    QCheckBox* m_all = nullptr;
    bool m_moved = false;
};
