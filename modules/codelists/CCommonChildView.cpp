// The share and translation entries of a record.
#include "modules/codelists/CCommonChildView.h"

#include "modules/codelists/CodelistsModule.h"

#include "core/db/CDBException.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"

#include <QVBoxLayout>

#include <array>

namespace zq::codelists {

namespace {

// The constructor hands this to the base as m_viewID, which picks the section the grid layout is
// loaded from and saved to.
constexpr int CommonPaneViewID = 39008;
// The relation index that links an entry (REG_ID) to its record (LINK_REG_ID).
constexpr std::int64_t CommonEntryLink = 4;

} // namespace

// The base constructor has already made m_grid, so the body only has to place it.
CCommonChildView::CCommonChildView(QWidget* parent)
    : CCommonEntriesView(CommonPaneViewID, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    // The order is check, active, open. Text is the open column, so an edit proposed there opens
    // the entry instead of changing its text.
    SetColumns({ColCheck, ColActive, ColText});
}

// The order matters: columns first, then the record, then the refresh. LoadEntries returns at once
// while m_record is 0, so a refresh before that would find no entries.
void CCommonChildView::OnInitialUpdate()
{
    using zq::grid::MakeGridColumn;
    s_DynServices* s = State().services;
    // Without services the picture number is 0. Its low 16 bits become the upper half of the
    // column's flags, so 5 gives 0x50000.
    const int check = s && s->GetOptionInt ? s->GetOptionInt(u"grid_true_check") : 0;
    const int link = s && s->GetOptionInt ? s->GetOptionInt(u"grid_true_link") : 0;
    // The order must match enum Column, whose values index these columns in WriteRow. Init gets
    // only a pointer, so the empty last element marks the end.
    const std::array<zq::grid::s_GridColumn, 8> columns = {
        MakeGridColumn(u"Check", 18, zq::grid::GD_CHECK, 400, true, (check & 0xFFFF) << 16),
        MakeGridColumn(u"Security", -1, zq::grid::GD_EDITTEXT, 400, false, zq::grid::EditTextWhole),
        MakeGridColumn(u"Link", 21, zq::grid::GD_CHECK, 400, false, (link & 0xFFFF) << 16),
        MakeGridColumn(u"Write permission", 19, zq::grid::GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Text", -1, zq::grid::GD_ACTION, 5000, true, zq::grid::EditByDblClick),
        MakeGridColumn(u"Active", 18, zq::grid::GD_CHECK, 400, true),
        MakeGridColumn(u"Last changed", -1, zq::grid::GD_DATE, 1500, false, 4),
        zq::grid::s_GridColumn {},
    };
    InitGridWith(columns.data());
    if (s && s->GetWindowRecordID)
        m_record = s->GetWindowRecordID(this);
    onCommand(zq::frames::CmdRefresh);
    if (s && s->RegisterChangeWindow)
        s->RegisterChangeWindow(this);
}

CExtIDArray CCommonChildView::Roots() const
{
    CExtIDArray roots;
    if (m_record != 0)
        roots.push_back(m_record);
    return roots;
}

// AddEntry, the New menu and the state of the New command all ask this, so a type refused here can
// neither be offered nor added.
bool CCommonChildView::MayAdd(int type) const
{
    CDynDatabase* facade = State().facade;
    if (!facade || m_record == 0 || !CCommonEntriesView::MayAdd(type))
        return false;
    s_ObjectType record;
    facade->rID2ObjectType(record, m_record, true);
    try {
        // A failed read counts as not allowed.
        return facade->m_tabObjectRelationAllow.Exists(facade->m_database, daoCOMMON, type, CommonEntryLink,
                                                       record.OID, record.OTYPE);
    } catch (const CDBException&) {
        return false;  // logged by the table
    }
}

// The refresh passes in the IDs listed now and this only appends. Listed 7 and 12 with links to 12
// and 15 gives 7, 12, 12, 15, and ListEntries drops the duplicate. A listed entry whose link was
// removed therefore stays until its own record is gone.
void CCommonChildView::LoadEntries(std::vector<std::int64_t>& ids)
{
    // The entries linked to the record; those already listed keep their marks.
    CDynDatabase* facade = State().facade;
    if (!facade || m_record == 0)
        return;
    CObjectRelation2Array links;
    try {
        facade->m_tabObjectRelation2.FindLink(facade->m_database, m_record, CommonEntryLink, links);
    } catch (const CDBException&) {
        return;  // logged by the table; the list stays as it is
    }
    for (const s_ObjectRelation2& link : links) {
        // Only links that start at a COMMON record are entries; others under the same index are
        // passed over.
        if (facade->rID2OID(link.REG_ID, true) != daoCOMMON)
            continue;
        const std::int64_t id = facade->rID2ID(link.REG_ID, true);
        if (id > 0)
            ids.push_back(id);
    }
}

void CCommonChildView::WriteRow(int gridRow, int mark, const s_Common& entry, const s_Registration& reg,
                                const s_ObjectType& type)
{
    // For any other type the text stays empty and Active shows 0, whatever SET0 holds.
    const bool known = type.OID == daoCOMMON
                       && (type.OTYPE == COMMON_TYPE_SHARE || type.OTYPE == COMMON_TYPE_TRANSLATION);
    const int linked = reg.LINK_REG_ID.isEmpty() ? 0 : 1;
    const int active = known && (entry.SET0 & COMMON_ACTIVE) ? 1 : 0;
    // A COLORREF holds blue, green and red from the high byte down, so 0x8080FF is full red with
    // half green and blue. The mark does not colour rows here.
    m_grid->SetRowBackColor(gridRow, reg.IsDeleted() ? 0x8080FF : 0xFFFFFF);
    m_grid->SetCell(gridRow, ColCheck, &mark);
    m_grid->SetCell(gridRow, ColSecurity, FormatRecordRights(reg));
    m_grid->SetCell(gridRow, ColLink, &linked);
    m_grid->SetCell(gridRow, ColWritePermission, GetRecordStateChar(reg));
    m_grid->SetCell(gridRow, ColText, known ? entry.TEXT : QString());
    m_grid->SetCell(gridRow, ColActive, &active);
    m_grid->SetCell(gridRow, ColLastChanged, reg.DATA_CHANGE);
}

} // namespace zq::codelists
