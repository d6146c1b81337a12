// The translation dialog and the open function of translation records.
#include "modules/codelists/CStringTranslationDlg.h"

#include "modules/codelists/CodelistsModule.h"
#include "modules/codelists/DialogItem.h"

#include "core/AppMessageBox.h"
#include "core/CSortedTextList.h"
#include "core/EnumTables.h"
#include "core/SelectRow.h"
#include "core/TextUtil.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/DialogRunner.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CTranslationsDlg.h"
#include "ui/frames/MayChangeRecordNow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCollator>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zq::codelists {

namespace {

// Edits one translation record in a modal dialog and writes it back as a whole. Run loads the row,
// its language versions and the user's translator account into members; the controls then show and
// change only those, and Save alone writes to the database. The state in m_row.TYPE decides what
// the editor stands for: the unchangeable original, one corrected original in m_corrected, or one
// version per language in m_versions. ApplyState switches between these, and m_filling tells the
// program's own changes to the controls from the user's. OpenTranslationRecord runs the dialog for
// a record ID.
const QColor OriginalRowColor(255, 50, 50);
// Grey marks a language without a version, green a version whose TRANSLATOR_IN is set, blue a
// version where it is empty; ColorLanguageRow chooses.
const QColor MissingRowColor(200, 200, 200);
const QColor EditedRowColor(50, 255, 50);
const QColor HandedOutRowColor(100, 100, 255);

} // namespace

CStringTranslationDlg::CStringTranslationDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dialog7012"));
    setWindowTitle(QStringLiteral("Translation"));
    BuildControls();
}

