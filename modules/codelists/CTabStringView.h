// CTabStringView ("Text strings", view 39002): the short (STRING) or long
// (STRING2) texts whose version in the actual language holds a search text,
// with their language, local versions and the kind of record that owns
// them. "Name" shows every version read-only; Open opens the owning record.
#pragma once

#include "modules/codelists/CCodeListView.h"

#include "catalogue/CDAOTabString.h"

class QLineEdit;
class QRadioButton;

class CTabStringView : public CCodeListView
{
    Q_OBJECT
public:
    enum Col { ColCheck = 0, ColRowID, ColLength, ColLanguage, ColName, ColTranslation, ColObject };
    static constexpr int IdShort = 10344;
    static constexpr int IdLong = 10345;
    static constexpr int IdSearch = 10706;
    static constexpr int IdHide = 33074;

    Q_INVOKABLE explicit CTabStringView(QWidget* parent = nullptr);

    // The strings of the chosen length whose text in the actual language
    // holds `text` (as typed) replace the list; at most gridmax of them.
    void Search(const QString& text);

protected:
    std::vector<zq::grid::s_GridColumn> Columns(int check, int link) const override;
    std::int64_t ReadRecord(std::int64_t id) override;
    void SetRecordCells(int row, const s_Registration& reg) override;
    zq::win::LRESULT EditCell(zq::grid::s_GridCellChange& change, std::int64_t id) override;
    void New() override {}
    bool HasNew() const override { return false; }
    void OnRefresh() override { RefillListed(); }

private:
    CDAOTabString& Table();

    QRadioButton* m_short = nullptr;
    QLineEdit* m_search = nullptr;
    bool m_shortMode = true;  // what the list holds: short or long texts
    s_String m_row;
};
