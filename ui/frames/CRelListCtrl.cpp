// CRelListCtrl: reading, showing, adding, removing and saving the links of
// the strip, its measuring and layout, keys, drags and drops.
#include "ui/frames/CRelListCtrl.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordGoneMessage.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/RecordDropTarget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace zq::frames;

namespace {

// The item data role that holds the record's ID. AppendControlItem writes it and GetItemKey reads
// it back, which is how a row in the control is matched to its entry in m_items, m_added or
// m_removed.
constexpr int RoleKey = Qt::UserRole;
constexpr int ListTitleLength = 32;

// One flag for every list: an arrange started while another runs returns.
bool g_arranging = false;

// A template so that it serves const and mutable lists alike: the iterator it returns is const or
// not as the list is. The callers that change a list need the mutable one.
template <class Items>
auto FindRecord(Items& items, std::int64_t rID)
{
    return std::find_if(items.begin(), items.end(), [rID](const s_RelListItem& i) { return i.record.ID == rID; });
}

template <class Items>
bool HasRecord(const Items& items, std::int64_t rID)
{
    return FindRecord(items, rID) != items.end();
}

// Removes the first entry for the record. A record that is not in the list is no error, so callers
// need not ask first.
template <class Items>
void EraseRecord(Items& items, std::int64_t rID)
{
    const auto it = FindRecord(items, rID);
    if (it != items.end())
        items.erase(it);
}

// Small-icon items: the icon left of a one-line text, as wide as the list measures them.
class RelItemDelegate : public QStyledItemDelegate {
public:
    // `list` is also the QObject parent. An item view does not take ownership of its delegate, so
    // this is what deletes it with the list.
    RelItemDelegate(CRelListCtrl* list, int extra)
        : QStyledItemDelegate(list)
        , m_list(list)
        , m_extra(extra)
    {
    }

    // The width must equal the step ArrangeItems takes from one item to the next, or neighbours
    // would overlap or drift apart. A text of 50 pixels beside a 16 pixel icon gives 50 + 16 + 6 =
    // 72 in both places.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect icon = m_list->IconRect();
        return QSize(option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + icon.width() + m_extra,
                     std::max(icon.height(), option.fontMetrics.height()) + 2);
    }

    // The icon at the item's left edge and the text right after it: the
    // style's own margins would cut the ";" off an item sized as measured.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The panel comes first, since it paints the selection background that the icon and the
        // text are drawn over.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        const QRect icon = m_list->IconRect();
        const bool selected = opt.state & QStyle::State_Selected;
        const QRect iconRect(opt.rect.left(), opt.rect.top() + (opt.rect.height() - icon.height()) / 2, icon.width(),
                             icon.height());
        opt.icon.paint(painter, iconRect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
        // The text starts TextGap after the icon. Of the 6 pixels the item is padded by, 2 are
        // this gap and 4 remain behind the text.
        painter->drawText(opt.rect.adjusted(icon.width() + TextGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, opt.text);
        painter->restore();
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Assigns just the base part of the option (rectangle, state, palette and the like),
            // because an item option and a focus option are different derived types.
            focus.QStyleOption::operator=(opt);
            focus.backgroundColor = opt.palette.color(selected ? QPalette::Highlight : QPalette::Base);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }

    // Pixels between an item's icon and its text.
    static constexpr int TextGap = 2;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Left;
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option->features &= ~QStyleOptionViewItem::WrapText;
        // Items are as wide as their text was measured, so shortening it with dots is turned off,
        // as word wrap is above.
        option->textElideMode = Qt::ElideNone;
    }

private:
    CRelListCtrl* m_list;
    int m_extra;
};

// Arranging pads an item by 6 pixels beside its icon (measuring by 4).
constexpr int ArrangePad = 6;
// Used by CalcRect, while ArrangePad goes into ArrangeItems and the delegate. With a 16 pixel icon
// a 50 pixel text counts 70 here and 72 there.
constexpr int MeasurePad = 4;

} // namespace

CRelListCtrl::CRelListCtrl(QWidget* parent)
    : QListWidget(parent)
{
    Attach();
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { OpenItem(row(item)); });
}

