// The text strings.
#include "modules/codelists/CTabStringView.h"

#include "modules/codelists/CodelistsModule.h"

#include "core/AppMessageBox.h"
#include "core/CMultiString.h"
#include "core/db/CDBException.h"
#include "core/db/LikePattern.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "protocol/OptionDefaults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace zq::codelists;
using namespace zq::grid;

namespace {
// Strings belong to records of every table: no notice is the view's own.
constexpr std::int64_t NoStringTable = -1;
} // namespace

// Searches the short or the long string table and lists the hits with their owner's kind. The
// radio button says what the next search reads, while m_shortMode says what the rows on screen
// came from; the two differ once the user switches the button without searching. Row loading,
// display and the read-only dialog all go by m_shortMode, through Table() where a table is needed.
// ReadRecord fills m_row, and SetRecordCells must follow it for the same string.
CTabStringView::CTabStringView(QWidget* parent)
    : CCodeListView(parent, 39002, NoStringTable, "textStrings")
{
    auto* top = new QHBoxLayout;
    m_short = new QRadioButton(QStringLiteral("Short strings"), this);
    zq::win::setCtrlId(m_short, IdShort);
    auto* longStrings = new QRadioButton(QStringLiteral("Long strings"), this);
    zq::win::setCtrlId(longStrings, IdLong);
    m_short->setChecked(true);
    top->addWidget(m_short);
    top->addWidget(longStrings);
    m_search = AddSearchRow(top, IdSearch, IdHide, [this](const QString& text) { Search(text); });
    m_search->setFocus(Qt::OtherFocusReason);
}

std::vector<s_GridColumn> CTabStringView::Columns(int check, int) const
{
    return {
        CheckColumn(u"Check", check, 400, true),
        Column(u"Row ID", GD_EDITTEXT, 1000, false),
        Column(u"Length", GD_EDITTEXT, 1000, false),
        Column(u"Language", GD_EDITTEXT, 1000, false, EditTextWhole | EditTextLanguages),
        Column(u"Name", GD_ACTION, 2000, true),
        Column(u"Translation", GD_EDITTEXT, 2000, false),
        Column(u"Object", GD_EDITTEXT, 2000, false),
        s_GridColumn {},
    };
}

CDAOTabString& CTabStringView::Table()
{
    // Goes by the listed rows and not by the radio button: an ID from one table looked up in the
    // other would give a different string or none.
    return m_shortMode ? Facade().m_tabString : Facade().m_tabString2;
}

void CTabStringView::Search(const QString& text)
{
    if (!State().facade)
        return;
    // A gridMax of 0 or less means no limit: FIRST is left out and no truncation message is set
    // up.
    const bool shortStrings = m_short->isChecked();
    const int gridMax = zq::dyn::GridMax(State().services);
    // One row more than gridmax tells that there are more; the text is bound
    // as a pattern of its own characters, the language is a number.
    const QString first = gridMax > 0 ? QStringLiteral("FIRST %1 ").arg(gridMax + 1) : QString();
    // The first arg call fills %1 to %3 together and the second fills %4. With gridMax 500, short
    // strings and language 1 this gives SELECT FIRST 501 ID, REG_ID FROM "STRING" WHERE
    // STRINGLIKE(ID, 1, ?) > 0.
    const QString sql = QStringLiteral("SELECT %1ID, REG_ID FROM \"%2\" WHERE %3(ID, %4, ?) > 0")
                            .arg(first, shortStrings ? QStringLiteral("STRING") : QStringLiteral("STRING2"),
                                 shortStrings ? QStringLiteral("STRINGLIKE") : QStringLiteral("STRING2LIKE"))
                            .arg(ActualLanguage());
    const zq::frames::ListedRowsLimit limit =
        gridMax > 0 ? zq::frames::ListedRowsLimit(gridMax, false,
                                                  QStringLiteral("More than %1 records found. Result was truncated"),
                                                  MB_ICONINFORMATION)
                    : zq::frames::ListedRowsLimit::None();
    // The rows are read from the table of the search's length.
    const bool wasShort = m_shortMode;
    // Must be set before ListQuery, because filling the rows already reads through Table().
    m_shortMode = shortStrings;
    const int shown =
        ListQuery({sql, {zq::db::StringLikePattern(text)}, QStringLiteral("CTabStringView::Search")}, limit, true);
    // Zero hits and a failure (negative) both keep the old rows, so their table has to come back
    // too. Example: short strings are listed and a long search finds nothing; the mode goes true,
    // false, true, and a later refresh still reads STRING.
    if (shown <= 0)
        m_shortMode = wasShort;  // the previous list stays
    // Only a true zero is announced here; a negative result is a failure, not an empty answer.
    if (shown == 0)
        AppMessageBox(QStringLiteral("No records found"), MB_ICONINFORMATION);
}

std::int64_t CTabStringView::ReadRecord(std::int64_t id)
{
    m_row = Table().Get(Db(), id);
    return m_row.ID == 0 ? 0 : m_row.REG_ID;
}

void CTabStringView::SetRecordCells(int row, const s_Registration& reg)
{
    // The owner's kind comes from the registration's object and type numbers; if no such type is
    // found, the Object cell stays empty.
    s_ObjectType type;
    const QString object =
        Facade().m_tabObjectType.Find(Db(), reg.OID, reg.OTYPE, &type) == 1 ? type.NAME : QString();
    const std::int64_t language = ActualLanguage();
    m_grid->SetCell(row, ColRowID, QString::number(m_row.ID));
    m_grid->SetCell(row, ColLength, m_shortMode ? QStringLiteral("Short") : QStringLiteral("Long"));
    m_grid->SetCell(row, ColLanguage, Facade().m_tabLanguageDomain.GetDomain(Db(), m_row.LANGUAGE));
    m_grid->SetCell(row, ColName, Table().GetDisplayValue(Db(), m_row.ID, language, 0).GetText());
    m_grid->SetCell(row, ColTranslation, m_row.LANGUAGE_LOCAL);
    m_grid->SetCell(row, ColObject, object);
}

zq::win::LRESULT CTabStringView::EditCell(s_GridCellChange& change, std::int64_t id)
{
    if (change.column != ColName)
        return 0;
    // Every version, read-only: nothing is written whatever the user answers.
    const int maxLength = m_shortMode ? 1025 : 10025;
    CMultiString text(ActualLanguage(), maxLength);
    // The dialog opens only if loading gave 0, so a failed load does not show an empty text as if
    // it were the string.
    if (Facade().LoadMultiString(id, ActualLanguage(), maxLength, text) == 0)
        State().services->EditMultiString(&text, 1, maxLength, 0, 0, change.row >= 0 ? m_grid->Data().GetRow(change.row).rID : 0);
    // The row is filled again from the stored string, so nothing typed in the dialog remains in
    // the grid.
    CExtGridRedrawLock lock(*m_grid);
    FillRow(change.row);
    return 0;
}
