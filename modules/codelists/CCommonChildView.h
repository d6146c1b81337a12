// CCommonChildView: "Shares && translations" (view 39008), the pane of a
// record window listing the record's share and translation entries (the
// COMMON records linked to it under relation index 4) and adding new ones
// for it, linked to it, when the relation rules allow an entry of that type
// to be linked to the record's type.
#pragma once

#include "modules/codelists/CCommonEntriesView.h"

namespace zq::codelists {

class CCommonChildView : public CCommonEntriesView {
    Q_OBJECT
public:
    enum Column : int { ColCheck, ColSecurity, ColLink, ColWritePermission, ColText, ColActive, ColLastChanged };

    Q_INVOKABLE explicit CCommonChildView(QWidget* parent = nullptr);

    std::int64_t RecordID() const { return m_record; }

protected:
    void OnInitialUpdate() override;
    CExtIDArray Roots() const override;
    bool MayAdd(int type) const override;
    void LoadEntries(std::vector<std::int64_t>& ids) override;
    void WriteRow(int gridRow, int mark, const s_Common& entry, const s_Registration& reg,
                  const s_ObjectType& type) override;

private:
    std::int64_t m_record = 0;  // the rID of the record window's record
};

} // namespace zq::codelists