// Sets the control up once, from the constructor. The height remembered here is the starting point
// from which MoveFollowingWindows reckons its first shift.
void CRelListCtrl::Attach()
{
    m_attachRect = geometry();
    m_lastHeight = height();
    // Small icons placed where ArrangeItems puts them.
    setViewMode(QListView::IconMode);
    // QListView ignores setPositionForIndex while its movement is Static, so ArrangeItems depends
    // on Free.
    setMovement(QListView::Free);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Fixed);
    setSpacing(0);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    // The view's own drop handling stays off. Records dropped on the list arrive through
    // m_dropTarget, registered on the viewport below, as WM_RECORDS_DROPPED in windowProc.
    setDragDropMode(QAbstractItemView::DragOnly);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    const QSize icon = SmallIconSize();
    setIconSize(icon);
    m_iconRect = QRect(QPoint(0, 0), icon);
    // Gets ArrangePad, not MeasurePad, so that an item's painted size agrees with where
    // ArrangeItems puts its neighbour.
    setItemDelegate(new RelItemDelegate(this, ArrangePad));
    m_dropTarget.Register(viewport(), this);
}

// ---------------------------------------------------------------- reading

s_RelListItem CRelListCtrl::MakeItem(CDynDatabase& db, std::int64_t rID, std::int64_t relIndex) const
{
    s_RelListItem item;
    item.relIndex = relIndex;
    db.rID2RElem(rID, item.record, true);
    // A record that could not be read still gets its ID, because the lists and the control find
    // entries by it. With 0, such entries could not be told apart or removed one by one.
    if (item.record.ID == 0)
        item.record.ID = rID;
    // Without a matching object type the item gets a blank one, so AppendControlItem can still
    // read an ICON from it.
    if (!db.m_tabObjectType.Find(db.m_database, item.record.OID, item.record.OTYPE, &item.type))
        item.type = s_ObjectType();
    // The title in the user's language, limited by ListTitleLength. A record without one is shown
    // by its REG_ID rather than as a bare ";".
    item.text = db.rID2Title(rID, ActualLanguage(), 0, ListTitleLength);
    if (item.text.isEmpty())
        item.text = item.record.REG_ID;
    return item;
}

// Starts over for another owner: pending additions and removals are dropped along with the loaded
// links. Then come the allowed relations, the picker's type filter and the links, in that order,
// since each step uses what the one before filled.
void CRelListCtrl::Load(const s_Registration& owner, const std::vector<std::int64_t>& relIndexes, int reverse)
{
    m_owner = owner;
    m_reverse = reverse;
    m_items.clear();
    m_added.clear();
    m_removed.clear();
    m_relIndexes.clear();
    m_allowed.clear();
    m_types.clear();
    CDynDatabase* db = FacadeDatabase();
    if (!db) {
        FillItems();
        return;
    }
    for (const std::int64_t index : relIndexes) {
        // A 0 ends the list of relation indexes, and what follows it is ignored: 12, 15, 0, 20
        // loads 12 and 15.
        if (index == 0)
            break;
        m_relIndexes.push_back(index);
        db->m_tabObjectRelationAllow.Find(db->m_database, index, m_allowed);
    }
    for (const s_ObjectRelationAllow& row : m_allowed) {
        // Reversed, the owner stands on the LINK side of a relation and the records to pick on the
        // other; otherwise it is the other way round. The filter therefore takes its type from the
        // side opposite the one compared with the owner.
        const bool applies = m_reverse == 1 ? row.LINK_OID == owner.OID && row.LINK_OTYPE == owner.OTYPE
                                            : row.OID == owner.OID && row.OTYPE == owner.OTYPE;
        if (!applies)
            continue;
        s_ObjectType type;
        const bool known = m_reverse == 1 ? db->m_tabObjectType.Find(db->m_database, row.OID, row.OTYPE, &type)
                                          : db->m_tabObjectType.Find(db->m_database, row.LINK_OID, row.LINK_OTYPE, &type);
        s_TypeFilter filter;
        // A type that is not found still adds a filter, with 0 for both table and type.
        filter.table = known ? type.OID : 0;
        filter.otype = known ? type.OTYPE : 0;
        m_types.Add(filter);
    }
    ReadLinks(*db);
    FillItems();
}

