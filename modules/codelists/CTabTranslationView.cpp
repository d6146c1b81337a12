// The translator's work list.
#include "modules/codelists/CTabTranslationView.h"

#include "modules/codelists/CStringTranslationDlg.h"
#include "modules/codelists/CodelistsModule.h"

#include "core/AppMessageBox.h"
#include "core/EnumTables.h"
#include "core/SelectRow.h"
#include "core/db/CDBException.h"
#include "core/db/LikePattern.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"
#include "protocol/OptionDefaults.h"

#include <QCollator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace zq::codelists;
using namespace zq::grid;

namespace {

// The states in the order of the state table.
std::vector<int> AllTranslationStates()
{
    // The table ends with an entry of value -1, so -1 can never be a state of its own.
    std::vector<int> states;
    for (const s_EnumItem* item = EnumTranslationStatus; item->value != -1; ++item)
        states.push_back(item->value);
    return states;
}

QString TranslationCodes(const CExtStringArray& codes)
{
    // Each code gets its own semicolon, the last one included: DE and EN give "DE;EN;", and an
    // empty array gives an empty text.
    QString text;
    for (const QString& code : codes)
        text += code + QLatin1Char(';');
    return text;
}

} // namespace

// Puts the two filters and the search edit above the grid. The buttons only change m_languages and
// m_states, and the read-only edits beside them mirror those lists; nothing is looked up until
// Enter in the search edit calls Search, which reads both lists. Code that changes a list must
// therefore also call the matching Show method, or the display and the next search disagree.
CTabTranslationView::CTabTranslationView(QWidget* parent)
    : CCodeListView(parent, 39005, daoTRANSLATION, "translationList")
{
    auto* filters = new QGridLayout;
    auto* languageButton = new QPushButton(QStringLiteral("&Original language"), this);
    zq::win::setCtrlId(languageButton, IdLanguageButton);
    m_languageText = new QLineEdit(this);
    zq::win::setCtrlId(m_languageText, IdLanguageText);
    m_languageText->setReadOnly(true);
    auto* stateButton = new QPushButton(QStringLiteral("&Type"), this);
    zq::win::setCtrlId(stateButton, IdStateButton);
    m_stateText = new QLineEdit(this);
    zq::win::setCtrlId(m_stateText, IdStateText);
    m_stateText->setReadOnly(true);
    m_search = new QLineEdit(this);
    zq::win::setCtrlId(m_search, IdSearch);
    filters->addWidget(languageButton, 0, 0);
    filters->addWidget(m_languageText, 0, 1);
    filters->addWidget(stateButton, 1, 0);
    filters->addWidget(m_stateText, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Search"), this), 2, 0);
    filters->addWidget(m_search, 2, 1);
    m_layout->insertLayout(0, filters);
    connect(languageButton, &QPushButton::clicked, this, [this] { ChooseLanguages(); });
    connect(stateButton, &QPushButton::clicked, this, [this] { ChooseStates(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { Search(m_search->text()); });
}

void CTabTranslationView::OnInitialUpdate()
{
    // The start filter is the actual language alone with every state. The lists are set before the
    // base class's step, so they are complete whatever it triggers.
    if (State().services) {
        m_languages.clear();
        m_languages.push_back(ActualLanguage());
    }
    m_states = AllTranslationStates();
    CCodeListView::OnInitialUpdate();
    // Language names are read from the database, so the texts wait until a facade exists; the
    // lists above are usable without it.
    if (State().facade) {
        ShowLanguageFilter();
        ShowStateFilter();
    }
    m_search->setFocus(Qt::OtherFocusReason);
}

std::vector<s_GridColumn> CTabTranslationView::Columns(int check, int link) const
{
    // The order must match the Col enum, by which SetRecordCells addresses the cells; the empty
    // entry closes the list.
    return {
        CheckColumn(u"Check", check, 400, true),
        Column(u"Security", GD_EDITTEXT, 400, false, EditTextWhole),
        CheckColumn(u"Link", link, 400, false),
        Column(u"Write permission", GD_EDITTEXT, 400, false),
        Column(u"Name", GD_ACTION, 3000, true),
        Column(u"Type", GD_EDITTEXT, 1200, false),
        Column(u"Fingerprint", GD_EDITTEXT, 1200, false),
        Column(u"Localization", GD_EDITTEXT, 1200, false),
        Column(u"Translate to", GD_EDITTEXT, 1200, false),
        Column(u"Context", GD_INT, 1200, false),
        Column(u"Language", GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        MakeGridColumn(u"Last changed", -1, GD_DATE, 1500, false, 4),
        Column(u"Original", GD_EDITTEXT, 1200, false),
        s_GridColumn {},
    };
}

void CTabTranslationView::ShowLanguageFilter()
{
    // Only the displayed names are sorted, by the rules of the user's locale; m_languages keeps
    // its own order, which does not matter to the search.
    QStringList names;
    for (const std::int64_t id : m_languages)
        names.push_back(Facade().m_tabLanguageDomain.Get(Db(), id).NAME);
    QCollator collator;
    std::sort(names.begin(), names.end(), collator);
    m_languageText->setText(names.join(QStringLiteral(", ")));
}

void CTabTranslationView::ShowStateFilter()
{
    // Walking the state table instead of m_states gives the texts in table order, however the
    // filter was put together.
    QStringList texts;
    for (const s_EnumItem* item = EnumTranslationStatus; item->value != -1; ++item)
        if (std::find(m_states.begin(), m_states.end(), item->value) != m_states.end())
            texts.push_back(QString::fromUtf16(item->text));
    m_stateText->setText(texts.join(QStringLiteral(", ")));
}

void CTabTranslationView::ChooseLanguages()
{
    if (!State().facade)
        return;
    // The dialog's rows start with the current filter ticked, so confirming without a change
    // rebuilds the same choice.
    CExtIDArray ids;
    Facade().m_tabLanguageDomain.GetIDs(Db(), ids, true);
    QList<s_SelectRow> rows;
    for (const std::int64_t id : ids) {
        const bool ticked = std::find(m_languages.begin(), m_languages.end(), id) != m_languages.end();
        rows.push_back(s_SelectRow(id, Facade().m_tabLanguageDomain.Get(Db(), id).NAME, ticked ? 1 : 0, 0, 0));
    }
    if (State().services->SelectRows(&rows, 1, 0xFFFFFFFFu, 1) != 1)
        return;  // Cancel keeps the filter
    // The filter is rebuilt from the ticks alone: a language that was in it but is not among the
    // offered rows drops out here. With no tick at all the list is empty and the search takes any
    // language.
    m_languages.clear();
    for (const s_SelectRow& row : rows)
        if (row.ticked)
            m_languages.push_back(row.ID);
    ShowLanguageFilter();
}

void CTabTranslationView::ChooseStates()
{
    // The states come from a fixed table, so this needs the services for the dialog but no
    // database.
    if (!State().services)
        return;
    QList<s_SelectRow> rows;
    for (const s_EnumItem* item = EnumTranslationStatus; item->value != -1; ++item) {
        const bool ticked = std::find(m_states.begin(), m_states.end(), item->value) != m_states.end();
        rows.push_back(s_SelectRow(item->value, QString::fromUtf16(item->text), ticked ? 1 : 0, 0, 0));
    }
    if (State().services->SelectRows(&rows, 0, 0xFFFFFFFFu, 1) != 1)
        return;
    // The row IDs began as int values of the state table and were only widened for the dialog, so
    // the cast back loses nothing.
    m_states.clear();
    for (const s_SelectRow& row : rows)
        if (row.ticked)
            m_states.push_back(static_cast<int>(row.ID));
    ShowStateFilter();
}

void CTabTranslationView::Search(const QString& text)
{
    if (!State().facade)
        return;
    CExtWaitCursor wait;
    // No FIRST goes into this SQL; gridMax takes effect only through the limit handed to
    // ListQuery.
    const int gridMax = zq::dyn::GridMax(State().services);
    // The typed text is bound as a pattern of its own characters and matched
    // as the string search matches: Latin letters without regard to case
    // (UPPER rejects cheaply, FOLDLATIN decides). Languages and states are
    // numbers the view holds.
    QStringList languages, states;
    for (const std::int64_t id : m_languages)
        languages.push_back(QString::number(id));
    for (const int state : m_states)
        states.push_back(QString::number(state));
    // The join to REGISTRATION supplies the original language for the filter below, and it leaves
    // out translations without a registration row. %2 puts the same escape clause behind both
    // LIKEs, and each has its own placeholder, which is why the pattern is bound twice.
    QString sql = QStringLiteral("SELECT t.ID, t.REG_ID FROM \"%1\" t, REGISTRATION r WHERE t.REG_ID = r.ID"
                                 " AND UPPER(t.NAME) LIKE UPPER(?)%2 AND FOLDLATIN(t.NAME) LIKE FOLDLATIN(?)%2")
                      .arg(Facade().m_tabTranslation.GetTableName(), QLatin1String(zq::db::LikeEscape));
    // An empty IN () is not valid SQL, so an empty filter adds no condition at all. Languages 1
    // and 3 add " AND r.DEFAULT_LANGUAGE IN (1,3)"; the states below work the same way.
    if (!languages.isEmpty())
        sql += QStringLiteral(" AND r.DEFAULT_LANGUAGE IN (%1)").arg(languages.join(QLatin1Char(',')));
    if (!states.isEmpty())
        sql += QStringLiteral(" AND t.\"TYPE\" IN (%1)").arg(states.join(QLatin1Char(',')));
    // A fixed order makes a truncated result repeatable: the same search shows the same rows
    // again.
    sql += QStringLiteral(" ORDER BY t.ID");
    const zq::db::QueryParam pattern = zq::db::StringLikePattern(text);
    // gridmax rows at most, with the message when there are more.
    const zq::frames::ListedRowsLimit limit =
        gridMax > 0 ? zq::frames::ListedRowsLimit(gridMax, false,
                                                  QStringLiteral("More than %1 records found. Result was truncated"),
                                                  MB_ICONINFORMATION)
                    : zq::frames::ListedRowsLimit::None();
    // A failure is logged and reported; the list stays as it was.
    const int shown = ListQuery({sql, {pattern, pattern}, QStringLiteral("CTabTranslationView::Search")}, limit, true);
    if (shown == 0)
        AppMessageBox(QStringLiteral("No records found"), MB_ICONINFORMATION);
    // With hits the keyboard moves to the grid; otherwise the focus is not moved, so the user can
    // change the text and try again.
    if (shown > 0)
        m_grid->setFocus(Qt::OtherFocusReason);
}

std::int64_t CTabTranslationView::ReadRecord(std::int64_t id)
{
    // m_row is shared by all rows and holds only the last one read, so SetRecordCells has to
    // follow for the same ID. A result of 0 tells the caller that the translation no longer
    // exists.
    m_row = Facade().m_tabTranslation.Get(Db(), id);
    return m_row.ID == 0 ? 0 : m_row.REG_ID;
}

void CTabTranslationView::SetRecordCells(int row, const s_Registration& reg)
{
    SetRegistrationCells(row, reg, ColSecurity, ColWritePermission, ColLanguage);
    const int link = reg.LINK_REG_ID.isEmpty() ? 0 : 1;
    m_grid->SetCell(row, ColLink, &link);
    m_grid->SetCell(row, ColName, m_row.NAME);
    m_grid->SetCell(row, ColType, Enum2String(EnumTranslationStatus, m_row.TYPE, false, QString()));
    m_grid->SetCell(row, ColFingerprint, m_row.FINGERPRINT_MD5);
    m_grid->SetCell(row, ColLocalization, TranslationCodes(m_row.LANGUAGE_LOCAL));
    m_grid->SetCell(row, ColTranslateTo, TranslationCodes(m_row.DESTINATION_LANG));
    // Number and check cells are handed over by address, hence the local int copies.
    const int context = m_row.CONTEXT;
    m_grid->SetCell(row, ColContext, &context);
    m_grid->SetCell(row, ColLastChanged, reg.DATA_CHANGE);
    m_grid->SetCell(row, ColOriginal, TranslationCodes(m_row.LANGUAGE_ORIGINAL));
}

zq::win::LRESULT CTabTranslationView::EditCell(s_GridCellChange& change, std::int64_t id)
{
    if (change.column != ColName)
        return 0;
    // Taken before the dialog runs, because the grid may change while it is open and change.row
    // could then point to another row.
    const std::int64_t regID = m_grid->Data().GetRow(change.row).rID;
    CStringTranslationDlg dialog(this);
    if (dialog.Run(id) == 1)
        State().services->NotifyRecordChanged(regID, nullptr);
    return 0;  // the dialog wrote the row; the grid stores nothing
}

int CTabTranslationView::Find(int mode, const QString& text)
{
    // A hit in the listed rows ends the search; the database is asked only in mode 1.
    if (CCodeListView::Find(mode, text))
        return 1;
    if (mode != 1 || !State().facade)
        return 0;
    // The RID may belong to a record of any table, so its object number is compared before the ID
    // is used; another table's ID could match an unrelated translation.
    const std::int64_t rID = Facade().RID2rID(text.trimmed(), true);
    if (rID <= 0 || Facade().rID2OID(rID, true) != daoTRANSLATION)
        return 0;
    // The grid's rows are keyed by the table's ID, not by the registration ID, so one more
    // conversion is needed.
    const std::int64_t id = Facade().rID2ID(rID, true);
    if (id <= 0)
        return 0;
    // A translation already listed is selected instead of being added a second time.
    if (m_grid->Data().FindRow(id) >= 0) {
        m_grid->SelectRowByKey(id);
        m_grid->setFocus(Qt::OtherFocusReason);
        return 1;
    }
    // The language and state filters are not applied here, so the added row may lie outside them.
    // Looking the row up afterwards reports success only if it really got into the grid.
    InsertRow(id);
    return m_grid->Data().FindRow(id) >= 0 ? 1 : 0;
}
