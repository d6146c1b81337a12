// The index-list form and its element edits.
#include "modules/codelists/CLindexElemView.h"

#include "modules/codelists/CLindexElemDlg.h"
#include "modules/codelists/CodelistsModule.h"

#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtCombo.h"
#include "ui/CExtList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/MayChangeRecordNow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

using namespace zq::codelists;

namespace {

// Shows one index list with its elements and writes the changes by two different routes. The name,
// number and coding are held in the controls until Save writes them in one transaction, whereas
// adding, changing or deleting an element goes to the database at once. Reload fills the loaded
// row and the element vector, from which the visible lines are built. After an element write, the
// vector and the lines are patched separately, matched by the element's ID, so both must be kept
// in step.
template <class W>
W* LindexControl(W* widget, int id)
{
    zq::win::setCtrlId(widget, id);
    return widget;
}

} // namespace

CLindexElemView::CLindexElemView(QWidget* parent)
    : CRecordFormView(parent)
{
    setObjectName(QStringLiteral("lindexForm"));
    auto* grid = new QGridLayout(this);
    m_name = LindexControl(new QLineEdit(this), IdName);
    m_number = LindexControl(new QLineEdit(this), IdNumber);
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_number));
    m_coding = LindexControl(new CExtCombo(this), IdCoding);
    m_list = LindexControl(new CExtList(this), IdList);
    grid->addWidget(new QLabel(QStringLiteral("Index name"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Index ID"), this), 1, 0);
    grid->addWidget(m_number, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Coding"), this), 2, 0);
    grid->addWidget(m_coding, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Elements"), this), 3, 0);
    grid->addWidget(m_list, 3, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = LindexControl(new QPushButton(QStringLiteral("&Add"), this), IdAdd);
    auto* remove = LindexControl(new QPushButton(QStringLiteral("&Delete"), this), IdDelete);
    auto* value = LindexControl(new QPushButton(QStringLiteral("&Value"), this), IdValue);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(value);
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 1);
    grid->setRowStretch(3, 1);
    connect(add, &QPushButton::clicked, this, &CLindexElemView::AddElement);
    connect(remove, &QPushButton::clicked, this, &CLindexElemView::DeleteElement);
    connect(value, &QPushButton::clicked, this, &CLindexElemView::EditElement);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { EditElement(); });
    // Shared by the three head fields. The signals connected to it report user input, not setText
    // or setCurrentIndex, and the loading flag also keeps Reload from marking the form as changed.
    const auto changed = [this] {
        if (!m_loading)
            SetModified(1, true, false);
    };
    connect(m_name, &QLineEdit::textEdited, this, changed);
    connect(m_number, &QLineEdit::textEdited, this, changed);
    connect(m_coding, qOverload<int>(&QComboBox::activated), this, changed);
}

void CLindexElemView::OnInitialUpdate()
{
    // The codings must be in the combo before a record is loaded, because Reload looks the stored
    // coding up among these keys.
    m_coding->AddItem(QStringLiteral("List"), 1);
    m_coding->AddItem(QStringLiteral("Bit"), 2);
    CRecordFormView::OnInitialUpdate();
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_name->setFocus(Qt::OtherFocusReason);
}

// Reads the list's row through the registration, then its elements through the row's ID. Row and
// vector are emptied first, so without a facade or a stored row the form shows a blank list, and
// the ID of 0 then makes MayChangeList refuse element edits.
void CLindexElemView::Reload()
{
    CRecordFormView::Reload();
    m_loading = true;
    m_lindex = s_Lindex {};
    m_elements.clear();
    if (CDynDatabase* facade = State().facade) {
        const std::int64_t id = facade->RElem2ID(Registration(), true);
        if (id > 0)
            m_lindex = facade->m_tabLindex.Get(facade->m_database, id);
        if (m_lindex.ID > 0)
            facade->m_tabLindexElem.FindByLindex(facade->m_database, m_lindex.ID, m_elements);
    }
    m_name->setText(m_lindex.NAME);
    m_number->setText(QString::number(m_lindex.LINDEX));
    const int coding = m_coding->FindItem(m_lindex.CODING);
    m_coding->setCurrentIndex(coding);
    FillList();
    m_loading = false;
    // What was just loaded counts as unchanged, so this comes after the controls are filled.
    SetModified(0, true, false);
}

QString CLindexElemView::LineOf(const s_LindexElem& element)
{
    return QString::number(element.VALUE) + QLatin1Char('\t') + element.NAME;
}

// Walks past each line that sorts before or equal to the new one, so equal lines keep their order
// of insertion. With "1", "2" shown and 10 to insert, the tab after "1" sorts below the "0" of
// "10", the walk stops at "2", and the new line gets position 1.
void CLindexElemView::InsertLine(const s_LindexElem& element)
{
    // The list keeps its lines in text order, so a value of 10 comes before 2.
    const QString line = LineOf(element);
    int at = 0;
    while (at < m_list->count() && QString::compare(m_list->item(at)->text(), line, Qt::CaseInsensitive) <= 0)
        ++at;
    m_list->AddItem(line, element.ID, at);
}

void CLindexElemView::FillList()
{
    // The caret's key has to be taken before the list is emptied; a key rather than a row number
    // is kept because the rows may be ordered differently afterwards.
    const std::int64_t selected = m_list->GetCaretKey();
    m_list->ResetContent();
    for (const s_LindexElem& element : m_elements)
        InsertLine(element);
    if (selected > 0)
        m_list->SelectKey(selected);
}

// Gives the position in the element vector, which is not the row in the list: the list is sorted
// by text, the vector is not. The result is -1 when no element has the ID.
int CLindexElemView::IndexOfElement(std::int64_t id) const
{
    for (int i = 0; i < static_cast<int>(m_elements.size()); ++i)
        if (m_elements[static_cast<std::size_t>(i)].ID == id)
            return i;
    return -1;
}

// Works on a copy of the loaded row, so a refused number or a failed write leaves the loaded row
// and the typed text as they are.
void CLindexElemView::Save()
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return;
    CExtWaitCursor wait;
    s_Lindex row = m_lindex;
    row.NAME = m_name->text();
    if (!ReadIndexNumber(m_number->text(), QStringLiteral("Index ID"), row.LINDEX)) {
        m_number->setFocus();
        return;  // the form stays changed
    }
    // A negative key from the combo is stored as 0; the two offered codings give 1 and 2.
    row.CODING = static_cast<std::int32_t>(std::max<std::int64_t>(m_coding->GetSelKey(), 0));
    CExtDatabase& db = facade->m_database;
    try {
        zq::db::TransactionScope transaction(db);
        // A refusal by the table object is turned into an exception, so it leaves the transaction
        // scope before Commit and gets the same logging and message as a database error.
        if (facade->m_tabLindex.Add(db, &row, State().services->GetActualLanguage()) != 0) {
            CDBException failed;
            failed.m_strError = QStringLiteral("The index list could not be written");
            throw failed;
        }
        // The registration is written inside the same transaction as the row, and only if it was
        // modified.
        if (IsRegistrationModified()) {
            s_Registration reg = Registration();
            facade->m_tabRegistration.Add(db, &reg);
        }
        transaction.Commit();
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CLindexElemView::Save"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return;  // the flags stay set
    }
    UpdateCacheNow(*facade);
    SetModified(0, true, true);
    // No window is named as the sender here, unlike in EditInDialog, because this form reloads
    // itself next anyway.
    State().services->NotifyRecordChanged(row.REG_ID, nullptr);
    Reload();
}

// Repeats the dialog until the element is written or the user cancels. The caller's element is
// assigned only after a successful write, so on false it is still what was passed in.
bool CLindexElemView::EditInDialog(s_LindexElem& element)
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return false;
    s_LindexElem shown = element;
    for (;;) {
        CLindexElemDlg dialog(shown, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        shown = dialog.Element();
        // The writer gets a separate copy because it may alter the element it is given; what the
        // user entered stays intact for another round.
        s_LindexElem written = shown;
        CExtWaitCursor wait;
        // A refused write (said by the writer) opens the dialog again with what was entered.
        if (facade->m_tabLindexElem.Add(facade->m_database, &written) == 0) {
            // Hands back the element as the writer left it, which matters for a new one:
            // AddElement uses its ID as the key of the new line.
            element = written;
            UpdateCacheNow(*facade);
            // Other windows hear of it; this form has its line already (a
            // reload here would sort the edited line away and add a new one twice).
            State().services->NotifyRecordChanged(m_lindex.REG_ID, this);
            return true;
        }
    }
}

// The elements are the index list's data: a list marked deleted or gone
// takes none (the rights rule, on the list as stored now).
bool CLindexElemView::MayChangeList()
{
    CDynDatabase* facade = State().facade;
    // An ID of 0 means that Reload found no row, and the rights are then not asked for at all.
    return facade && m_lindex.ID != 0 && MayChangeRecordNow(*facade, m_lindex.REG_ID);
}

// The new element is tied to its list by both the registration's ID and the list's own ID, so a
// loaded list is required first. Vector and line are added only once the element is stored.
void CLindexElemView::AddElement()
{
    if (!MayChangeList())
        return;
    s_LindexElem element;
    element.REG_ID = m_lindex.REG_ID;
    element.LINDEX = m_lindex.ID;
    if (!EditInDialog(element))
        return;
    m_elements.push_back(element);
    InsertLine(element);
    m_list->SelectKey(element.ID);
}

void CLindexElemView::DeleteElement()
{
    CDynDatabase* facade = State().facade;
    const std::int64_t id = m_list->GetCaretKey();
    // The rights are asked for last, so nothing is looked up when no line is selected.
    if (!facade || id <= 0 || m_list->currentRow() < 0 || !MayChangeList())
        return;
    CExtWaitCursor wait;
    if (!facade->m_tabLindexElem.Delete(facade->m_database, id))
        return;  // said by the table object; the form is unchanged
    UpdateCacheNow(*facade);
    // Vector and line are removed only after the database has deleted the element, so a refused
    // deletion still shows it.
    const int index = IndexOfElement(id);
    if (index >= 0)
        m_elements.erase(m_elements.begin() + index);
    m_list->DeleteKey(id);
}

void CLindexElemView::EditElement()
{
    const std::int64_t id = m_list->GetCaretKey();
    const int index = IndexOfElement(id);
    if (id <= 0 || index < 0 || m_list->currentRow() < 0 || !MayChangeList())
        return;
    // The dialog gets a copy, so cancelling leaves the vector's element as it was.
    s_LindexElem element = m_elements[static_cast<std::size_t>(index)];
    if (!EditInDialog(element))
        return;
    m_elements[static_cast<std::size_t>(index)] = element;
    // The line keeps its place; the next reload sorts it.
    const int line = m_list->FindKey(id);
    if (line >= 0)
        m_list->item(line)->setText(LineOf(element));
}