void CRelListCtrl::ReadLinks(CDynDatabase& db)
{
    for (const std::int64_t index : m_relIndexes) {
        CObjectRelation2Array links;
        if (m_reverse == 1)
            db.m_tabObjectRelation2.FindLink(db.m_database, m_owner.ID, index, links);
        else
            db.m_tabObjectRelation2.FindAdd(db.m_database, m_owner.ID, index, links);
        for (const s_ObjectRelation2& link : links) {
            // The record shown is the far end of the link: REG_ID when the owner is the link's
            // target, LINK_REG_ID when it is the source.
            s_RelListItem item = MakeItem(db, m_reverse == 1 ? link.REG_ID : link.LINK_REG_ID, link.REL_INDEX);
            // The stored row is kept with the item because removing the link later needs the row's
            // own ID, not the record's.
            item.link = link;
            m_items.push_back(std::move(item));
        }
    }
}

// What the strip shows: loaded links neither removed nor added again, then the added ones. A
// loaded link that is also in m_added is taken from there, so it appears once. The pointers go
// into m_items and m_added and hold until either list changes.
std::vector<const s_RelListItem*> CRelListCtrl::EffectiveItems() const
{
    std::vector<const s_RelListItem*> out;
    for (const s_RelListItem& item : m_items) {
        if (!HasRecord(m_added, item.record.ID) && !HasRecord(m_removed, item.record.ID))
            out.push_back(&item);
    }
    for (const s_RelListItem& item : m_added)
        out.push_back(&item);
    return out;
}

// The records linked as the user sees it now, pending changes included. Loaded 5 and 7, with 7
// removed and 9 added, gives 5 and 9.
ZqIDList CRelListCtrl::GetLinkedRIDs() const
{
    ZqIDList out;
    for (const s_RelListItem& item : m_items) {
        if (!HasRecord(m_removed, item.record.ID))
            out.Add(item.record.ID);
    }
    for (const s_RelListItem& item : m_added)
        out.Add(item.record.ID);
    return out;
}

// ---------------------------------------------------------------- items

void CRelListCtrl::AppendControlItem(const s_RelListItem& item)
{
    // The ";" is part of the item's text, so ArrangeItems measures it along with the title.
    // CalcRect works from the titles and has to add it itself.
    auto* entry = new QListWidgetItem(item.text + QLatin1Char(';'));
    if (const zq::win::ImageList* images = SmallIcons())
        entry->setIcon(images->icon(item.type.ICON));
    entry->setData(RoleKey, QVariant::fromValue<qint64>(item.record.ID));
    addItem(entry);
}

// Rebuilds the control from the lists. Painting is held back until the items are in place, so the
// half-filled strip is not seen; the form is then asked to lay itself out for the new content.
void CRelListCtrl::FillItems()
{
    setUpdatesEnabled(false);
    clear();
    for (const s_RelListItem* item : EffectiveItems())
        AppendControlItem(*item);
    ArrangeItems();
    setUpdatesEnabled(true);
    PostRelayout();
}

// Gives -1 for a row that does not exist, including row -1 when there is no current item. OpenItem
// relies on this to do nothing then.
std::int64_t CRelListCtrl::GetItemKey(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->data(RoleKey).toLongLong() : -1;
}

