// The accounts page of a record: its members, new members and drops.
#include "modules/accounts/CAccountChildView.h"

#include "modules/accounts/AccountList.h"
#include "modules/accounts/AccountsModule.h"
#include "modules/accounts/AccountsTables.h"

#include "facade/CDynDatabase.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/RecordDropTarget.h"

#include <QDropEvent>
#include <QVBoxLayout>

using namespace zq::accounts;
using zq::win::UINT;

CAccountChildView::CAccountChildView(QWidget* parent)
    : CAccountListView(LinkedAccountsViewID, parent)
{
    setObjectName(QStringLiteral("accountsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    m_grid->viewport()->setAcceptDrops(true);
}

CAccountChildView::~CAccountChildView() = default;

void CAccountChildView::OnInitialUpdate()
{
    s_DynServices* s = State().services;
    CDynDatabase* facade = State().facade;
    const std::int64_t rID = s && s->GetWindowRecordID ? s->GetWindowRecordID(this) : 0;
    if (facade && rID > 0)
        facade->rID2RElem(rID, m_parent, true);
    InitList();
    Search();
}

void CAccountChildView::Search()
{
    ListMembers(m_parent.ID, QStringLiteral("CAccountChildView::Search"));
}

bool CAccountChildView::LinkOf(std::int64_t rID, const s_AccountListItem*, s_ObjectRelation2& link)
{
    // Only records still linked from the window's record stay listed.
    CDynDatabase* facade = State().facade;
    link = s_ObjectRelation2 {};
    return facade && m_parent.ID != 0
        && facade->m_tabObjectRelation2.Find(facade->m_database, m_parent.ID, rID, GroupMemberRelation, &link)
        && link.ID != 0;
}

bool CAccountChildView::NewAccountEnabled(int otype)
{
    CDynDatabase* facade = State().facade;
    // The kinds the window's record takes: whether it may still be changed is
    // asked when the account is made (and said when it may not).
    return facade && m_parent.ID != 0 && m_parent.OID == daoACCOUNT && NewAccountAllowedUnder(*facade, m_parent, otype);
}

bool CAccountChildView::onCommand(UINT id)
{
    if (id == zq::frames::CmdRefresh) {
        Search();
        return true;
    }
    return CAccountListView::onCommand(id);
}

// ---- drops ------------------------------------------------------------------------------

int CAccountChildView::DropEffect(const QMimeData* data, Qt::KeyboardModifiers modifiers) const
{
    CDynDatabase* facade = State().facade;
    zq::grid::s_RecordDrop records;
    if (!facade || m_parent.ID == 0 || !data || !zq::grid::ReadRecordDrop(data, records) || !records.hasInfo)
        return zq::grid::DROPEFFECT_NONE;
    // The record itself onto its own member list.
    const QString single = zq::grid::FixedFieldText(records.info.singleRID);
    if (!single.isEmpty() && facade->RID2rID(single, true) == m_parent.ID)
        return zq::grid::DROPEFFECT_NONE;
    if (records.rids.size() == 1 && facade->RID2rID(records.rids.front(), true) == m_parent.ID)
        return zq::grid::DROPEFFECT_NONE;
    if (records.info.table != daoACCOUNT)
        return zq::grid::DROPEFFECT_NONE;
    if ((modifiers & Qt::ShiftModifier) && records.info.relation == GroupMemberRelation)
        return zq::grid::DROPEFFECT_MOVE;
    return zq::grid::DROPEFFECT_COPY;
}

void CAccountChildView::Drop(const QMimeData* data, int effect)
{
    CDynDatabase* facade = State().facade;
    s_DynServices* s = State().services;
    zq::grid::s_RecordDrop records;
    if (!facade || !s || !s->RID_MoveRel || !zq::grid::ReadRecordDrop(data, records))
        return;
    ZqIDList rIDs;
    for (const QString& rid : records.rids)
        if (const std::int64_t rID = facade->RID2rID(rid, true); rID > 0)
            rIDs.Add(rID);
    if (rIDs.IsEmpty())
        return;
    // The host's run checks the dropped accounts; the group they join changes too.
    if (!MayChangeRecordNow(*facade, m_parent.ID, QStringLiteral("No record is added to it.")))
        return;
    if (effect == zq::grid::DROPEFFECT_COPY) {
        s->RID_MoveRel(&rIDs, 0, m_parent.ID, GroupMemberRelation, 0, 1, 1, 1);
    } else if (effect == zq::grid::DROPEFFECT_MOVE) {
        const QString sourceRid = zq::grid::FixedFieldText(records.info.sourceRID);
        const std::int64_t source = sourceRid.isEmpty() ? 0 : facade->RID2rID(sourceRid, true);
        if (source <= 0)
            return;
        // Moved out of another group: that one changes as well.
        if (!MayChangeRecordNow(*facade, source, QStringLiteral("No record is moved out of it.")))
            return;
        s->RID_MoveRel(&rIDs, source, m_parent.ID, GroupMemberRelation, 0, 0, 1, 1);
    } else {
        return;
    }
    if (s->NotifyRecordsChanged)
        s->NotifyRecordsChanged(&rIDs, 0);
}

bool CAccountChildView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const int effect = DropEffect(drag->mimeData(), drag->modifiers());
            if (effect == zq::grid::DROPEFFECT_NONE) {
                drag->ignore();
            } else {
                drag->setDropAction(effect == zq::grid::DROPEFFECT_MOVE ? Qt::MoveAction : Qt::CopyAction);
                drag->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const int effect = DropEffect(drop->mimeData(), drop->modifiers());
            if (effect == zq::grid::DROPEFFECT_NONE) {
                drop->ignore();
                return true;
            }
            Drop(drop->mimeData(), effect);
            drop->setDropAction(effect == zq::grid::DROPEFFECT_MOVE ? Qt::MoveAction : Qt::CopyAction);
            drop->accept();
            return true;
        }
        default:
            break;
        }
    }
    return CAccountListView::eventFilter(watched, event);
}
