// COpportunityChildView: the pane "Opportunities" in the record window of an
// account: every opportunity whose client or responsible is the account, in
// the manager's grid. It follows change notices, creates an opportunity with
// the account as client ("&Opportunity", where a link of the account's type
// as client is allowed) and deletes the selected opportunities through the
// host.
#pragma once

#include "modules/opportunities/OpportunityList.h"

#include "catalogue/CDAOTabRegistration.h"
#include "ui/frames/CRelFormView.h"

#include <cstdint>
#include <memory>
#include <vector>

class CExtGrid;

class COpportunityChildView : public CRelFormView
{
    Q_OBJECT
public:
    static constexpr int IdGrid = 10000;

    Q_INVOKABLE explicit COpportunityChildView(QWidget* parent = nullptr);

    // The selected rows, each with its rID in the item's rID field.
    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;

    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Reads the opportunities of the account again.
    void Search();

protected:
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;
    void OnInitialUpdate() override;
    bool OnContextMenu(const QPoint& globalPos) override;

private:
    // The account's ID in its table; -1 when it has none, so that nothing matches.
    std::int64_t OwnerID();
    // Reads the record again: its row goes when it no longer refers to the
    // account (or is gone), else it is updated, or appended with `add`.
    void RefreshRecord(std::int64_t rID, bool add, bool select);
    bool MayAddOpportunity();
    void NewOpportunity();
    void DeleteSelection();

    CExtGrid* m_grid = nullptr;
    std::unique_ptr<zq::deals::OpportunityList> m_list;
    s_Registration m_owner;
    int m_gridMax = 0;
};