int CRelListCtrl::FindItem(std::int64_t key) const
{
    for (int i = 0; i < count(); ++i) {
        if (GetItemKey(i) == key)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- adding

std::int64_t CRelListCtrl::GetAllowedRelIndex(const s_Registration& record) const
{
    // The first row that joins the two types in the list's direction decides the relation index,
    // so the order of m_allowed matters when several would fit. 0 means the record may not be
    // linked here.
    for (const s_ObjectRelationAllow& row : m_allowed) {
        const bool joins = m_reverse == 1
            ? row.OID == record.OID && row.OTYPE == record.OTYPE && row.LINK_OID == m_owner.OID
                  && row.LINK_OTYPE == m_owner.OTYPE
            : row.OID == m_owner.OID && row.OTYPE == m_owner.OTYPE && row.LINK_OID == record.OID
                  && row.LINK_OTYPE == record.OTYPE;
        if (joins)
            return row.REL_INDEX;
    }
    return 0;
}

// Overwrites rIDs with the records linked now and hands that list to the picker, so whatever the
// caller had in it is lost. False when there is no picker or it was cancelled.
bool CRelListCtrl::PickRecords(ZqIDList& rIDs)
{
    s_DynServices* s = Services();
    rIDs = GetLinkedRIDs();
    return s && s->SelectRecords && s->SelectRecords(&rIDs, &m_types, 0, nullptr, 0);
}

// Asked before links are written at once, in adding as in removing. Each refusal shows its own
// message, so callers just return on false.
bool CRelListCtrl::OwnerWritable(CDynDatabase& db)
{
    // The owner as stored now, not as the form read it.
    const RecordChangeAnswer answer = AskRecordChangeNow(db, m_owner.ID);
    switch (answer.right) {
    case RecordChangeNow::Allowed:
        return true;
    case RecordChangeNow::Missing:
        zq::frames::SayRecordGone(m_owner.ID);
        return false;
    case RecordChangeNow::Deleted:
        AppMessageBox(QStringLiteral("The links of a record marked deleted cannot be changed"), MB_OK);
        return false;
    default:
        // Which right is missing, and whose record it is.
        AppMessageBox(answer.denial, MB_OK);
        return false;
    }
}

// Adds the given records, or asks for some when the list is empty. The list is used up on the way:
// records dealt with are taken out, and those left over are the ones that failed.
void CRelListCtrl::AddLinks(ZqIDList& rIDs)
{
    CDynDatabase* db = FacadeDatabase();
    if (!db)
        return;
    // Comes before the picker, so that the user does not choose records for an owner that cannot
    // be changed. Deferred links are not written until Save, so they skip this.
    if (IsImmediate() && !OwnerWritable(*db))
        return;
    if (rIDs.IsEmpty() && !PickRecords(rIDs))
        return;
    bool changed = false;
    for (;;) {
        {
            // The inner block ends the wait cursor before the picker opens below.
            CExtWaitCursor wait;
            for (int i = 0; i < rIDs.GetSize();) {
                // The index moves on just for a record that stays; removing one brings the next to
                // the same place.
                if (AddOne(*db, rIDs[i], changed))
                    rIDs.RemoveAt(i);
                else
                    ++i;
            }
        }
        // Refused records and failed writes: the user chooses again.
        if (rIDs.IsEmpty() || !PickRecords(rIDs))
            break;
    }
    // `changed` gathers over all rounds of the picker. Cancelling a later round keeps what was
    // added before it, and the notice and layout still follow.
    if (changed)
        AfterChange();
}

// True means the record is dealt with, also when it was linked already; false keeps it in the
// caller's list and so brings the picker up again.
bool CRelListCtrl::AddOne(CDynDatabase& db, std::int64_t rID, bool& changed)
{
    const s_Registration record = db.m_tabRegistration.Get(db.m_database, rID);
    const std::int64_t rel = record.ID ? GetAllowedRelIndex(record) : 0;
    if (rel == 0) {
        AppMessageBox(QStringLiteral("Record cannot be moved here"), MB_OK);
        return false;
    }
    return IsImmediate() ? AddImmediate(db, record, rel, changed) : AddDeferred(db, record, rel, changed);
}

// Writes the link first and touches the control and m_items after Add has returned 0. A failed
// write thus leaves the strip showing what is stored.
bool CRelListCtrl::AddImmediate(CDynDatabase& db, const s_Registration& record, std::int64_t rel, bool& changed)
{
    if (HasRecord(m_items, record.ID))
        return true;
    s_ObjectRelation2 link;
    try {
        db.m_tabObjectRelation2.Find(db.m_database, record.ID, m_owner.ID, rel, &link);
    } catch (const CDBException&) {
        return false;  // logged by the find
    }
    link.REG_ID = record.ID;
    link.LINK_REG_ID = m_owner.ID;
    link.REL_INDEX = rel;
    if (db.m_tabObjectRelation2.Add(db.m_database, &link) != 0)
        return false;
    s_RelListItem item = MakeItem(db, record.ID, rel);
    item.link = link;
    // Has to come before the move in the next line, which empties the item.
    AppendControlItem(item);
    m_items.push_back(std::move(item));
    EraseRecord(m_removed, record.ID);
    if (s_DynServices* s = Services(); s && s->NotifyRecordChanged)
        s->NotifyRecordChanged(record.ID, nullptr);
    changed = true;
    return true;
}

// Notes the link in m_added for Save and writes nothing yet. The form is told by SendChange when
// the strip visibly changes.
bool CRelListCtrl::AddDeferred(CDynDatabase& db, const s_Registration& record, std::int64_t rel, bool& changed)
{
    if (HasRecord(m_added, record.ID))
        return true;
    if (const auto loaded = FindRecord(m_items, record.ID); loaded != m_items.end()) {
        // The entry in m_removed is left in place. For a link removed and then added again, Save
        // deletes the old row by its ID and writes the link anew from m_added.
        m_added.push_back(*loaded);
        // A loaded link removed before comes back into view.
        if (FindItem(record.ID) < 0) {
            AppendControlItem(*loaded);
            changed = true;
            SendChange();
        }
        return true;
    }
    s_RelListItem item = MakeItem(db, record.ID, rel);
    item.link.LINK_REG_ID = record.ID;
    AppendControlItem(item);
    m_added.push_back(std::move(item));
    EraseRecord(m_removed, record.ID);
    changed = true;
    SendChange();
    return true;
}

// ---------------------------------------------------------------- removing

void CRelListCtrl::RemoveSelected()
{
    CDynDatabase* db = FacadeDatabase();
    if (!db)
        return;
    // With nothing selected the owner is not asked about, so a stray Delete key brings up no
    // message.
    if (IsImmediate() && !selectedItems().isEmpty() && !OwnerWritable(*db))
        return;
    bool changed = false;
    // The row number stays put after an item is taken out, since the next one moves up into its
    // place. It advances past items that are not selected or whose link could not be deleted.
    for (int i = 0; i < count();) {
        QListWidgetItem* entry = item(i);
        if (!entry->isSelected()) {
            ++i;
            continue;
        }
        const std::int64_t rID = GetItemKey(i);
        const auto loaded = FindRecord(m_items, rID);
        if (IsImmediate()) {
            if (loaded == m_items.end() || !db->m_tabObjectRelation2.Delete(db->m_database, loaded->link.ID)) {
                ++i;  // the link stays, and so does its item
                continue;
            }
            // The item is taken from the control and the entry from m_items together, after the
            // delete has succeeded. `loaded` is not valid past the erase, so the notice below uses
            // rID.
            delete takeItem(i);
            m_items.erase(loaded);
            if (s_DynServices* s = Services(); s && s->NotifyRecordChanged)
                s->NotifyRecordChanged(rID, nullptr);
        } else {
            delete takeItem(i);
            // A link that was pending is simply forgotten. With 7 loaded and 9 added, removing
            // both leaves m_added empty and puts just 7 in m_removed.
            EraseRecord(m_added, rID);
            // A loaded link goes at Save, also when it had been added again.
            if (loaded != m_items.end() && !HasRecord(m_removed, rID))
                m_removed.push_back(*loaded);
            SendChange();
        }
        changed = true;
    }
    if (changed)
        AfterChange();
}

// ---------------------------------------------------------------- saving

bool CRelListCtrl::Save()
{
    CDynDatabase* db = FacadeDatabase();
    // Without a database, saving succeeds if nothing is waiting to be written, and otherwise
    // fails.
    if (!db)
        return m_removed.empty() && (IsImmediate() || m_added.empty());
    bool ok = true;
    // Removals go before additions. A link that is in both lists would otherwise be deleted again
    // right after it was written.
    for (const s_RelListItem& item : m_removed) {
        // The call stands left of `&& ok`, so the remaining links are still deleted after one has
        // failed; the result is true when all succeeded. The additions below do the same.
        if (item.link.ID != 0)
            ok = db->m_tabObjectRelation2.Delete(db->m_database, item.link.ID) && ok;
    }
    // Immediate links were stored as they were added, so there is nothing more to write.
    if (IsImmediate())
        return ok;
    for (const s_RelListItem& item : m_added) {
        s_ObjectRelation2 link;
        db->m_tabObjectRelation2.Find(db->m_database, m_owner.ID, item.record.ID, item.relIndex, &link);
        // Set after the lookup, so both ends and the relation index are right whatever Find left
        // in the row. The owner is the source and the added record the target.
        link.REG_ID = m_owner.ID;
        link.LINK_REG_ID = item.record.ID;
        link.REL_INDEX = item.relIndex;
        ok = db->m_tabObjectRelation2.Add(db->m_database, &link) == 0 && ok;
    }
    return ok;
}

// ---------------------------------------------------------------- the form

QWidget* CRelListCtrl::Form() const
{
    // Climbs past plain containers to the nearest ancestor that takes messages, so the list may
    // sit in a group box or a page within its form. Null when there is none.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (dynamic_cast<zq::win::MsgTarget*>(w))
            return w;
    }
    return nullptr;
}

void CRelListCtrl::SendChange()
{
    // Packed as a control's WM_COMMAND: the notification code in the upper 16 bits and the control
    // ID in the lower 16. The mask keeps a larger ID from spilling into the code.
    const zq::win::WPARAM wParam = (zq::win::WPARAM(NotifyChange) << 16) | (zq::win::ctrlId(this) & 0xFFFF);
    zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(Form()), zq::win::WM_COMMAND_ID, wParam,
                     reinterpret_cast<zq::win::LPARAM>(this));
}