// Builds the controls for all states at once; ShowStateControls later hides those that the present
// state has no use for.
void CStringTranslationDlg::BuildControls()
{
    m_context = DialogItem(new QLineEdit(this), IdContext);
    m_context->setReadOnly(true);
    m_fingerprint = DialogItem(new QLineEdit(this), IdFingerprint);
    m_fingerprint->setReadOnly(true);
    m_editedByLabel = DialogItem(new QLabel(QStringLiteral("Edited by"), this), IdEditedByLabel);
    m_editedBy = DialogItem(new QLineEdit(this), IdEditedBy);
    m_editedBy->setReadOnly(true);
    m_status = DialogItem(new QListWidget(this), IdStatus);
    m_status->setMaximumHeight(64);
    m_status->setMaximumWidth(180);
    // The table ends at the value -1. Each entry carries its state as data, but InitControls and
    // ApplyState also select an entry by using the state as a row number, so the table must list
    // the states by value, starting at 0.
    for (const s_EnumItem* item = EnumTranslationStatus; item->value != -1; ++item) {
        auto* entry = new QListWidgetItem(QString::fromUtf16(item->text), m_status);
        entry->setData(Qt::UserRole, item->value);
    }
    m_translationOK = DialogItem(new QPushButton(QStringLiteral("Translat&ion OK"), this), IdTranslationOK);
    m_locked = DialogItem(new QCheckBox(QStringLiteral("&Locked"), this), IdLocked);
    auto* otherContexts = DialogItem(new QPushButton(QStringLiteral("View o&ther contexts"), this), IdOtherContexts);
    auto* usage = DialogItem(new QPushButton(QStringLiteral("View u&sage"), this), IdUsage);
    auto* viewOriginal = DialogItem(new QPushButton(QStringLiteral("View o&riginal"), this), IdViewOriginal);
    // Both radio buttons have the dialog as their parent, so Qt keeps them exclusive.
    m_originalRadio = DialogItem(new QRadioButton(QStringLiteral("&1. Original"), this), IdOriginal);
    m_correctedRadio = DialogItem(new QRadioButton(QStringLiteral("&2. Corrected original"), this), IdCorrected);
    m_grid = DialogItem(new QTableWidget(this), IdGrid);
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Language")});
    m_grid->verticalHeader()->hide();
    // The dialog highlights the selected name itself; the mark cells keep
    // their colours.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnWidth(0, 24);
    m_grid->setColumnWidth(1, 140);
    m_grid->setMinimumWidth(190);
    m_editor = DialogItem(new QPlainTextEdit(this), IdEditor);
    m_up = DialogItem(new QPushButton(QStringLiteral("u&1"), this), IdUp);
    m_down = DialogItem(new QPushButton(QStringLiteral("d&2"), this), IdDown);
    m_translatorLine = DialogItem(new QLabel(QStringLiteral("Translator:"), this), IdTranslator);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Context"), this), 0, 0);
    top->addWidget(m_context, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("St&atus"), this), 0, 2);
    top->addWidget(m_status, 0, 3, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("Original fingerprint"), this), 1, 0);
    top->addWidget(m_fingerprint, 1, 1);
    top->addWidget(m_editedByLabel, 2, 0);
    top->addWidget(m_editedBy, 2, 1);
    top->setColumnStretch(1, 1);
    auto* radios = new QHBoxLayout;
    radios->addWidget(m_originalRadio);
    radios->addWidget(m_correctedRadio);
    radios->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addWidget(m_grid, 1);
    auto* moves = new QHBoxLayout;
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    side->addLayout(moves);
    auto* middle = new QHBoxLayout;
    middle->addLayout(side);
    middle->addWidget(m_editor, 1);
    auto* actions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {m_translationOK, viewOriginal, usage, otherContexts, m_locked})
        actions->addWidget(w);
    actions->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = DialogItem(buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole), 1);
    DialogItem(buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(radios);
    layout->addLayout(middle, 1);
    layout->addWidget(m_translatorLine);
    layout->addLayout(actions);
    layout->addWidget(buttons);
    resize(640, 420);

    connect(buttons, &QDialogButtonBox::accepted, this, &CStringTranslationDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CStringTranslationDlg::reject);
    // The state is applied when the list loses the focus or is clicked, and
    // before OK saves.
    m_status->installEventFilter(this);
    connect(m_status, &QListWidget::itemClicked, this, [this] { ApplyState(); });
    // setPlainText emits textChanged as well; without the test, each text the dialog shows would
    // count as typed by the user.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            OnTextChanged();
    });
    // Takes the shown text as if it had just been typed, so a version can get the user's stamp and
    // the present time without a change to its text.
    connect(m_translationOK, &QPushButton::clicked, this, [this] { OnTextChanged(); });
    connect(viewOriginal, &QPushButton::clicked, this, [this] { ShowSelectedLanguage(); });
    connect(m_up, &QPushButton::clicked, this, [this] { MoveLanguage(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveLanguage(1); });
    // While the program moves the selection itself the signal is ignored; that code calls
    // ShowSelectedLanguage once the grid is ready.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            ShowSelectedLanguage();
    });
    connect(m_originalRadio, &QRadioButton::clicked, this, [this] { OnRadio(false); });
    connect(m_correctedRadio, &QRadioButton::clicked, this, [this] { OnRadio(true); });
    connect(usage, &QPushButton::clicked, this, [this] { ShowUsage(); });
    connect(otherContexts, &QPushButton::clicked, this, [this] { ShowOtherContexts(); });
}

std::int64_t CStringTranslationDlg::ActualLanguage() const
{
    s_DynServices* s = State().services;
    return s && s->GetActualLanguage ? s->GetActualLanguage() : 0;
}

// Uses the facade without a test: Load fails when there is none, and the callers run only after a
// successful Load.
QString CStringTranslationDlg::Domain(std::int64_t language)
{
    CDynDatabase& f = *State().facade;
    return f.m_tabLanguageDomain.GetDomain(f.m_database, language);
}

