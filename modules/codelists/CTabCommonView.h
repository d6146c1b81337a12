// CTabCommonView: "Shares & translations" (view 39009), the list of share and
// translation entries: a search by a text of their description, new entries
// through the edit dialogs, the Active switch, opening ("Name"), hiding and
// dragging rows. It starts empty.
#pragma once

#include "modules/codelists/CCommonEntriesView.h"

class QLineEdit;

namespace zq::codelists {

class CTabCommonView : public CCommonEntriesView {
    Q_OBJECT
public:
    enum : int { IdSearchText = 10706, IdHide = 33074 };
    enum Column : int { ColCheck, ColSecurity, ColWritePermission, ColName, ColType, ColActive, ColLastChanged, ColIcon };

    Q_INVOKABLE explicit CTabCommonView(QWidget* parent = nullptr);

    // Lists the entries whose description contains the search text (an
    // empty text: every entry with a description).
    void Search();

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

protected:
    void OnInitialUpdate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void WriteRow(int gridRow, int mark, const s_Common& entry, const s_Registration& reg,
                  const s_ObjectType& type) override;
    // The grid's menu; when it shows nothing, the functions placed on the view's pop-up.
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    bool BeginDrag(zq::win::WPARAM grid);

    QLineEdit* m_search = nullptr;
};

} // namespace zq::codelists