// Posted, not sent: the form lays itself out after the present change is finished, not in the
// middle of it. The list's pointer tells the form which strip it concerns.
void CRelListCtrl::PostRelayout()
{
    if (QWidget* form = Form())
        zq::win::postMsg(form, zq::win::WM_RELLIST_RELAYOUT, 0, reinterpret_cast<zq::win::LPARAM>(this));
}

// Called once after a whole round of adding or removing, so the owner is announced a single time
// however many links changed.
void CRelListCtrl::AfterChange()
{
    if (s_DynServices* s = Services(); s && s->NotifyRecordChanged)
        s->NotifyRecordChanged(m_owner.ID, nullptr);
    ArrangeItems();
    PostRelayout();
}

// ---------------------------------------------------------------- layout

int CRelListCtrl::TextWidth(const QString& text) const
{
    return fontMetrics().horizontalAdvance(text);
}

// Works out the height the strip wants at a given width without moving anything. The first row
// takes iconH + 6 and each further one iconH + 3, up to four rows: with 16 pixel icons 22, 41, 60
// and 79.
QRect CRelListCtrl::CalcRect(int width) const
{
    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int iconW = m_iconRect.width();
    const int iconH = m_iconRect.height();
    int x = 0;
    int height = iconH + 6;
    for (const s_RelListItem* item : EffectiveItems()) {
        const int w = TextWidth(item->text + QLatin1Char(';')) + iconW + MeasurePad;
        // Room for a scroll bar and 4 pixels is set aside. The test of x lets an item wider than
        // the strip stand alone in its row instead of leaving an empty row before it.
        if (x != 0 && width - sb - 4 < x + w) {
            x = 0;
            height += iconH + 3;
        }
        x += w;
    }
    return QRect(QPoint(0, 0), QSize(width, std::min(height, 4 * iconH + 15)));
}

