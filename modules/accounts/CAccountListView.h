// CAccountListView: what the account manager's list and the accounts page of
// a record share: the grid of accounts with their membership links, the rows
// and the rID map, the row limit, reading rows from a statement, the upkeep
// of one row, check marks, relation notes, opening from the name columns,
// new accounts of the four kinds under the parent, Add existing, Delete
// (removing the membership or the records, as the host's dialog chooses),
// drags, the context menus and the host's view query.
#pragma once

#include "modules/accounts/AccountList.h"

#include "ui/frames/CRelFormView.h"
#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"

#include "core/db/QueryParam.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CExtGrid;
struct s_RecordChange;
namespace zq::grid {
struct s_GridCellChange;
}

class CAccountListView : public CRelFormView
{
    Q_OBJECT
public:
    explicit CAccountListView(int viewID, QWidget* parent = nullptr);
    ~CAccountListView() override;

    void GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current) override;
    int Find(int mode, const QString& text) override;
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    // Writes the ten cells and the colour of a row from its item.
    virtual void FillRow(int gridRow, const zq::accounts::s_AccountListItem& item);
    // Reads the account again: its row is refilled, removed when it is gone
    // (or, for a page, no longer linked), or added when `add`; made current
    // when `select`.
    void ReloadRecord(std::int64_t rID, bool add, bool select);

protected:
    // The grid, its layout and the row limit; registers for change notices.
    void InitList();
    bool OnContextMenu(const QPoint& globalPos) override;

    // Lists the records again (the members of the parent).
    virtual void ListAgain() = 0;
    // The membership link of a reloaded record; false when the record no
    // longer belongs in the list. `listed` is its current item, if any.
    virtual bool LinkOf(std::int64_t rID, const zq::accounts::s_AccountListItem* listed, s_ObjectRelation2& link) = 0;
    // Whether new accounts of the kind may be made here.
    virtual bool NewAccountEnabled(int otype) = 0;
    virtual bool AddExistingEnabled() = 0;
    // The window named as the source of the new account's notice.
    virtual QWidget* NewAccountSender() = 0;

    // Lists the rows of the statement: the first page at once, the rest
    // while the user already sees it (check marks carried over, the row
    // limit applied). -1 when the statement failed (logged under its source
    // with the statement), else the rows shown at once; with `keepIfNone`
    // a statement without rows leaves the list as it was.
    int ListRows(zq::frames::ListedRowsQuery query, bool withLink, bool keepIfNone);
    // The members of `parent` (statement under `source`); false on an error.
    bool ListMembers(std::int64_t parent, const QString& source);
    void NewAccount(int otype);

    CExtGrid* m_grid = nullptr;
    zq::frames::CListedRows<zq::accounts::s_AccountListItem> m_listed;
    // Reads the listed rows while the list is shown; ends with the view.
    std::unique_ptr<zq::frames::CListedRowsStream<zq::accounts::s_AccountListItem>> m_stream;
    int m_rowLimit = 0;

private:
    void DeleteSelected();
    void AddExisting();
    void OnRecordChanged(const s_RecordChange& change) override;
    // Whether the record, not listed yet, is a member of the parent record.
    bool IsMemberOfParent(std::int64_t rID);
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    static void RemoveMembership(const s_Registration* parent, const s_Registration* record, void* context);

    int m_viewID;
};