// Fills the members and leaves the controls alone. On false the dialog must not open, since the
// members may be only partly filled.
bool CStringTranslationDlg::Load(std::int64_t translationID)
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return false;
    CExtDatabase& db = facade->m_database;
    m_row = facade->m_tabTranslation.Get(db, translationID);
    if (m_row.ID == 0) {
        AppMessageBox(QStringLiteral("Record not found."), MB_ICONERROR);
        return false;
    }
    if (facade->rID2RElem(m_row.REG_ID, m_registration, true) < 1)
        return false;
    m_original = facade->GetDefaultLanguage(m_row.REG_ID, true);
    CTranslationLocalArray versions;
    if (facade->m_tabTranslationLocal.Find(db, m_row.ID, versions) < 0)
        return false;  // shown by the table
    m_versions.assign(versions.begin(), versions.end());
    m_corrected = s_TranslationLocal {};
    // In this state the stored version is the corrected text: at most one, in the original's
    // language. It moves to m_corrected and m_versions ends up empty. With any other set of
    // versions m_corrected stays empty too, and Save then refuses until a corrected text is
    // entered. The stored rows are not deleted here but by the next successful save.
    if (m_row.TYPE == StateWrongOriginal) {
        if (m_versions.size() > 1 || (m_versions.size() == 1 && m_versions.front().LANGUAGE != m_original)) {
            AppMessageBox(QStringLiteral("Translation is of type 'wrong string' but corrected string is in wrong "
                                         "language or more than 1 corrected strings found. Deleting them all."),
                          MB_ICONWARNING);
        } else if (m_versions.size() == 1) {
            m_corrected = m_versions.front();
        }
        m_versions.clear();
    }
    // The translator is the user's own account; without one the versions
    // carry no translator stamp.
    const s_AUser user = facade->m_tabAUser.Get(db, facade->GetCurrentUserID());
    m_translator = user.ACCOUNT_RID;
    if (m_translator.isEmpty())
        AppMessageBox(QStringLiteral("Your user has no account: the texts you enter are saved without a translator."),
                      MB_ICONINFORMATION);
    // Resolved once here, so that EditedBy need not look it up again for each of the user's own
    // versions.
    m_translatorText = m_translator.isEmpty() ? QString() : facade->RID2Text(m_translator, ActualLanguage(), 0).GetText();
    // Codes of unknown languages, the original itself and repeats are dropped, then the original
    // is put first: with the original en and the codes de, en, de, fr the list becomes en, de, fr.
    // A version in a language outside this list gets no grid row, but it stays in m_versions and
    // is written again by Save.
    m_languages.clear();
    for (const QString& code : m_row.DESTINATION_LANG) {
        const std::int64_t id = facade->m_tabLanguageDomain.FindByDomain(db, code);
        if (id > 0 && id != m_original && m_languages.Find(id) < 0)
            m_languages.push_back(id);
    }
    m_languages.insert(m_languages.begin(), m_original);
    return true;
}

// Returns 1 after OK, and 2 after Cancel or when the record could not be loaded; only 1 means that
// the record was saved.
int CStringTranslationDlg::Run(std::int64_t translationID)
{
    {
        // The block ends the life of the wait cursor before the dialog is shown.
        CExtWaitCursor wait;
        if (!Load(translationID))
            return 2;
    }
    InitControls();
    return zq::ui::RunDialog(*this) == QDialog::Accepted ? 1 : 2;
}

void CStringTranslationDlg::InitControls()
{
    setWindowTitle(QStringLiteral("(orig=%1)   Translation").arg(Domain(m_original)));
    m_context->setText(Enum2String(EnumStringKind, m_row.CONTEXT, false, QString()));
    // TYPE serves as a row number of the status list below, so a stored value outside the range is
    // shown, and later saved, as StateNotSet.
    if (m_row.TYPE < StateNotSet || m_row.TYPE > StateOK)
        m_row.TYPE = StateNotSet;
    {
        // The row's own state: shown, nothing asked.
        const QSignalBlocker block(m_status);
        m_status->setCurrentRow(m_row.TYPE);
    }
    ShowStateControls(m_row.TYPE);
    m_editor->setFocus(Qt::OtherFocusReason);
}

// Without a current entry the present state is returned, which ApplyState takes as no change.
int CStringTranslationDlg::SelectedState() const
{
    const QListWidgetItem* item = m_status->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : m_row.TYPE;
}

// Only listens in: the event still goes on to the base class, so the list handles its loss of
// focus as usual.
bool CStringTranslationDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_status && event->type() == QEvent::FocusOut)
        ApplyState();
    return QDialog::eventFilter(watched, event);
}

