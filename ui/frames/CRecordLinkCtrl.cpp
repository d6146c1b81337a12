// CRecordLinkCtrl: the allowed kinds of the relation, the display of the one
// linked record, the picker, keys and drops.
#include "ui/frames/CRecordLinkCtrl.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/RecordDropTarget.h"

#include <QKeyEvent>

#include <algorithm>

using namespace zq::frames;

namespace {
constexpr int LinkRoleKey = Qt::UserRole;
constexpr int LinkTitleLength = 32;
} // namespace

CRecordLinkCtrl::CRecordLinkCtrl(QWidget* parent)
    : QListWidget(parent)
{
    // One small-icon item at the top left, no scrolling.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setIconSize(SmallIconSize());
    setSpacing(1);
    m_dropTarget.Register(viewport(), this);
}

void CRecordLinkCtrl::Init(const s_Registration* owner, std::int64_t rID, std::int64_t relIndex, int direction,
                           int clearable, int enabled)
{
    m_owner = owner ? *owner : s_Registration();
    m_rID = rID;
    m_direction = direction;
    m_clearable = clearable;
    m_enabled = enabled;
    m_targetTable = 0;
    m_allowedTypes.clear();
    if (CDynDatabase* db = FacadeDatabase()) {
        CObjectRelationAllowArray rows;
        db->m_tabObjectRelationAllow.Find(db->m_database, relIndex, rows);
        for (const s_ObjectRelationAllow& row : rows) {
            const bool ownerFirst = m_direction == 0;
            const std::int64_t ownerTable = ownerFirst ? row.OID : row.LINK_OID;
            const std::int32_t ownerType = ownerFirst ? row.OTYPE : row.LINK_OTYPE;
            if (ownerTable != m_owner.OID || ownerType != m_owner.OTYPE)
                continue;
            m_targetTable = ownerFirst ? row.LINK_OID : row.OID;
            const std::int32_t type = ownerFirst ? row.LINK_OTYPE : row.OTYPE;
            if (std::find(m_allowedTypes.begin(), m_allowedTypes.end(), type) == m_allowedTypes.end())
                m_allowedTypes.push_back(type);
        }
    }
    Refresh();
}

void CRecordLinkCtrl::Refresh()
{
    m_linked = s_Registration();
    m_linkedType = s_ObjectType();
    m_title.clear();
    CDynDatabase* db = FacadeDatabase();
    if (db && m_rID != 0) {
        m_linked = db->m_tabRegistration.Get(db->m_database, m_rID);
        if (!db->m_tabObjectType.Find(db->m_database, m_linked.OID, m_linked.OTYPE, &m_linkedType))
            m_linkedType = s_ObjectType();
        m_title = db->rID2Title(m_rID, ActualLanguage(), 0, LinkTitleLength);
        if (m_title.isEmpty())
            m_title = m_linked.REG_ID;
    }
    clear();
    if (m_rID == 0)
        return;
    auto* entry = new QListWidgetItem(m_title);
    if (const zq::win::ImageList* images = SmallIcons())
        entry->setIcon(images->icon(m_linkedType.ICON));
    entry->setData(LinkRoleKey, QVariant::fromValue<qint64>(m_rID));
    addItem(entry);
    scrollToTop();
}

std::int64_t CRecordLinkCtrl::GetItemKey(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->data(LinkRoleKey).toLongLong() : -1;
}

bool CRecordLinkCtrl::Allowed(const s_Registration& record) const
{
    return record.ID != 0 && record.OID == m_targetTable
        && std::find(m_allowedTypes.begin(), m_allowedTypes.end(), record.OTYPE) != m_allowedTypes.end();
}

void CRecordLinkCtrl::SelectRecord(std::int64_t rID)
{
    if (!m_enabled)
        return;
    CDynDatabase* db = FacadeDatabase();
    if (!db)
        return;
    if (rID == 0) {
        CArrayEx<s_TypeFilter> types;
        for (const std::int32_t type : m_allowedTypes) {
            s_TypeFilter filter;
            filter.table = m_targetTable;
            filter.otype = type;
            types.Add(filter);
        }
        s_DynServices* s = Services();
        std::int64_t chosen = m_rID;
        if (!s || !s->SelectRecord || !s->SelectRecord(&chosen, &types, m_clearable, nullptr, 0))
            return;
        // An empty choice keeps the link; Delete clears it.
        if (chosen == 0 || chosen == m_rID)
            return;
        rID = chosen;
    }
    const s_Registration record = db->m_tabRegistration.Get(db->m_database, rID);
    if (!Allowed(record)) {
        AppMessageBox(QStringLiteral("Record cannot be moved here"), MB_OK);
        return;
    }
    m_rID = rID;
    Refresh();
    SendChange();
}

void CRecordLinkCtrl::SendChange()
{
    const zq::win::WPARAM wParam = (zq::win::WPARAM(NotifyChange) << 16) | (zq::win::ctrlId(this) & 0xFFFF);
    // The nearest window that takes messages: the form, also when the
    // control sits in a frame or group box of it.
    zq::win::MsgTarget* form = nullptr;
    for (QWidget* w = parentWidget(); w && !form; w = w->parentWidget())
        form = dynamic_cast<zq::win::MsgTarget*>(w);
    zq::win::sendMsg(form, zq::win::WM_COMMAND_ID, wParam, reinterpret_cast<zq::win::LPARAM>(this));
}

void CRecordLinkCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        if (m_enabled && m_clearable && m_rID != 0) {
            m_rID = 0;
            Refresh();
            SendChange();
        }
        break;
    case Qt::Key_Insert:
        SelectRecord(0);
        break;
    default:
        QListWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CRecordLinkCtrl::RecordChanged(const s_RecordChange& change)
{
    if (m_rID == 0 || change.registration.ID != m_rID)
        return;
    // Deleted: the field empties, as a list drops the record. The user did
    // not change the link, so the form is not told: its save then stores
    // the field as it shows. A record that could not be read (its table
    // held by another connection's transaction) stays: the field keeps
    // what it shows, and so does the save.
    CDynDatabase* db = FacadeDatabase();
    s_Registration now;
    if (!db || ReadRecordNow(*db, m_rID, now).state != RecordNow::Gone)
        return;
    m_rID = 0;
    Refresh();
}

zq::win::LRESULT CRecordLinkCtrl::windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM)
{
    if (msg == zq::win::WM_RECORD_CHANGED && wParam) {
        RecordChanged(*reinterpret_cast<const s_RecordChange*>(wParam));
        return 0;
    }
    if (msg != zq::win::WM_RECORDS_DROPPED || !wParam)
        return 0;
    const auto* drop = reinterpret_cast<const zq::grid::s_RecordDrop*>(wParam);
    CDynDatabase* db = FacadeDatabase();
    // Only the first record counts; the block was read by the shared parser.
    if (db && !drop->rids.empty()) {
        const std::int64_t rID = db->RID2rID(drop->rids.front(), true);
        if (rID > 0)
            SelectRecord(rID);
    }
    return 1;
}
