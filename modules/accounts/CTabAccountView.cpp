// The account manager's list: controls, search, members of the tree's node,
// Find by RID, refresh and hiding.
#include "modules/accounts/CTabAccountView.h"

#include "modules/accounts/AccountsModule.h"
#include "modules/accounts/AccountsTables.h"

#include "core/AppMessageBox.h"
#include "core/db/LikePattern.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtCombo.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CDir4Frame.h"
#include "ui/frames/CTabDir4View.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/HideListedSelection.h"
#include "ui/frames/RecordOfTable.h"
#include "ui/frames/SearchScope.h"
#include "ui/grid/CExtGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zq::accounts;
using zq::win::UINT;

namespace {

enum : int {
    IdAccFind = 11016,
    IdAccText = 10706,
    IdAccColumn = 11017,
    IdAccIgnoreTree = 11015,
};

} // namespace

// Only the controls are built here. The tree and the search columns wait for OnInitialUpdate,
// which looks for the frame through the list's parents.
CTabAccountView::CTabAccountView(QWidget* parent)
    : CAccountListView(ManagerViewID, parent)
{
    BuildControls();
}

CTabAccountView::~CTabAccountView() = default;

void CTabAccountView::BuildControls()
{
    auto* find = new QPushButton(QStringLiteral("&Find"), this);
    zq::win::setCtrlId(find, IdAccFind);
    m_text = new QLineEdit(this);
    zq::win::setCtrlId(m_text, IdAccText);
    m_column = new CExtCombo(this);
    zq::win::setCtrlId(m_column, IdAccColumn);
    m_ignoreTree = new QCheckBox(QStringLiteral("&ignore tree selection"), this);
    zq::win::setCtrlId(m_ignoreTree, IdAccIgnoreTree);

    m_scope = new QLabel(this);
    m_scope->setObjectName(QStringLiteral("searchScope"));
    // Stays hidden until ShowScope has a scope to work from.
    m_scope->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(find);
    top->addWidget(m_scope);
    top->addWidget(m_text, 1);
    top->addWidget(new QLabel(QStringLiteral("in"), this));
    top->addWidget(m_column);
    top->addWidget(m_ignoreTree);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    connect(find, &QPushButton::clicked, this, [this] { SearchFilterName(); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { SearchFilterName(); });
    connect(m_ignoreTree, &QCheckBox::toggled, this, [this] { ShowScope(); });
}

// The scope depends on both the tree and the check box, so this runs after a change of either: on
// the toggle, on a new node and after a search.
void CTabAccountView::ShowScope()
{
    zq::frames::ShowSearchScope(*m_scope, zq::frames::SearchScopeOf(m_tree.data(), m_ignoreTree->isChecked()));
}

void CTabAccountView::OnInitialUpdate()
{
    // The tree of the frame's left pane, when the list is shown in the frame.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        // Outside such a frame the loop finds nothing and the list works without a tree: its
        // parent record is then 0 and each search covers the whole table.
        if (auto* frame = qobject_cast<CDir4Frame*>(w)) {
            m_tree = qobject_cast<CTabDir4View*>(frame->TreePane());
            break;
        }
    }
    if (CDAOTabAccount* accounts = State().accounts) {
        // The array ends with an entry whose ID is 0. That ID becomes the key of the combo's item,
        // by which SearchFilterName finds the column again.
        for (const s_SearchColumn* c = accounts->GetSearchColumns(); c && c->id != 0; ++c)
            m_column->AddItem(QString::fromUtf16(c->label), c->id);
    }
    // Without search columns nothing is selected, and SearchFilterName then returns before it
    // builds a query.
    m_column->setCurrentIndex(m_column->count() > 0 ? 0 : -1);
    InitList();
    OnDirChange();
}

// 0 stands both for a list without a tree and for a tree without a selected node.
std::int64_t CTabAccountView::GetParentRecord()
{
    return m_tree ? m_tree->GetSelectedRecord() : 0;
}

