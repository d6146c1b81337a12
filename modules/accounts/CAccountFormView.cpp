// CAccountFormView: building the shared controls, reading the account and
// writing the form's own columns in one transaction.
#include "modules/accounts/CAccountFormView.h"

#include "modules/accounts/AccountFormSupport.h"
#include "modules/accounts/AccountsModule.h"
#include "modules/accounts/AccountsTables.h"
#include "modules/accounts/CPictureButton.h"

#include "moduletables/CDAOTabGeographicClassification.h"

#include "core/CGlobalMem.h"
#include "core/db/CDBBinary.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CExtCombo.h"
#include "ui/CLimitedLineEdit.h"
#include "ui/CLimitedTextEdit.h"
#include "ui/FillComboFromIndexList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/RecordGoneMessage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace zq::accounts;

namespace {

// Builds the controls that account forms share, fills them from one account row and writes them
// back in a single transaction. Reload reads the row into m_account and hands it to the derived
// form's ShowAccount; while it runs, m_loading keeps change signals from marking the form. Save
// calls ReadControls twice: first on a copy of m_account, as a check, then in WriteAll on the row
// read anew. The pointers m_groups, m_picture, m_notice and m_country stay null until their
// builders run, and a null pointer switches off loading and saving of that part.
constexpr unsigned AccountFormEnChange = 0x300;

// Turns a failed step into an exception, for calls that report failure through their result. The
// throw leaves Save's transaction scope before Commit, and the handler there logs and shows the
// text.
[[noreturn]] void FailAccountSave(const QString& text)
{
    CDBException failed;
    failed.m_strError = text;
    throw failed;
}

// Clears the flag when the scope ends, also when a reload is cut short.
class AccountLoadingScope
{
public:
    explicit AccountLoadingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    // The flag goes to false, not back to its former value, so two scopes on one flag must not
    // nest: the inner one would end the outer one's protection.
    ~AccountLoadingScope() { m_flag = false; }
    // A copy would clear the flag at its own end, while the first scope still counts on it.
    AccountLoadingScope(const AccountLoadingScope&) = delete;
    AccountLoadingScope& operator=(const AccountLoadingScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

// The source name is kept for the log entries that Reload and Save write when the database reports
// an error.
CAccountFormView::CAccountFormView(QWidget* parent, const char16_t* source)
    : CRecordFormView(parent), m_source(QString::fromUtf16(source))
{
}

// ---- building ------------------------------------------------------------

QLineEdit* CAccountFormView::AddLine(QGridLayout* grid, int row, int column, const QString& label, int id, int span)
{
    // SetLine and Line find the edit again by this ID alone, so an ID may occur only once in a
    // form.
    auto* edit = AccountControl(new CLimitedLineEdit(TextLength, this), id);
    grid->addWidget(new QLabel(label, this), row, column);
    // Label and edit together take 1 + span columns. With column 0 and span 1 they fill columns 0
    // and 1, and the next pair starts at column 2.
    grid->addWidget(edit, row, column + 1, 1, span);
    return edit;
}

CLimitedTextEdit* CAccountFormView::AddText(QGridLayout* grid, int row, int column, const QString& label, int id,
                                            int limit, int span)
{
    auto* edit = AccountControl(new CLimitedTextEdit(limit, this), id);
    edit->setMinimumHeight(44);
    auto* caption = new QLabel(label, this);
    // The edit is several lines high; the caption stays level with its first line instead of being
    // centred beside it.
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(caption, row, column);
    grid->addWidget(edit, row, column + 1, 1, span);
    return edit;
}

// The list is created without items. The derived form fills it in FillLists, so that a reload
// finds the keys it has to select.
CExtCombo* CAccountFormView::AddCombo(QGridLayout* grid, int row, int column, const QString& label, int id)
{
    auto* combo = AccountControl(new CExtCombo(this), id);
    grid->addWidget(new QLabel(label, this), row, column);
    grid->addWidget(combo, row, column + 1);
    return combo;
}

QLayout* CAccountFormView::BuildGroupLine()
{
    auto* line = new QHBoxLayout;
    m_groupButton = AccountControl(new QPushButton(QStringLiteral("&Group..."), this), IdGroupButton);
    m_groups = AccountControl(new CRelListCtrl(this), IdGroups);
    // Only a starting height; LayoutGroups sets the real one from the form's width and the listed
    // groups, with the same 24 as its minimum.
    m_groups->setFixedHeight(24);
    line->addWidget(m_groupButton, 0, Qt::AlignTop);
    line->addWidget(m_groups, 1);
    connect(m_groupButton, &QPushButton::clicked, this, [this] {
        ZqIDList none;  // the host's picker chooses the groups
        m_groups->AddLinks(none);
    });
    return line;
}

// Installs the form's top layout, so it is called once, from a form that has no layout yet. The
// returned grid is empty, and TrackChanges has to wait until the form has put its own controls
// into it.
QGridLayout* CAccountFormView::BuildKindForm(const QString& about)
{
    auto* top = new QVBoxLayout(this);
    top->addLayout(BuildGroupLine());
    auto* columns = new QHBoxLayout;
    top->addLayout(columns, 1);
    auto* box = new QGroupBox(about, this);
    auto* grid = new QGridLayout(box);
    columns->addWidget(box, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildResidence());
    right->addWidget(BuildContact());
    // The stretch takes the spare height, which keeps both boxes at the top of their column.
    right->addStretch(1);
    columns->addLayout(right, 1);
    return grid;
}

// The grid has six columns, three pairs of label and edit in the first row. A line of its own
// therefore spans 5 (columns 1 to 5), and the ZIP code, whose label is in column 2, spans 3
// (columns 3 to 5).
QGroupBox* CAccountFormView::BuildResidence()
{
    auto* box = new QGroupBox(QStringLiteral("Residence"), this);
    auto* grid = new QGridLayout(box);
    AddLine(grid, 0, 0, QStringLiteral("Street"), IdStreet);
    // The number and the flat are short; the street takes the room.
    AddLine(grid, 0, 2, QStringLiteral("Number"), IdNumber)->setMaximumWidth(72);
    AddLine(grid, 0, 4, QStringLiteral("App."), IdApp)->setMaximumWidth(72);
    AddLine(grid, 1, 0, QStringLiteral("Street detail"), IdStreetDetail, 5);
    AddLine(grid, 2, 0, QStringLiteral("City"), IdCity);
    AddLine(grid, 2, 2, QStringLiteral("ZIP Code"), IdZip, 3);
    AddLine(grid, 3, 0, QStringLiteral("State / county"), IdState, 5);
    AddCountry(grid, 4, 0, 5);
    AddText(grid, 5, 0, QStringLiteral("Next address"), IdNextAddress, TextLength, 5);
    grid->setColumnStretch(1, 3);
    return box;
}

// Sets m_country, which makes OnInitialUpdate fill the list and ShowAddress and ReadAddress
// include the country. A form has one such list: a second call would replace the pointer, and the
// first list would no longer be served.
CExtCombo* CAccountFormView::AddCountry(QGridLayout* grid, int row, int column, int span)
{
    m_country = AccountControl(new CExtCombo(this), IdCountry);
    grid->addWidget(new QLabel(QStringLiteral("Country"), this), row, column);
    grid->addWidget(m_country, row, column + 1, 1, span);
    return m_country;
}

QGroupBox* CAccountFormView::BuildContact()
{
    auto* box = new QGroupBox(QStringLiteral("Contact"), this);
    auto* grid = new QGridLayout(box);
    AddLine(grid, 0, 0, QStringLiteral("Phone"), IdPhone);
    AddLine(grid, 1, 0, QStringLiteral("Mobile"), IdMobile);
    AddLine(grid, 2, 0, QStringLiteral("Fax"), IdFax);
    AddLine(grid, 3, 0, QStringLiteral("E-Mail"), IdMail);
    AddLine(grid, 4, 0, QStringLiteral("Www"), IdWww);
    return box;
}

// Sets m_picture, by whose control ID windowProc recognises a change of the picture.
CPictureButton* CAccountFormView::AddPicture(QGridLayout* grid, int row, int column, int rowSpan, int id)
{
    m_picture = AccountControl(new CPictureButton(this), id);
    m_picture->setMinimumSize(96, 112);
    grid->addWidget(m_picture, row, column, rowSpan, 1);
    return m_picture;
}

// The account row holds only the string ID of the notice, so the text is not in the column tables:
// Reload and WriteAll handle it through m_notice.
CLimitedTextEdit* CAccountFormView::AddNotice(QGridLayout* grid, int row, int column, int id)
{
    m_notice = AddText(grid, row, column, QStringLiteral("Notice"), id, NoticeLength);
    return m_notice;
}

// ---- lists and texts -----------------------------------------------------

void CAccountFormView::FillCountries(CExtCombo* combo)
{
    AccountsState& state = State();
    // Without a database or the classification table the list still gets its empty item, so the
    // form stays usable.
    if (state.facade && state.geography)
        state.geography->FillComboBox(state.facade->m_database, *combo, zq::frames::ActualLanguage(),
                                      CDAOTabGeographicClassification::CountryLevelMask);
    combo->SortItems();
    // Added after the sort. Its key 0 is what ChosenReference returns for "no country".
    combo->AddItem(QString(), 0, 0);
    combo->SelectItem(0);
}

void CAccountFormView::SelectCountry(CExtCombo* combo, std::int64_t key)
{
    AccountsState& state = State();
    // Only a real key that the list lacks costs a database read. If the entry cannot be read
    // either, nothing is added and SelectKey below leaves the list without a choice.
    if (key > 0 && combo->FindItem(key) < 0 && state.facade && state.geography) {
        CExtDatabase& db = state.facade->m_database;
        if (s_GeographicClassification entry; state.geography->GetElement(db, key, entry)) {
            combo->AddItem(state.geography->GetDisplayValue(db, key, zq::frames::ActualLanguage(), 0).GetText(), key);
            combo->SortItems();
        }
    }
    SelectKey(combo, key);
}

void CAccountFormView::FillIndexList(CExtCombo* combo, int list)
{
    if (CDynDatabase* facade = State().facade)
        FillComboFromIndexList(facade->m_tabLindex, facade->m_database, list, *combo, -1, false);
}

void CAccountFormView::SelectKey(CExtCombo* combo, std::int64_t key)
{
    if (!combo->SelectItem(key))
        combo->setCurrentIndex(-1);
}

std::int64_t CAccountFormView::ChosenReference(const CExtCombo* combo)
{
    const std::int64_t key = combo->GetSelKey();
    return key > 0 ? key : 0;
}

QString CAccountFormView::NoticeText(std::int64_t stringID)
{
    CDynDatabase* facade = State().facade;
    if (!facade || stringID <= 0)
        return {};
    return facade->m_tabString2.GetDisplayValue(facade->m_database, stringID, zq::frames::ActualLanguage(), 0).GetString();
}

void CAccountFormView::SetLine(int id, const QString& text)
{
    QWidget* item = zq::win::dlgItem(this, id);
    // The limited edit is tested first because it is a QLineEdit too and would otherwise miss the
    // cut to its limit: of 300 characters, an edit limited to 255 shows the first 255. An ID
    // without a control matches no branch and is ignored.
    if (auto* limited = qobject_cast<CLimitedLineEdit*>(item))
        limited->setText(text.left(limited->Limit()));
    else if (auto* line = qobject_cast<QLineEdit*>(item))
        line->setText(text);
    else if (auto* plain = qobject_cast<CLimitedTextEdit*>(item))
        plain->SetText(text);
}

// A missing control and an empty one both give an empty string. A caller for whom the difference
// matters has to look for the control itself, as ReadTexts does.
QString CAccountFormView::Line(int id) const
{
    QWidget* item = zq::win::dlgItem(this, id);
    if (auto* line = qobject_cast<QLineEdit*>(item))
        return line->text();
    if (auto* plain = qobject_cast<CLimitedTextEdit*>(item))
        return plain->Text();
    return {};
}

void CAccountFormView::ShowTexts(const s_Account& row, std::span<const AccountTextColumn> columns)
{
    for (const AccountTextColumn& c : columns)
        SetLine(c.id, row.*c.column);
}

void CAccountFormView::ReadTexts(s_Account& row, std::span<const AccountTextColumn> columns) const
{
    for (const AccountTextColumn& c : columns)
        if (zq::win::dlgItem(this, c.id))  // a form without the control leaves the column as stored
            row.*c.column = Line(c.id);
}

namespace {

// One table serves both directions and all forms. An entry whose control a form did not build is
// passed over when showing and when reading, so a form with fewer address controls needs no table
// of its own.
const CAccountFormView::AccountTextColumn AccountAddressTexts[] = {
    {CAccountFormView::IdStreet, &s_Account::RESIDENCE_STREET},
    {CAccountFormView::IdNumber, &s_Account::RESIDENCE_NUMBER},
    {CAccountFormView::IdApp, &s_Account::RESIDENCE_APP},
    {CAccountFormView::IdStreetDetail, &s_Account::RESIDENCE_STREET_DETAIL},
    {CAccountFormView::IdCity, &s_Account::RESIDENCE_CITY},
    {CAccountFormView::IdZip, &s_Account::RESIDENCE_ZIP},
    {CAccountFormView::IdState, &s_Account::RESIDENCE_STATE},
    {CAccountFormView::IdNextAddress, &s_Account::RESIDENCE_OTHER},
    {CAccountFormView::IdPhone, &s_Account::CONTACT_TEL},
    {CAccountFormView::IdMobile, &s_Account::CONTACT_MOBILE},
    {CAccountFormView::IdFax, &s_Account::CONTACT_FAX},
    {CAccountFormView::IdMail, &s_Account::CONTACT_MAIL},
    {CAccountFormView::IdWww, &s_Account::CONTACT_URL},
};

} // namespace

void CAccountFormView::ShowAddress(const s_Account& row)
{
    ShowTexts(row, AccountAddressTexts);
    // The country is a key, not a text, and so goes through its list instead of the table.
    if (m_country)
        SelectCountry(m_country, row.RESIDENCE_COUNTRY);
}

void CAccountFormView::ReadAddress(s_Account& row) const
{
    ReadTexts(row, AccountAddressTexts);
    // A form without the country list leaves the stored reference as it is.
    if (m_country)
        row.RESIDENCE_COUNTRY = ChosenReference(m_country);
}

// ---- changes -------------------------------------------------------------

void CAccountFormView::MarkChanged()
{
    // Filling a control sends the same signals as typing, so without this test loading an account
    // would count as a change by the user.
    if (!m_loading)
        SetModified(1, true, false);
}

// Connects the controls that exist at the time of the call, at any depth below the form, so it
// belongs after the last one is built. Check boxes and other kinds of controls are not covered
// here.
void CAccountFormView::TrackChanges()
{
    for (QLineEdit* line : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(line->parentWidget()))
            connect(line, &QLineEdit::textChanged, this, &CAccountFormView::MarkChanged);
    for (QPlainTextEdit* text : findChildren<QPlainTextEdit*>())
        connect(text, &QPlainTextEdit::textChanged, this, &CAccountFormView::MarkChanged);
    for (CExtCombo* combo : findChildren<CExtCombo*>())
        connect(combo, &QComboBox::currentIndexChanged, this, &CAccountFormView::MarkChanged);
}

zq::win::LRESULT CAccountFormView::windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_RELLIST_RELAYOUT:
        LayoutGroups();
        return 0;
    case zq::win::WM_COMMAND_ID:
        // The high word is the notification code, 0x300 being the Win32 EN_CHANGE, and the low
        // word the control ID. For the company logo wParam is 0x03002937: the shift gives 0x300,
        // the mask 0x2937, which is 10551.
        if ((wParam >> 16) == AccountFormEnChange) {
            const int id = static_cast<int>(wParam & 0xFFFF);
            if (m_picture && id == zq::win::ctrlId(m_picture) && !m_loading)
                m_pictureChanged = true;
            MarkChanged();
            return 0;
        }
        // Commands with another code go on to the base class.
        break;
    default:
        break;
    }
    return CRecordFormView::windowProc(msg, wParam, lParam);
}

void CAccountFormView::resizeEvent(QResizeEvent* event)
{
    CRecordFormView::resizeEvent(event);
    // The list's height depends on the form's width, so it is worked out again after a resize.
    LayoutGroups();
}

void CAccountFormView::LayoutGroups()
{
    if (!m_groups)
        return;
    // The list is measured at the form's width less 55, but at no less than 60, so a form not yet
    // laid out gives a usable width. A width of 300 measures at 245, one of 80 at 60 instead of
    // 25.
    const int height = std::max(24, m_groups->CalcRect(std::max(width() - 55, 60)).height());
    m_groups->setFixedHeight(height);
    m_groups->ArrangeItems();
}

// ---- reading -------------------------------------------------------------

void CAccountFormView::OnInitialUpdate()
{
    {
        // The lists are filled before the base class goes on, because selecting a key works only
        // on items that are there. The block ends the scope early: Reload opens its own on the
        // same flag.
        AccountLoadingScope loading(m_loading);
        FillLists();
        if (m_country)
            FillCountries(m_country);
    }
    CRecordFormView::OnInitialUpdate();
    if (QWidget* first = FirstControl())
        first->setFocus();
}

void CAccountFormView::LoadPicture(const s_Account& row)
{
    AccountsState& state = State();
    if (!m_picture || !row.PICTURE || !state.facade || !state.accounts)
        return;
    // The row serves here only to tell whether there is a picture; the bytes are read separately
    // by the row's ID.
    CDBBinary pictures(&state.facade->m_database, state.accounts->GetTableName(), QStringLiteral("PICTURE"), 0,
                       zq::frames::OptionString(QStringLiteral("temppath")));
    CLongBinary blob;
    if (pictures.LoadBinaryData(row.ID, blob) == 1)
        m_picture->SetFromBlob(blob);
}

void CAccountFormView::Reload()
{
    AccountLoadingScope loading(m_loading);
    CRecordFormView::Reload();
    AccountsState& state = State();
    // Starting from a default account means that a registration without an account row shows an
    // empty form and not the account loaded before.
    m_account = s_Account();
    if (state.facade && state.accounts) {
        const std::int64_t id = state.facade->RElem2ID(Registration(), true);
        if (id > 0)
            m_account = state.accounts->Get(state.facade->m_database, id);
    }
    LoadPicture(m_account);
    ShowAccount(m_account);
    if (m_groups && state.facade) {
        // An error in the group list is logged and goes no further, so the notice and the change
        // flags below are still set.
        try {
            m_groups->Load(Registration(), {GroupMemberRelation}, 1);
        } catch (const CDBException& e) {
            ModuleLog().LogSource(m_source, LogLevel::Error, u"%s", e.m_strError);
        }
        LayoutGroups();
    }
    if (m_notice)
        m_notice->SetText(NoticeText(m_account.OTHER));
    // From here the picture counts as stored, and the next save leaves it alone unless a new
    // change arrives.
    m_pictureChanged = false;
    SetModified(0, true, false);
}

// ---- saving --------------------------------------------------------------

void CAccountFormView::WriteAll(s_Account& row)
{
    AccountsState& state = State();
    CDynDatabase& facade = *state.facade;
    CExtDatabase& db = facade.m_database;
    // The stored row, read in this transaction: the other pages' columns
    // keep what they hold now.
    if (m_account.ID <= 0 || !state.accounts->DirectAccess(db, m_account.ID, row))
        throw zq::frames::RecordGoneError(GetRegID());
    // The result is not tested because Save has already had the same controls accepted. This call
    // is made for its effect on the fresh row.
    ReadControls(row);
    if (m_picture && m_pictureChanged) {
        CLongBinary blob;
        if (!m_picture->GetToBlob(blob))
            FailAccountSave(QStringLiteral("The picture could not be stored"));
        QString ratio;
        facade.m_tabAOption.GetValue(ratio, db, QStringLiteral("DEFAULT_COMPRESS_RATIO"), true);
        // The ratio is stored as text: " 75 " gives 75 after trimming, and a text that is no
        // number gives 0.
        CDBBinary pictures(&db, state.accounts->GetTableName(), QStringLiteral("PICTURE"), ratio.trimmed().toInt(),
                           zq::frames::OptionString(QStringLiteral("temppath")));
        if (pictures.SaveBinaryData(row.ID, blob) < 0)
            FailAccountSave(QStringLiteral("The picture could not be written"));
    }
    if (m_groups && !m_groups->Save())
        FailAccountSave(QStringLiteral("The groups could not be written"));
    // Zero means success here, while the picture and notice calls fail with a negative value. Keep
    // the comparisons apart when changing them.
    if (state.accounts->Add(db, &row, zq::frames::ActualLanguage(), 0) != 0)
        FailAccountSave(QStringLiteral("The account could not be written"));
    // A record without a default language keeps no notice; for one with a
    // language a refused notice fails the whole save.
    if (m_notice && facade.GetDefaultLanguage(row.REG_ID, false) > 0
        && facade.SaveDefaultLanguageText(state.accounts->GetTableName(), row.ID, QStringLiteral("OTHER"),
                                          NoticeLength, m_notice->Text())
               < 0)
        FailAccountSave(QStringLiteral("The notice could not be written"));
    // Changes to the registration go into the same transaction, so they are undone together with
    // the account if the commit fails.
    if (IsRegistrationModified()) {
        s_Registration reg = Registration();
        facade.m_tabRegistration.Add(db, &reg);
    }
}

void CAccountFormView::Save()
{
    AccountsState& state = State();
    if (!state.facade || !state.accounts)
        return;
    // The controls are checked before anything is written.
    s_Account checked = m_account;
    if (!ReadControls(checked))
        return;
    CExtWaitCursor wait;
    CExtDatabase& db = state.facade->m_database;
    // Declared outside the try block because the written row is still needed after the commit.
    s_Account row;
    try {
        zq::db::TransactionScope transaction(db);
        if (!transaction.Begun())
            FailAccountSave(QStringLiteral("No transaction could be begun"));
        WriteAll(row);
        if (!transaction.Commit())
            FailAccountSave(QStringLiteral("The changes could not be committed"));
    } catch (const CDBException& e) {
        ModuleLog().LogSource(m_source, LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return;
    }
    // Reached only after a successful commit. The new m_account also carries the other pages'
    // columns as they were read in the transaction.
    m_account = row;
    m_pictureChanged = false;
    // Comes before the notification, because windows that receive it, such as the account lists,
    // read the record again.
    UpdateCacheNow(*state.facade);
    SetModified(0, true, true);
    if (s_DynServices* s = state.services; s && s->NotifyRecordChanged)
        s->NotifyRecordChanged(GetRegID(), nullptr);
}