void CRelListCtrl::ArrangeItems()
{
    // setPositionForIndex carries out a pending layout first, which comes back here through
    // doItemsLayout. Without this check the two would call each other again.
    if (g_arranging)
        return;
    g_arranging = true;
    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int avail = width() - sb - 4;
    const int iconW = m_iconRect.width();
    const int iconH = m_iconRect.height();
    int x = 0;
    int y = 0;
    for (int i = 0; i < count(); ++i) {
        // The same rule as in CalcRect, but with ArrangePad and over the control's own items,
        // whose text already ends in ";". At width 200 with a 16 pixel scroll bar 180 remain, so
        // items of 100 and 90 go on two rows.
        const int w = TextWidth(item(i)->text()) + iconW + ArrangePad;
        QPoint at;
        if (x != 0 && avail < w + x) {
            y += iconH + 3;
            at = QPoint(0, y);
            x = w;
        } else {
            at = QPoint(x, y);
            x += w;
        }
        const QModelIndex index = indexFromItem(item(i));
        // Items already in place are left alone, which spares the view needless updates.
        if (rectForIndex(index).topLeft() != at)
            setPositionForIndex(at, index);
    }
    g_arranging = false;
}

void CRelListCtrl::doItemsLayout()
{
    // The view's own icon layout runs first; the items then go where they belong.
    QListWidget::doItemsLayout();
    ArrangeItems();
}

// Shifts the sibling widgets behind `after`, or behind the list itself, by what its height changed
// since the last call: from 22 to 41 they move down by 19. The starting widget does not move.
void CRelListCtrl::MoveFollowingWindows(QWidget* after)
{
    const int delta = height() - m_lastHeight;
    m_lastHeight = height();
    QWidget* parent = parentWidget();
    if (delta == 0 || !parent)
        return;
    const QWidget* start = after ? after : this;
    bool following = false;
    // "Following" means later in the parent's list of children, not lower on the form. Calling
    // raise() or lower() on a sibling changes that order and with it what is moved.
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        if (following)
            w->move(w->x(), w->y() + delta);
        else if (w == start)
            following = true;
    }
}

int CRelListCtrl::GetChildWindowsBottom(QWidget* parent)
{
    int bottom = 0;
    if (!parent)
        return bottom;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Adds y and height because QRect::bottom() is one less: a child at 10 with height 20 ends
        // at 30, not 29. Hidden children count too, and without children the result is 0.
        if (w && !w->isWindow())
            bottom = std::max(bottom, w->geometry().y() + w->geometry().height());
    }
    return bottom;
}

