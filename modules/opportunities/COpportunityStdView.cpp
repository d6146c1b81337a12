// COpportunityStdView: the controls, the reload, the products, the owner
// check box and the one-transaction save of an opportunity's form.
#include "modules/opportunities/COpportunityStdView.h"

#include "modules/opportunities/DealsModule.h"
#include "modules/opportunities/DealsTables.h"

#include "moduletables/CDAOTabOpportunityProduct.h"
#include "moduletables/CDAOTabProductCls.h"

#include "core/AppMessageBox.h"
#include "core/JoinStrings.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CExtCombo.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CLimitedLineEdit.h"
#include "ui/CLimitedTextEdit.h"
#include "ui/FillComboFromIndexList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CRecordLinkCtrl.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zq::deals;
using zq::frames::ActualLanguage;
using zq::win::UINT;

namespace {

// Shows one opportunity for editing and writes it back. Reload reads the row and its products into
// m_opportunity and m_products and fills the controls from them, with m_loading set so that this
// does not count as input. Edits stay in the controls, except the products, which OnProducts
// changes in m_products; MarkChanged notes that there is something to save. Save builds a copy
// from the controls, writes it in one transaction and ends in another Reload. The link controls
// report through windowProc, not through Qt signals, and the owner box follows the responsible
// account.
constexpr int OpportunityFormOwnerIcon = 79;
// Compared in windowProc with the high 16 bits of wParam; the low 16 bits carry the ID of the
// control that reports.
constexpr unsigned OpportunityFormEnChange = 0x300;

// Gives back the pointer with its own type, so that a control can be created, numbered and
// assigned in one expression.
template <class W>
W* OpportunityFormItem(W* widget, int id)
{
    zq::win::setCtrlId(widget, id);
    return widget;
}

QFrame* OpportunityFormSeparator(QWidget* parent, int id)
{
    auto* line = OpportunityFormItem(new QFrame(parent), id);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

COpportunityStdView::COpportunityStdView(QWidget* parent)
    : CRecordFormView(parent)
{
    setObjectName(QStringLiteral("opportunityForm"));
    // The order matters: ConnectControls uses the pointers that BuildControls sets.
    BuildControls();
    ConnectControls();
}

// The rows of the dialog template: links, separator, dates with status and
// closed, products, separator, subject, and the text taking the rest.
void COpportunityStdView::BuildControls()
{
    auto* grid = new QGridLayout(this);
    // These labels are not kept in members; as children of the form they are deleted with it.
    const auto label = [this](const QString& text, int id) { return OpportunityFormItem(new QLabel(text, this), id); };
    m_clientButton = OpportunityFormItem(new QPushButton(QStringLiteral("&Client..."), this), IdClientButton);
    m_client = OpportunityFormItem(new CRecordLinkCtrl(this), IdClient);
    m_responsibleButton =
        OpportunityFormItem(new QPushButton(QStringLiteral("&Responsible..."), this), IdResponsibleButton);
    m_responsible = OpportunityFormItem(new CRecordLinkCtrl(this), IdResponsible);
    // Has no text; OnInitialUpdate gives it an icon when the small icons are available.
    m_owner = OpportunityFormItem(new QCheckBox(this), IdOwner);
    // The casts give both entries the same type, which the braced list in a range-for needs.
    for (QWidget* link : {static_cast<QWidget*>(m_client), static_cast<QWidget*>(m_responsible)}) {
        link->setFixedHeight(24);
        link->setMinimumWidth(80);
        link->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    grid->addWidget(m_clientButton, 0, 0);
    grid->addWidget(m_client, 0, 1, 1, 2);
    grid->addWidget(m_responsibleButton, 0, 3);
    grid->addWidget(m_responsible, 0, 4);
    grid->addWidget(m_owner, 0, 5);
    grid->addWidget(OpportunityFormSeparator(this, 11101), 1, 0, 1, 6);

    m_startDate = OpportunityFormItem(new CExtDateTimeCtrl(this), IdStartDate);
    m_startDate->SetFieldName(QStringLiteral("Start date"));
    m_remindDate = OpportunityFormItem(new CExtDateTimeCtrl(this), IdRemindDate);
    m_remindDate->SetFieldName(QStringLiteral("Remind date"));
    m_status = OpportunityFormItem(new CExtCombo(this), IdStatus);
    // The longest state does not set the form's width.
    m_status->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_status->setMinimumContentsLength(12);
    m_closed = OpportunityFormItem(new QCheckBox(QStringLiteral("Closed"), this), IdClosed);
    grid->addWidget(label(QStringLiteral("Start date"), IdStartLabel), 2, 0);
    grid->addWidget(m_startDate, 2, 1);
    grid->addWidget(label(QStringLiteral("Status"), IdStatusLabel), 2, 3);
    grid->addWidget(m_status, 2, 4, 1, 2);
    grid->addWidget(label(QStringLiteral("Remind date"), IdRemindLabel), 3, 0);
    grid->addWidget(m_remindDate, 3, 1);
    grid->addWidget(m_closed, 3, 3);

    m_productsButton = OpportunityFormItem(new QPushButton(QStringLiteral("&Products..."), this), IdProductsButton);
    m_productNames = OpportunityFormItem(new QPlainTextEdit(this), IdProducts);
    // Shows names only. The products are changed through OnProducts, so typing here would have no
    // effect on what is saved.
    m_productNames->setReadOnly(true);
    m_productNames->setFixedHeight(48);
    grid->addWidget(m_productsButton, 4, 0, Qt::AlignTop);
    grid->addWidget(m_productNames, 4, 1, 1, 5);
    grid->addWidget(OpportunityFormSeparator(this, 11105), 5, 0, 1, 6);

    m_subject = OpportunityFormItem(new CLimitedLineEdit(SubjectLength, this), IdSubject);
    grid->addWidget(label(QStringLiteral("Subject"), IdSubjectLabel), 6, 0);
    grid->addWidget(m_subject, 6, 1, 1, 5);
    m_text = OpportunityFormItem(new CLimitedTextEdit(TextLength, this), IdText);
    grid->addWidget(m_text, 7, 0, 1, 6);
    // The links and the text widen with the form; the text takes the height.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(7, 1);
}

void COpportunityStdView::ConnectControls()
{
    // Goes through MarkChanged and not straight to SetModified, because some of these signals also
    // fire while Reload fills the controls.
    const auto changed = [this] { MarkChanged(); };
    connect(m_text, &QPlainTextEdit::textChanged, this, changed);
    // textEdited comes from the user's typing and not from setText, unlike textChanged of the long
    // text above, which setPlainText fires as well.
    connect(m_subject, &QLineEdit::textEdited, this, changed);
    connect(m_startDate, &CExtDateTimeCtrl::changed, this, changed);
    connect(m_remindDate, &CExtDateTimeCtrl::changed, this, changed);
    connect(m_status, &QComboBox::currentIndexChanged, this, changed);
    connect(m_closed, &QCheckBox::clicked, this, changed);
    // No change is marked here: the link control reports a new record with its own message, which
    // windowProc handles.
    connect(m_clientButton, &QPushButton::clicked, this, [this] { m_client->SelectRecord(0); });
    connect(m_responsibleButton, &QPushButton::clicked, this, [this] { m_responsible->SelectRecord(0); });
    connect(m_productsButton, &QPushButton::clicked, this, [this] { OnProducts(); });
    // clicked is not emitted by setChecked, so UpdateOwnerCheck can set the box without starting
    // another change of owner.
    connect(m_owner, &QCheckBox::clicked, this, [this](bool ticked) {
        if (CDynDatabase* facade = State().facade)
            OwnerBoxClicked(*facade, ticked, m_responsible->m_rID);
        // Sets the box from the owner the record now has, so a hand-over that did not take place
        // leaves no false tick.
        UpdateOwnerCheck();
    });
}

void COpportunityStdView::OnInitialUpdate()
{
    // The states are filled in before the base class runs, so that a Reload started from there
    // finds them to select from.
    if (CDynDatabase* facade = State().facade)
        FillComboFromIndexList(facade->m_tabLindex, facade->m_database, StatusList, *m_status, -1, false);
    if (const zq::win::ImageList* images = zq::frames::SmallIcons())
        m_owner->setIcon(images->icon(OpportunityFormOwnerIcon));
    CRecordFormView::OnInitialUpdate();
    m_subject->setFocus();
}

void COpportunityStdView::MarkChanged()
{
    // While Reload runs, the signals come from the code that fills the controls; without this test
    // an untouched record would count as changed.
    if (!m_loading)
        SetModified(1, true, false);
}

void COpportunityStdView::Reload()
{
    // Stays set until every control is filled. A return put in between would leave it set, and
    // later input would no longer mark the form as changed.
    m_loading = true;
    CRecordFormView::Reload();
    DealsState& state = State();
    CDynDatabase* facade = state.facade;
    // Both are emptied before reading, so that a record that cannot be found shows an empty form
    // and not the values read before.
    m_opportunity = s_Opportunity();
    m_products.RemoveAll();
    if (facade && state.opportunities) {
        // The registration leads to the row in the opportunity table. A result of 0 or less means
        // there is none, and nothing is read.
        const std::int64_t id = facade->RElem2ID(Registration(), true);
        if (id > 0)
            m_opportunity = state.opportunities->Get(facade->m_database, id);
        if (m_opportunity.ID > 0 && state.opportunityProducts)
            state.opportunityProducts->GetProducts(facade->m_database, m_opportunity.ID, m_products);
    }

    m_text->setPlainText(m_opportunity.TEXT);
    m_subject->setText(m_opportunity.SUBJECT);
    // An account that is gone has no rID: its control stays empty.
    const auto accountRID = [facade](std::int64_t accountID) {
        // The form stores account IDs but the link controls work with rIDs, so both fields are
        // translated here; Save translates them back.
        return facade && accountID > 0 ? facade->ID2rIDByTable(daoACCOUNT, accountID, true) : 0;
    };
    const s_Registration& reg = Registration();
    m_responsible->Init(&reg, accountRID(m_opportunity.RESPONSIBLE), ResponsibleRelation, 0, 0, 1);
    // The client may be cleared (stored NULL); the responsible stays set.
    m_client->Init(&reg, accountRID(m_opportunity.CLIENT), ClientRelation, 0, 1, 1);
    // A status the list no longer holds shows no selection.
    if (!m_status->SelectItem(m_opportunity.STATUS))
        m_status->setCurrentIndex(-1);
    m_startDate->SetTime(m_opportunity.DATE);
    m_remindDate->SetTime(m_opportunity.REMIND_DATE);
    // The lowest bit of SET0 is the closed mark: 5 (binary 101) ticks the box, 4 (binary 100) does
    // not.
    m_closed->setChecked((m_opportunity.SET0 & 1) != 0);
    ShowProducts();
    // Comes after m_responsible has been initialised, as it reads that control's m_rID.
    UpdateOwnerCheck();
    m_loading = false;
    // Clears the changed mark last, once the form shows what was read.
    SetModified(0, true, false);
}

void COpportunityStdView::ShowProducts()
{
    DealsState& state = State();
    CExtStringArray names;
    if (state.facade && state.productClasses)
        for (const std::int64_t id : m_products)
            names.Add(state.productClasses->GetDisplayValue(state.facade->m_database, id, ActualLanguage(), 0)
                          .GetText());
    // Sorts the names for display; m_products keeps its own order. Without products, the field is
    // emptied below.
    names.Sort(false);
    m_productNames->setPlainText(JoinStrings(std::vector<QString>(names.begin(), names.end()), QStringLiteral("; ")));
}

void COpportunityStdView::OnProducts()
{
    DealsState& state = State();
    if (!state.facade || !state.productClasses || !state.services || !state.services->SelectRows)
        return;
    CExtDatabase& db = state.facade->m_database;
    CExtIDArray ids;
    state.productClasses->GetIDs(db, ids);
    QList<s_SelectRow> rows;
    // Offers every class that GetIDs lists, ticked where m_products already holds it.
    for (const std::int64_t id : ids)
        rows.append(s_SelectRow(id, state.productClasses->GetDisplayValue(db, id, ActualLanguage(), 0).GetText(),
                                m_products.Find(id) >= 0 ? 1 : 0, 0, 0));
    // Any result other than 1 leaves m_products as it was.
    if (state.services->SelectRows(&rows, 0, 0xFFFFFFFFu, 1) != 1)
        return;
    // The set is built anew from the ticks. This changes the form's copy only; the product rows
    // are written by Save.
    m_products.RemoveAll();
    for (const s_SelectRow& row : rows)
        if (row.ticked)
            m_products.Add(row.ID);
    SetModified(1, true, false);
    ShowProducts();
}

void COpportunityStdView::UpdateOwnerCheck()
{
    // An m_rID of 0 means no account is linked; the box is then disabled and unticked, and the
    // owner is not looked up.
    const bool linked = m_responsible->m_rID != 0;
    m_owner->setEnabled(linked);
    CDynDatabase* facade = State().facade;
    m_owner->setChecked(linked && facade && OwnerIsUserOfAccount(*facade, m_responsible->m_rID));
}

bool COpportunityStdView::onCommand(UINT id)
{
    // The base class runs first, so that the box is set from the owner after the command and not
    // before it.
    const bool handled = CRecordFormView::onCommand(id);
    if (id == zq::frames::CmdChangeOwner)
        UpdateOwnerCheck();
    return handled;
}

void COpportunityStdView::Save()
{
    DealsState& state = State();
    CDynDatabase* facade = state.facade;
    if (!facade || !state.opportunities || !state.opportunityProducts)
        return;
    // Checked before anything is written: a date that does not pass ends the save and leaves the
    // form as it is.
    if (!m_startDate->CheckDate() || !m_remindDate->CheckDate())
        return;
    CExtWaitCursor wait;
    // Works on a copy that starts from the row as read. Fields without a control keep their stored
    // values, and m_opportunity stays untouched if the save fails.
    s_Opportunity written = m_opportunity;
    written.TEXT = m_text->toPlainText();
    written.SUBJECT = m_subject->text();
    written.DATE = m_startDate->GetTimestamp();
    written.REMIND_DATE = m_remindDate->GetTimestamp();
    // Sets or clears the lowest bit and keeps the others: 4 becomes 5 when ticked, and 5 becomes 4
    // when not.
    written.SET0 = m_closed->isChecked() ? (written.SET0 | 1) : (written.SET0 & ~1);
    // No selection keeps the stored status (a state the list no longer holds).
    if (const std::int64_t status = m_status->GetSelKey(); status >= 0)
        written.STATUS = static_cast<std::int32_t>(status);
    CExtDatabase& db = facade->m_database;
    try {
        // Everything up to Commit belongs together. An exception on the way leaves the block
        // without a commit, and none of the rows is changed.
        zq::db::TransactionScope transaction(db);
        // Turns the rIDs of the link controls into the account IDs that the row holds; an empty
        // control gives 0.
        written.RESPONSIBLE = m_responsible->m_rID ? facade->rID2ID(m_responsible->m_rID, true) : 0;
        written.CLIENT = m_client->m_rID ? facade->rID2ID(m_client->m_rID, true) : 0;
        state.opportunities->Add(db, &written, ActualLanguage(), Registration().OTYPE);
        // The products are replaced as a whole, not compared. With 3 and 5 stored and 5 and 8
        // picked, both old rows go and rows for 5 and 8 are added. The transaction keeps the old
        // rows if adding fails.
        db.ExecuteSQL(QStringLiteral("DELETE FROM %1 WHERE OPPORTUNITY = %2")
                          .arg(state.opportunityProducts->GetTableName())
                          .arg(written.ID));
        for (const std::int64_t product : m_products) {
            s_OpportunityProduct row;
            row.REG_ID = written.REG_ID;
            row.OPPORTUNITY = written.ID;
            row.PRODUCT = product;
            state.opportunityProducts->Add(db, &row);
        }
        // The registration row holds the owner, so it is written only when that part has changed.
        if (IsRegistrationModified()) {
            s_Registration reg = Registration();
            facade->m_tabRegistration.Add(db, &reg);
        }
        transaction.Commit();
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("COpportunityStdView::Save"), LogLevel::Error, u"%s", e.m_strError);
        // The user hears of it; the form keeps the input and both flags.
        AppMessageBox(QStringLiteral("The opportunity could not be saved.\n%1").arg(e.m_strError), MB_ICONERROR);
        return;
    }
    // Reached after the commit only, so m_opportunity does not take on values that were not
    // stored.
    m_opportunity = written;
    UpdateCacheNow(*facade);
    // The last argument is true here and nowhere else in the form: the registration has been
    // written too, so its changed mark goes as well.
    SetModified(0, true, true);
    if (state.services && state.services->NotifyRecordChanged)
        state.services->NotifyRecordChanged(GetRegID(), nullptr);
    // Shows what is stored now, not what was typed. The cache was updated above because Reload
    // looks records up through it.
    Reload();
}

zq::win::LRESULT COpportunityStdView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case WmRelayout:
        // invalidate drops the sizes the layout has remembered; without it activate could find
        // nothing to do.
        if (QLayout* grid = layout()) {
            grid->invalidate();
            grid->activate();
        }
        return 0;
    case zq::win::WM_COMMAND_ID:
        // For example, wParam 0x03002B22 splits into the code 0x300 and the ID 0x2B22, which is
        // 11042, the responsible.
        if ((wParam >> 16) == OpportunityFormEnChange) {
            const int id = static_cast<int>(wParam & 0xFFFF);
            if (id == IdResponsible)
                UpdateOwnerCheck();
            // A new responsible runs both branches: the owner box is set again and the form is
            // marked. MarkChanged ignores reports that arrive while Reload fills the link
            // controls.
            if (id == IdResponsible || id == IdClient)
                MarkChanged();
            return 0;
        }
        // Other notifications go on to the base class.
        break;
    default:
        break;
    }
    return CRecordFormView::windowProc(msg, wParam, lParam);
}