// Moves the record to the state selected in the list. False means that the user chose to keep the
// texts that would be lost; the list then shows the old state again and no member has changed. It
// runs on a click, on loss of focus and before saving, so an unchanged selection must pass without
// a question.
bool CStringTranslationDlg::ApplyState()
{
    const int selected = SelectedState();
    const int old = m_row.TYPE;
    if (selected == old)
        return true;
    auto keepOld = [this, old] {
        const QSignalBlocker block(m_status);
        m_status->setCurrentRow(old);
        return false;
    };
    // A question is asked only when there is something to lose. The texts are dropped from memory
    // alone; the stored rows stay until Save, so Cancel leaves the database as it was.
    if (old == StateOK && !m_versions.empty()) {
        if (AppMessageBox(QStringLiteral("All localized strings will be lost. Continue ?"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return keepOld();
        m_versions.clear();
    }
    if (old == StateWrongOriginal && !m_corrected.NAME.isEmpty()) {
        if (AppMessageBox(QStringLiteral("Corrected original string will be deleted. Continue ?"),
                          MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return keepOld();
        m_corrected = s_TranslationLocal {};
    }
    // Going from StateOK with two versions to this state asks once, drops both and leaves a single
    // text equal to the original, stamped with the user and the present time.
    if (selected == StateWrongOriginal && old != StateWrongOriginal) {
        // The corrected original starts as the original.
        m_corrected = s_TranslationLocal {};
        m_corrected.LANGUAGE = m_original;
        m_corrected.NAME = m_row.NAME;
        m_corrected.TRANSLATOR_IN = m_translator;
        m_corrected.TRANSLATOR_IMPORT = TimestampNow();
    }
    m_row.TYPE = selected;
    ShowStateControls(selected);
    return true;
}

// Shows the controls that the state needs and loads the matching text. StateNotSet and a wrong
// original are done within this method; otherwise the language grid is filled, and its current row
// decides what the editor shows.
void CStringTranslationDlg::ShowStateControls(int state)
{
    const bool ok = state == StateOK, wrong = state == StateWrongOriginal;
    m_grid->setVisible(ok);
    m_up->setVisible(ok);
    m_down->setVisible(ok);
    m_originalRadio->setVisible(wrong);
    m_correctedRadio->setVisible(wrong);
    m_editedByLabel->setVisible(state != StateNotSet);
    m_editedBy->setVisible(state != StateNotSet);
    m_locked->setEnabled(ok);
    m_fingerprint->setText(m_row.FINGERPRINT_MD5);
    m_translatorLine->clear();
    if (state == StateNotSet) {
        SetEditorText(m_row.NAME);
        return;
    }
    if (wrong) {
        // setChecked emits no clicked signal, so OnRadio does not run and the stamp and the text
        // are set here.
        m_correctedRadio->setChecked(true);
        m_editedBy->setText(EditedBy(m_corrected.TRANSLATOR_IN, m_corrected.TRANSLATOR_IMPORT));
        SetEditorText(m_corrected.NAME);
        return;
    }
    FillLanguageGrid();
}

// Gives "who at when", or an empty text when no translator is recorded, whatever the time says.
QString CStringTranslationDlg::EditedBy(const QString& translator, const CTimestamp& when) const
{
    if (translator.isEmpty())
        return QString();
    CDynDatabase* facade = State().facade;
    const QString who = translator == m_translator ? m_translatorText
                                                   : facade->RID2Text(translator, ActualLanguage(), 0).GetText();
    return QStringLiteral("%1 at %2").arg(who, FormatTimestamp(when, TS_DATETIME));
}

// Shows a text without passing it off as typed. m_filling is false afterwards whatever it was
// before, so a caller that has set it must finish its own filling before it calls this.
void CStringTranslationDlg::SetEditorText(const QString& text)
{
    m_filling = true;
    m_editor->setPlainText(text);
    m_filling = false;
}

void CStringTranslationDlg::FillLanguageGrid()
{
    CDynDatabase& f = *State().facade;
    // The languages by name, without regard to case.
    std::vector<std::pair<QString, std::int64_t>> rows;
    for (const std::int64_t id : m_languages)
        rows.emplace_back(f.m_tabLanguageDomain.Get(f.m_database, id).NAME, id);
    // After the sort a grid row is no index into m_languages, which is why each mark cell carries
    // its language ID.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    // Changing the rows and the current cell can emit currentCellChanged while cells are still
    // missing. The flag holds that back, and ShowSelectedLanguage runs once at the end.
    m_filling = true;
    m_grid->setRowCount(static_cast<int>(rows.size()));
    int originalRow = 0;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        auto* mark = new QTableWidgetItem;
        mark->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(rows[static_cast<std::size_t>(i)].second));
        m_grid->setItem(i, 0, mark);
        m_grid->setItem(i, 1, new QTableWidgetItem(rows[static_cast<std::size_t>(i)].first));
        // Must follow the two setItem calls above, as it reads the mark cell and its language back
        // from the grid.
        ColorLanguageRow(i);
        if (rows[static_cast<std::size_t>(i)].second == m_original)
            originalRow = i;
    }
    // The name cells are new and plain, so no earlier row has to lose its highlight.
    m_highlighted = -1;
    m_grid->setCurrentCell(originalRow, 1);
    m_filling = false;
    ShowSelectedLanguage();
}

// Returns 0 for no row or a missing mark cell; OnTextChanged refuses an edit in that case.
std::int64_t CStringTranslationDlg::LanguageOfRow(int row) const
{
    const QTableWidgetItem* mark = row >= 0 ? m_grid->item(row, 0) : nullptr;
    return mark ? mark->data(Qt::UserRole).toLongLong() : 0;
}

// The pointer leads into m_versions and holds only until that vector grows or loses an entry. It
// is null when the language has no version; if several share a language, the first is taken.
s_TranslationLocal* CStringTranslationDlg::Version(std::int64_t language)
{
    const auto it = std::find_if(m_versions.begin(), m_versions.end(),
                                 [language](const s_TranslationLocal& v) { return v.LANGUAGE == language; });
    return it == m_versions.end() ? nullptr : &*it;
}

// TRANSLATOR_IN is looked at before TRANSLATOR_OUT, so an entered version is green even if it was
// also handed out. With TRANSLATOR_OUT alone the cell is blue with "T"; once a user with an
// account enters the text, it turns green with "O".
void CStringTranslationDlg::ColorLanguageRow(int row)
{
    QTableWidgetItem* mark = m_grid->item(row, 0);
    if (!mark)
        return;
    const std::int64_t language = LanguageOfRow(row);
    QColor color = MissingRowColor;
    QString text;
    if (language == m_original) {
        color = OriginalRowColor;
    } else if (const s_TranslationLocal* v = Version(language)) {
        if (!v->TRANSLATOR_IN.isEmpty()) {
            color = EditedRowColor;
            if (!m_translator.isEmpty() && v->TRANSLATOR_IN == m_translator)
                text = QStringLiteral("O");
        } else {
            color = HandedOutRowColor;
            if (!v->TRANSLATOR_OUT.isEmpty())
                text = QStringLiteral("T");
        }
    }
    mark->setBackground(color);
    mark->setForeground(Qt::black);
    mark->setText(text);
}

// Brings the editor, the stamps and the highlight in line with the grid's current row. Outside
// StateOK the grid is hidden and may hold rows from before, so nothing is shown from it.
void CStringTranslationDlg::ShowSelectedLanguage()
{
    if (m_row.TYPE != StateOK)
        return;
    const int row = m_grid->currentRow();
    const std::int64_t language = LanguageOfRow(row);
    m_translatorLine->clear();
    CDynDatabase* facade = State().facade;
    if (language == m_original) {
        SetEditorText(m_row.NAME);
        m_editedBy->clear();
    } else if (const s_TranslationLocal* v = Version(language)) {
        SetEditorText(v->NAME);
        if (!v->TRANSLATOR_OUT.isEmpty())
            m_translatorLine->setText(QStringLiteral("Translator: %1 on %2")
                                          .arg(facade->RID2Text(v->TRANSLATOR_OUT, ActualLanguage(), 0).GetText(),
                                               Timestamp2SQL(v->TRANSLATOR_EXPORT)));
        m_editedBy->setText(EditedBy(v->TRANSLATOR_IN, v->TRANSLATOR_IMPORT));
    } else {
        // Looking at a language without a version creates none; OnTextChanged adds it when a text
        // is entered.
        SetEditorText(QString());
        m_editedBy->clear();
    }
    // The selected name is highlighted; the one before returns to plain.
    if (QTableWidgetItem* old = m_highlighted >= 0 ? m_grid->item(m_highlighted, 1) : nullptr) {
        old->setBackground(Qt::white);
        old->setForeground(Qt::black);
    }
    // Comes after the old row has been made plain, so that showing the same row twice leaves it
    // highlighted.
    if (QTableWidgetItem* name = row >= 0 ? m_grid->item(row, 1) : nullptr) {
        name->setBackground(palette().color(QPalette::Highlight));
        name->setForeground(Qt::white);
    }
    m_highlighted = row;
}

void CStringTranslationDlg::MoveLanguage(int step)
{
    // Stops at both ends: in a grid of 3 rows, a step of 1 from row 2 gives 3, which is cut back
    // to 2. The inner max keeps the upper bound at 0 for an empty grid, as std::clamp needs bounds
    // in order.
    const int row = std::clamp(m_grid->currentRow() + step, 0, std::max(0, m_grid->rowCount() - 1));
    m_filling = true;
    m_grid->setCurrentCell(row, 1);
    m_filling = false;
    ShowSelectedLanguage();
}

// Takes the editor's text into the member that the state calls for, on each change by the user and
// on "Translation OK". The database is not touched.
void CStringTranslationDlg::OnTextChanged()
{
    const QString text = m_editor->toPlainText();
    // The original returns through SetEditorText, whose flag keeps this from counting as a new
    // change and bringing up the message again.
    auto refuse = [this] {
        AppMessageBox(QStringLiteral("Original cannot be changed."), MB_ICONINFORMATION);
        SetEditorText(m_row.NAME);
    };
    switch (m_row.TYPE) {
    case StateNotSet:
        refuse();
        return;
    case StateWrongOriginal:
        // The editor serves two texts in this state; what it holds belongs to m_corrected only
        // while the second radio button is checked.
        if (m_correctedRadio->isChecked())
            m_corrected.NAME = text;
        else
            refuse();
        return;
    default:
        break;
    }
    const int row = m_grid->currentRow();
    const std::int64_t language = LanguageOfRow(row);
    if (language == m_original || language == 0) {
        refuse();
        return;
    }
    s_TranslationLocal* existing = Version(language);
    // The copy keeps fields not set here, such as TRANSLATOR_OUT, and leaves the stored version
    // alone until the text is known not to be empty.
    s_TranslationLocal v = existing ? *existing : s_TranslationLocal {};
    v.NAME = text;
    v.TYPE = 1;
    v.LANGUAGE = language;
    v.TRANSLATOR_IN = m_translator;
    v.TRANSLATOR_IMPORT = TimestampNow();
    // push_back can move the vector's storage, but it runs only when `existing` is null, so no
    // pointer into the old storage is used.
    if (!text.isEmpty()) {
        if (existing)
            *existing = v;
        else
            m_versions.push_back(v);
        m_editedBy->setText(EditedBy(m_translator, v.TRANSLATOR_IMPORT));
    } else if (existing) {
        // An emptied text removes the version, unless TRANSLATOR_OUT is set: the entry then still
        // records to whom and when the text was handed out.
        if (!existing->TRANSLATOR_OUT.isEmpty()) {
            // Handed to a translator: kept, empty, as not yet entered.
            existing->NAME.clear();
            existing->TRANSLATOR_IN.clear();
            existing->TRANSLATOR_IMPORT = CTimestamp {};
        } else {
            // The pointer's distance from the start of the vector is the index, 2 for the third
            // entry. `existing` must not be used after the erase.
            m_versions.erase(m_versions.begin() + (existing - m_versions.data()));
        }
        m_editedBy->clear();
    }
    // The version may have been added, stamped or removed, and each of these can change the mark.
    ColorLanguageRow(row);
}

// Switches only what is shown. m_corrected keeps its text, so the user can look at the original
// and come back without loss.
void CStringTranslationDlg::OnRadio(bool corrected)
{
    if (m_row.TYPE != StateWrongOriginal)
        return;
    if (corrected) {
        m_editedBy->setText(EditedBy(m_corrected.TRANSLATOR_IN, m_corrected.TRANSLATOR_IMPORT));
        SetEditorText(m_corrected.NAME);
    } else {
        m_editedBy->clear();
        SetEditorText(m_row.NAME);
    }
}

void CStringTranslationDlg::accept()
{
    if (m_row.ID == 0)
        return;
    // A state chosen in the list but not applied yet is applied first.
    if (!ApplyState())
        return;
    CExtWaitCursor wait;
    if (!Save())
        return;  // the dialog stays open with its contents
    QDialog::accept();
}

// Writes the row and replaces all its versions in one transaction. It works on the copies `row`
// and `written`, so after a failure m_row, m_versions and m_corrected are as the user left them
// and OK can be tried again.
bool CStringTranslationDlg::Save()
{
    CDynDatabase& f = *State().facade;
    CExtDatabase& db = f.m_database;
    const int state = m_row.TYPE;
    if (state == StateWrongOriginal && m_corrected.NAME.isEmpty()) {
        AppMessageBox(QStringLiteral("Corrected original cannot be empty"), MB_ICONERROR);
        return false;
    }
    // Writes are refused where the facade's rule denies them.
    if (!MayChangeRecordNow(f, m_row.REG_ID, QStringLiteral("The translation is not saved.")))
        return false;
    // The versions written, and the language lists rebuilt from them: a save
    // never repeats a code.
    std::vector<s_TranslationLocal> written;
    // In StateNotSet `written` stays empty: the stored versions are deleted below and none are
    // added.
    if (state == StateWrongOriginal)
        written.push_back(m_corrected);
    else if (state == StateOK)
        written = m_versions;
    QStringList local, original;
    for (const s_TranslationLocal& v : written) {
        const QString code = Domain(v.LANGUAGE);
        if (!local.contains(code))
            local.push_back(code);
        // Each code goes into the local list, but into the original list only when the version has
        // been entered or is the corrected original. With de entered and fr only handed out, the
        // lists become de, fr and de.
        if ((state == StateWrongOriginal || !v.TRANSLATOR_IN.isEmpty()) && !original.contains(code))
            original.push_back(code);
    }
    s_Translation row = m_row;
    row.LANGUAGE_LOCAL.clear();
    row.LANGUAGE_ORIGINAL.clear();
    for (const QString& code : local)
        row.LANGUAGE_LOCAL.push_back(code);
    for (const QString& code : original)
        row.LANGUAGE_ORIGINAL.push_back(code);
    try {
        zq::db::TransactionScope transaction(db);
        if (!transaction.Begun()) {
            // Failures that come as return values are turned into exceptions, so that the one
            // handler below logs and reports them together with those thrown as CDBException.
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("no transaction could be begun");
            throw e;
        }
        if (f.m_tabTranslation.Add(db, &row) != 0) {
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("the translation was not written");
            throw e;
        }
        // Has to come before the loop, or it would delete the versions just added. It also clears
        // away languages whose version the user has emptied.
        db.ExecuteSQL(QStringLiteral("DELETE FROM \"%1\" WHERE TRANSLATION = %2")
                          .arg(f.m_tabTranslationLocal.GetTableName())
                          .arg(row.ID));
        for (s_TranslationLocal& v : written) {
            v.ID = 0;  // every version is written anew
            v.REG_ID = row.REG_ID;
            v.TRANSLATION = row.ID;
            // One fingerprint is of the version's own text, the other of the original it belongs
            // to.
            v.FINGERPRINT_MD5 = FingerprintMD5(v.NAME);
            v.FINGERPRINT_MD5_SRC = row.FINGERPRINT_MD5;
            if (f.m_tabTranslationLocal.Add(db, &v) != 0) {
                CDBException e(SQL_ERROR);
                e.m_strError = QStringLiteral("a version was not written");
                throw e;
            }
        }
        if (!transaction.Commit()) {
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("the translation was not committed");
            throw e;
        }
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CStringTranslationDlg::Save"), LogLevel::Error, u"%s", e.m_strError);
        AppMessageBox(QStringLiteral("OnOK: %1").arg(e.m_strError), MB_ICONERROR);
        return false;
    }
    // Reached only after the commit, so m_row takes over the rebuilt language lists only once they
    // are stored.
    f.m_updater.RefreshBlocking(db);
    m_row = row;
    return true;
}

// Finds the uses by the fingerprint of the text, not by this record's ID. A failure on the way
// ends without any list rather than showing a partial one.
void CStringTranslationDlg::ShowUsage()
{
    CDynDatabase& f = *State().facade;
    CExtDatabase& db = f.m_database;
    const std::int64_t language = ActualLanguage();
    QList<s_SelectRow> lines;
    for (const char* table : {"STRING", "STRING2"}) {
        CIDPairArray strings;
        if (!db.SQL(strings, QStringLiteral("SELECT ID, REG_ID FROM %1 WHERE FINGERPRINT_MD5 = ?").arg(QLatin1String(table)), false,
                    {zq::db::QueryParam::Text(m_row.FINGERPRINT_MD5)}))
            return;  // reported by the connection
        for (const s_IDPair& s : strings) {
            std::vector<s_RecordReference> references;
            if (!f.GetRecordReferences(QLatin1String(table), s.first, references, false, s.second))
                return;
            for (const s_RecordReference& r : references) {
                // The record's own registration row ties every row of the
                // record to it: no use of the text.
                if (r.table.compare(QLatin1String("REGISTRATION"), Qt::CaseInsensitive) == 0)
                    continue;
                QString tableComment, columnComment;
                try {
                    tableComment = db.GetTableComment(r.table);
                    columnComment = db.GetTableColumnComment(r.table, r.column);
                } catch (const CDBException&) {
                    return;  // logged by the connection
                }
                // The multi-argument form of arg fills all places in one pass, so a percent sign
                // inside a record's text or a comment is not taken for a place marker.
                lines.push_back(s_SelectRow(static_cast<std::int64_t>(lines.size()),
                                            QStringLiteral("RID %1 (%2), %3 (%4) . %5 (%6)")
                                                .arg(f.rID2RID(s.second, true), f.rID2Text(s.second, language, 0).GetText(),
                                                     r.table, tableComment, r.column, columnComment),
                                            0, 0, 0));
            }
        }
    }
    // An empty list is passed on as well when no use was found.
    if (s_DynServices* s = State().services; s && s->SelectRows)
        s->SelectRows(&lines, 0, 0, 0);
}

void CStringTranslationDlg::ShowOtherContexts()
{
    // The same text's translations in its other contexts; nothing is taken over.
    CTranslationsDlg other(State().facade, this);
    // A context of 0 is passed as -1.
    other.DoModal(m_original, m_row.FINGERPRINT_MD5, m_row.CONTEXT != 0 ? m_row.CONTEXT : -1);
}

// Returns null on every path: the record is edited in a modal dialog that has closed by then, so
// there is no window to hand over.
QWidget* OpenTranslationRecord(int rIDLow, int rIDHigh)
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return nullptr;
    // The low half goes through uint32_t so that its top bit is not spread as a sign. Low -1 and
    // high 1 give 0x1FFFFFFFF; widened as a signed number, the low half would turn the whole ID
    // into -1.
    const std::int64_t rID = (static_cast<std::int64_t>(rIDHigh) << 32) | static_cast<std::uint32_t>(rIDLow);
    if (facade->rID2OID(rID, true) != daoTRANSLATION)
        return nullptr;
    const std::int64_t id = facade->rID2ID(rID, true);
    if (id <= 0)
        return nullptr;
    CStringTranslationDlg dialog;
    // Others are told of a change only after OK, when Save has succeeded.
    if (dialog.Run(id) == 1)
        if (s_DynServices* s = State().services; s && s->NotifyRecordChanged)
            s->NotifyRecordChanged(rID, nullptr);
    return nullptr;
}

} // namespace zq::codelists
