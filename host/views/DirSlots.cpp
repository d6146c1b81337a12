// The directory slots and the link search.
#include "host/views/DirSlots.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"

#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "dialogs/CPendingDlgThr.h"
#include "facade/CDynDatabase.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CDirFrame.h"

#include <algorithm>
#include <vector>

namespace zq::host::views {

namespace {

// These services work on the directory tree inside a window (set it up, mark an item, read the
// selected or bold item, list the roots) and search the database along record links. The tree
// services find their tree through one shared lookup, which logs an error and gives null when the
// window is missing, dead or holds no tree; the service then returns 0 or does nothing. The search
// needs no window, only the database of the host context, and adds what it finds to the caller's
// list.
CTabDir3View* TreeOf(QWidget* frameChild, const char16_t* slot)
{
    const QString name = QString::fromUtf16(slot);
    QString problem;
    if (!frameChild)
        problem = QStringLiteral("%1: no window given").arg(name);
    else if (!IsLiveWindow(frameChild))
        problem = QStringLiteral("%1: the window no longer exists").arg(name);
    else if (CTabDir3View* tree = CTabDir3View::FromWindow(frameChild))
        return tree;
    else
        problem = QStringLiteral("%1: the window holds no directory tree").arg(name);
    zq::RootLog().LogSource(QStringLiteral("s_DynServices::") + name, LogLevel::Error, u"%s", problem);
    return nullptr;
}

std::int64_t DirSlotsActualLanguage()
{
    // Without a language callback in the context the language is 0.
    const auto& get = Context().actualLanguage;
    return get ? get() : 0;
}

// The record's text for the progress window; its RID when the record's table
// is not known to this program (its module is not loaded).
QString RecordText(CDynDatabase& db, std::int64_t rID)
{
    try {
        return db.rID2Text(rID, DirSlotsActualLanguage(), 0).GetText();
    } catch (const CException&) {
        return db.rID2RID(rID, true);
    }
}

} // namespace

int Slot17_InitDirView(std::int64_t table, const ZqIDList* tables, int relLow, int relHigh, int childrenLinkTo,
                       QWidget* frameChild)
{
    CTabDir3View* tree = TreeOf(frameChild, u"InitDirView");
    if (!tree)
        return 0;
    // A null `tables` gives the tree an empty list. The table IDs are narrowed to int.
    QList<int> list;
    if (tables)
        for (std::int64_t t : *tables)
            list.append(static_cast<int>(t));
    // Joins the two halves into one 64-bit value. The unsigned casts stop a negative low half from
    // spreading into the high one: relHigh 1 and relLow -1 give 0x00000001FFFFFFFF.
    const std::int64_t relIndex = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(relHigh)) << 32)
                                                            | static_cast<std::uint32_t>(relLow));
    // The window beside the tree hears of selection changes (command 33071).
    return tree->Setup(table, list, relIndex, childrenLinkTo != 0, frameChild);
}

void Slot18_MarkDirItem(QWidget* frameChild, std::int64_t rID, int flags)
{
    // Without bit 2 nothing happens, and a bad window is not logged either.
    if (!(flags & 2))
        return;
    if (CTabDir3View* tree = TreeOf(frameChild, u"MarkDirItem"))
        tree->MarkItem(rID);
}

std::int64_t Slot19_GetDirItem(QWidget* frameChild, int flags)
{
    CTabDir3View* tree = TreeOf(frameChild, u"GetDirItem");
    if (!tree)
        return 0;
    // Bit 1 wins over bit 2, so flags 3 return the selected item. Bit 2 gives the bold item, or 0
    // if there is none; with neither bit, as in flags 4, the answer is -1.
    if (flags & 1)
        return tree->GetSelKey();
    if (flags & 2)
        return tree->BoldItem() ? tree->TreeCtrl()->GetItemKey(tree->BoldItem()) : 0;
    return -1;
}

// Appends to `out` without clearing it. The return value is 0 in every case, so it does not tell
// success from failure.
int Slot21_GetDirRoots(QWidget* frameChild, ZqIDList* out)
{
    CTabDir3View* tree = TreeOf(frameChild, u"GetDirRoots");
    if (tree && out)
        for (std::int64_t rID : tree->RootRIDs())
            out->Add(rID);
    return 0;
}

// Walks the links breadth first from `rID`, to the linking records if `upwards` is set, otherwise
// to the linked ones. `select` must already contain a WHERE clause and the aliases r and o,
// because conditions on them are appended. Returns 0 on missing arguments or a database error, and
// 1 otherwise, even when the user stopped the search; pairs found until then stay in `result`.
int Slot66_SearchDir(const char16_t* select, std::int64_t rID, std::int64_t, int upwards, CIDPairArray* result)
{
    CDynDatabase* db = Context().database;
    if (!db || !select || !result) {
        zq::RootLog().LogSource(QStringLiteral("s_DynServices::SearchDir"), LogLevel::Error, u"%s",
                                db ? QStringLiteral("No query or no result list given") : QStringLiteral("Not connected to DB"));
        return 0;
    }
    const QString query = zq::dyn::Text(select);
    CPendingDlgThr progress(2, 2, QString(), QStringLiteral("Searching in record"));
    // Every record is visited once: links that run in a circle end the search.
    std::vector<std::int64_t> work {rID};
    // `work` grows inside the loop, so it is walked by index: push_back may move the elements and
    // would invalidate an iterator.
    for (std::size_t i = 0; i < work.size() && progress.IsPressed(2) == 0; ++i) {
        const std::int64_t at = work[i];
        progress.SetText(RecordText(*db, at));
        try {
            const QString pairsSql = query
                                   + (upwards ? QStringLiteral(" AND r.ID = o.REG_ID AND o.LINK_REG_ID = %1")
                                              : QStringLiteral(" AND r.ID = o.LINK_REG_ID AND o.REG_ID = %1"))
                                         .arg(at);
            CIDPairArray pairs;
            db->m_database.SQL(pairs, pairsSql, true);
            // Pairs already in the caller's list are not added again.
            for (const s_IDPair& p : pairs)
                if (FindIDPair(*result, p.first, p.second) < 0)
                    result->Add(p);
            // The second table instance keeps only records that have links of their own in the
            // same direction. With 1 linked to 2 and 2 to 3, a downward search from 1 queues 2 but
            // not 3; the pair query at 2 already covers the link to 3.
            const QString nextSql =
                upwards ? QStringLiteral("SELECT distinct o1.REG_ID FROM OBJECT_RELATION2 o1, OBJECT_RELATION2 o2 "
                                         "WHERE o1.LINK_REG_ID = %1 AND o2.LINK_REG_ID = o1.REG_ID")
                                .arg(at)
                        : QStringLiteral("SELECT distinct o1.LINK_REG_ID FROM OBJECT_RELATION2 o1, OBJECT_RELATION2 o2 "
                                         "WHERE o1.REG_ID = %1 AND o2.REG_ID = o1.LINK_REG_ID")
                                .arg(at);
            CExtIDArray next;
            db->m_database.SQL(next, nextSql, true);
            // Entries are not removed from `work`, so this test covers both visited and waiting
            // records.
            for (std::int64_t id : next)
                if (std::find(work.begin(), work.end(), id) == work.end())
                    work.push_back(id);
        } catch (const CDBException& e) {
            // The user confirms the error in the progress window.
            progress.Wait(QStringLiteral("SearchDir: %1").arg(e.GetMessage()), 1);
            progress.Destroy();
            return 0;
        }
    }
    progress.Destroy();
    return 1;
}

} // namespace zq::host::views