// Searches one column either in the members of the tree's node or in all accounts. For the
// members, their records are first put into CONNTMP, which the query joins. A search that finds
// rows takes the tree's selection away.
void CTabAccountView::SearchFilterName()
{
    CDynDatabase* facade = State().facade;
    CDAOTabAccount* accounts = State().accounts;
    if (!facade || !accounts)
        return;
    CExtWaitCursor wait;
    // With no node to limit it (none selected, an empty tree) Find searches every account.
    const std::int64_t node = zq::frames::SearchScopeOf(m_tree.data(), false).node;
    // The check box only matters when there is a node; without one the whole table is searched
    // anyway.
    const bool wholeTable = node == 0 || m_ignoreTree->isChecked();
    QString column;
    // The column's name comes from the same array that filled the combo, looked up by the selected
    // key.
    for (const s_SearchColumn* c = accounts->GetSearchColumns(); c && c->id != 0; ++c)
        if (c->id == m_column->GetSelKey())
            column = QString::fromUtf16(c->column);
    if (column.isEmpty())
        return;
    // The text is found as typed: bound, its %, _ and \ plain characters.
    zq::frames::IFrameData* data = zq::frames::FrameData();
    // The kind of column decides how the pattern is built. The frame's data is asked first; only
    // without it is the question put to the database itself.
    const bool stored = data ? data->StoredTextColumn(accounts->GetTableName(), column)
                             : zq::frames::IsStoredTextColumn(&facade->m_database, accounts->GetTableName(), column);
    const zq::db::QueryParam pattern =
        zq::db::LikeContains(m_text->text(), stored ? zq::db::LikeColumn::Stored : zq::db::LikeColumn::Plain);
    // The name stands between double quotes in the SQL, so a quote inside it must be doubled: a"b
    // becomes a""b.
    QString quoted = column;
    quoted.replace(u'"', QStringLiteral("\"\""));
    QString sql;
    if (!wholeTable) {
        // The search before, should it still read the node's rows, is replaced.
        m_stream->Stop();
        s_DynServices* s = State().services;
        // Without the members in CONNTMP the join would not describe the node, so a missing
        // service or a failed call ends the search before its query.
        if (!s || !s->FillRelTemp || !s->FillRelTemp(node, GroupMemberRelation, 0, nullptr, nullptr))
            return;
        sql = QStringLiteral("SELECT %1 FROM %2 n, REGISTRATION r, CONNTMP t WHERE n.REG_ID = r.ID AND n.\"%3\" LIKE ?%4 "
                             "AND r.ID = t.ID");
    } else {
        sql = QStringLiteral("SELECT %1 FROM %2 n, REGISTRATION r WHERE n.REG_ID = r.ID AND n.\"%3\" LIKE ?%4");
    }
    // All four places are filled in one call, so a percent sign in an inserted text is not taken
    // for another place. The search text is not among them; it travels as a bound parameter.
    sql = sql.arg(AccountSelectList(*facade, false), accounts->GetTableName(), quoted, QLatin1String(zq::db::LikeEscape));
    const int shown =
        ListRows({sql, {pattern}, QStringLiteral("CTabAccountView::SearchFilterName"), !wholeTable}, false, true);
    // A failed listing leaves the tree's selection and the focus alone, and so does an empty
    // result after its message.
    if (shown < 0)
        return;
    if (shown == 0) {
        AppMessageBox(QStringLiteral("No records found"));
        return;
    }
    if (m_tree) {
        // The list no longer shows the node's members; the bold node stays
        // available for the next search.
        m_tree->SelectRecord(0);
        // `node` was read at the start, before the selection was dropped, so the mark returns to
        // the node that the search began with.
        m_tree->MarkRecord(node);
    }
    ShowScope();
    m_grid->setFocus();
}

// Runs at the start, when the tree reports a new selection, and on Refresh while a node is
// selected. A parent record of 0 is passed on as it is.
void CTabAccountView::OnDirChange()
{
    ShowScope();
    ListMembers(GetParentRecord(), QStringLiteral("CTabAccountView::OnDirChange"));
}

bool CTabAccountView::LinkOf(std::int64_t, const s_AccountListItem* listed, s_ObjectRelation2& link)
{
    // A row keeps the link it was listed through; rows added one by one have none.
    link = listed ? listed->Link() : s_ObjectRelation2 {};
    return true;
}

// The answer depends on the selected node as well as on the type, so it can change with each move
// in the tree.
bool CTabAccountView::NewAccountEnabled(int otype)
{
    CDynDatabase* facade = State().facade;
    return facade && NewAccountAllowed(*facade, GetParentRecord(), otype);
}

int CTabAccountView::Add(s_Account& row, int otype, std::vector<s_ObjectRelation2>& links, QWidget*)
{
    CDynDatabase* facade = State().facade;
    return facade && AddAccountWithLinks(*facade, row, otype, links) ? 1 : 0;
}

// With a node selected its members are queried again, which also picks up new and removed ones.
// Without one, as after a search, the rows already listed are reloaded one by one, so the search
// result stays in place.
void CTabAccountView::Refresh()
{
    if (GetParentRecord() != 0) {
        OnDirChange();
        return;
    }
    m_listed.Refresh(*m_grid, [this](std::int64_t rID) { ReloadRecord(rID, false, false); });
}

void CTabAccountView::HideSelection()
{
    zq::frames::HideListedSelection(*this, m_listed, *m_grid, m_tree.data());
}

// The rows in the grid are searched first. Only in mode 1 is the text then taken as a record of
// the account table and that account added to the list.
int CTabAccountView::Find(int mode, const QString& text)
{
    if (CAccountListView::Find(mode, text))
        return 1;
    CDynDatabase* facade = State().facade;
    if (mode != 1 || !facade)
        return 0;
    const std::int64_t rID = zq::frames::RecordOfTable(*facade, text, daoACCOUNT);
    if (rID <= 0)
        return 0;
    ReloadRecord(rID, true, true);
    // The reload reports nothing back, so the list itself is asked whether the account is now in
    // it.
    return m_listed.Find(rID) ? 1 : 0;
}

bool CTabAccountView::onCommandState(UINT id, zq::win::CmdState& state)
{
    // Offered at all times, without asking whether rows are selected; other commands get their
    // state from the base.
    if (id == zq::frames::CmdHideSelection) {
        state.enabled = true;
        return true;
    }
    return CAccountListView::onCommandState(id, state);
}

bool CTabAccountView::onCommand(UINT id)
{
    switch (id) {
    case zq::frames::CmdRefresh:
        Refresh();
        return true;
    // Sent when the tree's selection has changed; the list follows by showing the members of the
    // new node.
    case zq::frames::CmdSelectionChanged:
        OnDirChange();
        return true;
    case zq::frames::CmdHideSelection:
        HideSelection();
        return true;
    default:
        return CAccountListView::onCommand(id);
    }
}