// ---------------------------------------------------------------- keys, drags, drops

void CRelListCtrl::OpenItem(int index)
{
    const std::int64_t rID = GetItemKey(index);
    if (rID <= 0)
        return;
    if (s_DynServices* s = Services(); s && s->OpenRecord)
        s->OpenRecord(rID);
}

void CRelListCtrl::MoveFocus(int step, Qt::KeyboardModifiers modifiers)
{
    const int c = currentRow();
    const int n = c + step;
    // Stops at both ends without wrapping, and does nothing while there is no current item.
    if (c < 0 || n < 0 || n >= count())
        return;
    const QModelIndex next = indexFromItem(item(n));
    if (modifiers & Qt::ShiftModifier) {
        // Shift adds the next item to the selection and Ctrl moves the focus alone. The selection
        // model is called directly so that the effect on the selection is stated here and not left
        // to the view's mode.
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::Select);
    } else if (modifiers & Qt::ControlModifier) {
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    } else {
        clearSelection();
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    }
    scrollTo(next);
}

void CRelListCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        RemoveSelected();
        break;
    case Qt::Key_Insert: {
        // The empty list is what makes AddLinks open the picker.
        ZqIDList none;
        AddLinks(none);
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        MoveFocus(event->key() == Qt::Key_Left ? -1 : 1, event->modifiers());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The form's default button never sees it.
        OpenItem(currentRow());
        break;
    default:
        QListWidget::keyPressEvent(event);
        // Returns before accept(), so the base class decides whether a key it does not use goes on
        // to the form.
        return;
    }
    event->accept();
}

void CRelListCtrl::startDrag(Qt::DropActions)
{
    std::vector<std::int64_t> rIDs;
    // Goes through the rows, so the records are dragged in the order they are shown, not in the
    // order they were selected.
    for (int i = 0; i < count(); ++i) {
        if (item(i)->isSelected())
            rIDs.push_back(GetItemKey(i));
    }
    // Only "ZQRID": trees and lists that need to know where records come from refuse it.
    zq::grid::DragListRecords(rIDs);
}

void CRelListCtrl::RecordChanged(const s_RecordChange& change)
{
    const std::int64_t rID = change.registration.ID;
    // Notices about records that are in none of the three lists end here, before the database is
    // read.
    if (rID <= 0 || (!HasRecord(m_items, rID) && !HasRecord(m_added, rID) && !HasRecord(m_removed, rID)))
        return;
    CDynDatabase* db = FacadeDatabase();
    s_Registration now;
    // A record that could not be read stays, as the field shows it.
    if (!db || ReadRecordNow(*db, rID, now).state != RecordNow::Gone)
        return;
    // Deleted, and its links with it: the item goes, as a list drops the
    // record, and the save neither links it again nor unlinks it. Nothing
    // the user did changed, so the form is not told.
    EraseRecord(m_items, rID);
    // Cleared from the pending lists as well, because Save works from m_added and m_removed and
    // not from the control.
    EraseRecord(m_added, rID);
    EraseRecord(m_removed, rID);
    if (const int index = FindItem(rID); index >= 0)
        delete takeItem(index);
    ArrangeItems();
    PostRelayout();
}

// Takes two messages, both with a pointer in wParam: a record change and a drop of records. Gives
// 1 for a drop it handled and 0 for everything else.
zq::win::LRESULT CRelListCtrl::windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM)
{
    if (msg == zq::win::WM_RECORD_CHANGED && wParam) {
        RecordChanged(*reinterpret_cast<const s_RecordChange*>(wParam));
        return 0;
    }
    if (msg != zq::win::WM_RECORDS_DROPPED || !wParam)
        return 0;
    const auto* drop = reinterpret_cast<const zq::grid::s_RecordDrop*>(wParam);
    CDynDatabase* db = FacadeDatabase();
    ZqIDList rIDs;
    for (const QString& rid : drop->rids) {
        // RIDs that lead to no record are passed over. A record named twice does no harm, since
        // the second time it is found in the lists and counts as done.
        const std::int64_t rID = db ? db->RID2rID(rid, true) : 0;
        if (rID > 0)
            rIDs.Add(rID);
    }
    // No record among them: the picker opens.
    AddLinks(rIDs);
    return 1;
}
