// The record pickers.
#include "host/views/RecordPickers.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"
#include "host/views/DialogRunner.h"

#include "ui/frames/CRecordSelectDlg2.h"

#include "facade/CDynDatabase.h"

#include <limits>

namespace zq::host::views {

namespace {

// The dereference at the end relies on ThrowResource leaving by exception when there is no
// connection. The relation pickers therefore raise here, before a dialog is built.
CDynDatabase& Database()
{
    if (!Context().database)
        ThrowResource(QStringLiteral("Not connected to database"));
    return *Context().database;
}

// Runs the dialog; on OK the selection, else nothing.
bool Pick(CArrayEx<std::int64_t, std::int64_t>& selection, const CArrayEx<s_TypeFilter>* types, int minCount,
          int maxCount, const char16_t* findText, int textOption)
{
    // Works on the dialog's own copy of the selection. Without a type list the dialog keeps the
    // types it was constructed with.
    CRecordSelectDlg2 dlg;
    dlg.displayOption = textOption;
    dlg.selection = selection;
    if (types)
        dlg.types.assign(types->begin(), types->end());
    // The word the callers place behind their type list is always 0 and not read.
    dlg.typeExtra = 0;
    dlg.minCount = minCount;
    dlg.maxCount = maxCount;
    dlg.findText = zq::dyn::Text(findText);
    // exec() fills the controls itself; a runner gets them filled.
    if (HasDialogRunner())
        dlg.OnInitDialog();
    // On any result but Accepted the caller's selection stays untouched, which lets the pickers
    // return 0 without restoring anything.
    if (RunDialog(dlg) != QDialog::Accepted)
        return false;
    selection = dlg.selection;
    return true;
}

} // namespace

// The given record is compared with one side of each row and the type is taken from the opposite
// side. For a row with OID 30, OTYPE 1 and LINK_OID 40, LINK_OTYPE 2, a link record of type 40/2
// yields 30/1, while a record of type 30/1 that is not the link yields 40/2.
CArrayEx<s_TypeFilter> AllowedTypes(CDynDatabase& db, std::int64_t relIndex, std::int64_t otherRID, bool otherIsLink)
{
    CObjectRelationAllowArray rows;
    db.m_tabObjectRelationAllow.Find(db.m_database, relIndex, rows);
    // Stays unfilled when otherRID is 0; the test in the loop then succeeds on its first operand
    // and never reads it.
    s_Registration other;
    if (otherRID != 0)
        db.rID2RElem(otherRID, other, true);
    CArrayEx<s_TypeFilter> out;
    for (const s_ObjectRelationAllow& row : rows) {
        const bool matches = otherRID == 0
            || (otherIsLink ? row.LINK_OID == other.OID && row.LINK_OTYPE == other.OTYPE
                            : row.OID == other.OID && row.OTYPE == other.OTYPE);
        if (!matches)
            continue;
        s_TypeFilter type;
        type.table = otherIsLink ? row.OID : row.LINK_OID;
        type.otype = otherIsLink ? row.OTYPE : row.LINK_OTYPE;
        // Table and otype must both agree to count as a duplicate: 30/1 and 30/2 are two entries.
        // Several rows can repeat a type, above all when otherRID is 0.
        bool known = false;
        for (const s_TypeFilter& t : out)
            known = known || (t.table == type.table && t.otype == type.otype);
        if (!known)
            out.Add(type);
    }
    return out;
}

// Zero means "no record" in both directions: it starts the dialog without a selection, and an
// accepted empty selection is written back as 0. The return value, not *rID, tells OK from cancel.
int SelectRecord(std::int64_t* rID, CArrayEx<s_TypeFilter>* types, int allowEmpty, const char16_t* findText, int textOption)
{
    CArrayEx<std::int64_t, std::int64_t> selection;
    if (*rID != 0)
        selection.Add(*rID);
    if (!Pick(selection, types, allowEmpty ? 0 : 1, 1, findText, textOption))
        return 0;
    *rID = selection.IsEmpty() ? 0 : selection.GetAt(0);
    return 1;
}

// The list is both the initial selection and the result, so it must not be null. On OK it is
// replaced as a whole, not appended to; on cancel it keeps its old content.
int SelectRecords(ZqIDList* rIDs, CArrayEx<s_TypeFilter>* types, int allowEmpty, const char16_t* findText, int textOption)
{
    CArrayEx<std::int64_t, std::int64_t> selection(rIDs->begin(), rIDs->end());
    if (!Pick(selection, types, allowEmpty ? 0 : 1, std::numeric_limits<int>::max(), findText, textOption))
        return 0;
    rIDs->assign(selection.begin(), selection.end());
    return 1;
}

// When no row matches, the dialog still receives a list, an empty one, which is not the same as
// passing null types to SelectRecord.
int SelectRelRecord(std::int64_t* rID, std::int64_t relIndex, std::int64_t otherRID, int otherIsLink, int allowEmpty,
                    const char16_t* findText, int textOption)
{
    CArrayEx<s_TypeFilter> types = AllowedTypes(Database(), relIndex, otherRID, otherIsLink != 0);
    return SelectRecord(rID, &types, allowEmpty, findText, textOption);
}

int SelectRelRecords(ZqIDList* rIDs, std::int64_t relIndex, std::int64_t otherRID, int otherIsLink, int allowEmpty,
                     const char16_t* findText, int textOption)
{
    // Without another record every allowed type is offered, as for one record.
    CArrayEx<s_TypeFilter> types = AllowedTypes(Database(), relIndex, otherRID, otherIsLink != 0);
    return SelectRecords(rIDs, &types, allowEmpty, findText, textOption);
}

} // namespace zq::host::views
