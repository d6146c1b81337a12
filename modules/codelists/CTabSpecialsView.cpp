// The special strings.
#include "modules/codelists/CTabSpecialsView.h"

#include "modules/codelists/CodelistsModule.h"

#include "core/CMultiString.h"
#include "core/CException.h"
#include "core/db/CDBException.h"
#include "core/db/LikePattern.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/EditMultiStringColumn.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace zq::codelists;
using namespace zq::grid;

// Finds special strings by name and lists them, with their name and description shown in the
// actual language. A search passes the matching IDs to the base class; for each row ReadRecord
// loads m_row and SetRecordCells writes the cells from it, so the two must run in that order for
// the same ID. The texts themselves sit in two string tables, the short one for names and the long
// one for descriptions, and both showing and editing must pick the same one.
CTabSpecialsView::CTabSpecialsView(QWidget* parent)
    : CCodeListView(parent, 39011, daoSPECIALS, "specialStrings")
{
    m_search = AddSearchRow(new QHBoxLayout, IdSearch, IdHide, [this](const QString& text) { Search(text); });
}

std::vector<s_GridColumn> CTabSpecialsView::Columns(int check, int) const
{
    return {
        CheckColumn(u"Check", check, 400, true),
        Column(u"Security", GD_EDITTEXT, 400, false, EditTextWhole),
        Column(u"Write permission", GD_EDITTEXT, 400, false),
        Column(u"Language", GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        Column(u"Name", GD_ACTION, 5000, true),
        Column(u"Description", GD_ACTION, 5000, true),
        Column(u"Code", GD_EDITTEXT, 2000, false),
        Column(u"Update", GD_DATE, 1500, false),
        s_GridColumn {},
    };
}

void CTabSpecialsView::Search(const QString& text)
{
    // Enter can trigger this before a database is there, so without a facade the list is left
    // alone.
    if (!State().facade)
        return;
    // The text is bound as a pattern of its own characters; the language is a number.
    ListQuery({QStringLiteral("SELECT ID FROM SPECIALS WHERE STRINGLIKE(NAME, %1, ?) > 0").arg(ActualLanguage()),
               {zq::db::StringLikePattern(text)}, QStringLiteral("CTabSpecialsView::Search")},
              zq::frames::ListedRowsLimit::None(), false);
}

std::int64_t CTabSpecialsView::ReadRecord(std::int64_t id)
{
    m_row = Facade().m_tabSpecials.Get(Db(), id);
    return m_row.ID == 0 ? 0 : m_row.REG_ID;
}

void CTabSpecialsView::SetRecordCells(int row, const s_Registration& reg)
{
    // NAME and DESCRIPTION hold IDs of strings, not text. An ID of 0 means no string was given,
    // and the cell is left empty instead of looking one up.
    SetRegistrationCells(row, reg, ColSecurity, ColWritePermission, ColLanguage);
    const std::int64_t language = ActualLanguage();
    m_grid->SetCell(row, ColName,
                    m_row.NAME ? Facade().m_tabString.GetDisplayValue(Db(), m_row.NAME, language, 0).GetText() : QString());
    m_grid->SetCell(row, ColDescription,
                    m_row.DESCRIPTION
                        ? Facade().m_tabString2.GetDisplayValue(Db(), m_row.DESCRIPTION, language, 0).GetText()
                        : QString());
    m_grid->SetCell(row, ColCode, Facade().rID2RID(m_row.REG_ID, true));
    m_grid->SetCell(row, ColUpdate, reg.DATA_CHANGE);
}

void CTabSpecialsView::New()
{
    QString name;
    std::int64_t language = ActualLanguage();
    if (State().services->NewRecordDlg(&name, &language, 1, u"Enter name of new record", 0) != 1)
        return;
    // The text is built and checked before anything is stored: Set throws when the name exceeds
    // the limit given here, and the early return then leaves no half-made record behind.
    CMultiString text(ActualLanguage(), 1025);
    try {
        text.Set(ActualLanguage(), name);
    } catch (const CUserException&) {
        return;  // too long: said by the text
    }
    s_Specials row;
    if (Facade().m_tabSpecials.Add(Db(), &row, ActualLanguage(), &text) != 0)
        return;
    UpdateCacheNow(Facade());
    InsertRow(row.ID);
}

zq::win::LRESULT CTabSpecialsView::EditCell(s_GridCellChange& change, std::int64_t id)
{
    if (change.column != ColName && change.column != ColDescription)
        return 0;
    // The right to edit is asked before the dialog opens, so a refused user never gets to type a
    // change.
    if (!MayEdit(id))
        return 0;
    const bool name = change.column == ColName;
    // A negative result skips the reload and leaves the row as shown.
    if (EditMultiStringColumn(QStringLiteral("SPECIALS"), name ? QStringLiteral("NAME") : QStringLiteral("DESCRIPTION"),
                              id, name ? daoSTRING : daoSTRING2, !name, true) >= 0) {
        // The column was written around the table object: its row is read anew.
        Facade().m_tabSpecials.DBLoad(Db(), id);
        CExtGridRedrawLock lock(*m_grid);
        FillRow(change.row);
    }
    return 0;  // the row is refilled already
}
