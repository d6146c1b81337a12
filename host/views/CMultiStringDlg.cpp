// CMultiStringDlg.
#include "host/views/CMultiStringDlg.h"

#include "host/HostContext.h"
#include "ui/frames/CTranslationsDlg.h"
#include "host/views/DialogButton.h"
#include "host/views/DialogRunner.h"
#include "host/views/ViewSlots.h"
#include "host/views/ViewsSupport.h"

#include "ui/grid/CMSHFlexGrid.h"

#include "core/CException.h"
#include "core/TextUtil.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

using namespace zq::host;
using namespace zq::host::views;

namespace {

// Edits one multi-language text through a working copy, one grid row per language, and hands the
// copy back only after OK. Moving between rows goes through SelectRow: StoreShown writes the
// editor into the entry of the row shown so far, then ShowRow loads the new row. The editor is
// therefore ahead of the working copy until StoreShown runs, so code that reads or changes entries
// calls it first. Fingerprints tie each translation to the original it was made from, and the
// markers and colours are derived from them. The public fields must be set before OnInitDialog,
// which has to run before the dialog is shown.
constexpr unsigned ColourOwn = 0x3232FF;
constexpr unsigned ColourMissing = 0xC8C8C8;
constexpr unsigned ColourValued = 0x32FF32;
constexpr unsigned ColourPlain = 0xFF6464;

} // namespace

// Passes the grid's virtual row/column notification on to a callback, so the dialog can react
// without being a grid itself.
class CMultiStringDlg::LanguageGrid : public CMSHFlexGrid
{
public:
    using CMSHFlexGrid::CMSHFlexGrid;
    std::function<void()> onRow;

protected:
    void OnRowColChange() override
    {
        // The grid can report a change before the dialog has assigned the callback, and calling an
        // empty std::function throws.
        if (onRow)
            onRow();
    }
};

CMultiStringDlg::CMultiStringDlg(QWidget* parent) : QDialog(parent), text(ActualLanguage())
{
    setWindowTitle(QStringLiteral("International strings"));
    setFont(zq::win::dialogFont(8));
    auto* layout = new QGridLayout(this);
    m_grid = new LanguageGrid(this);
    zq::win::setCtrlId(m_grid, 1001);
    m_edit = new QPlainTextEdit(this);
    zq::win::setCtrlId(m_edit, 1294);
    m_fingerprint = new QLineEdit(this);
    m_fingerprint->setReadOnly(true);
    zq::win::setCtrlId(m_fingerprint, 1506);
    auto* up = MakeButton(this, QStringLiteral("&1u"), 1279);
    auto* down = MakeButton(this, QStringLiteral("&2d"), 1278);
    auto* switchValues = MakeButton(this, QStringLiteral("&Switch val."), 1496);
    auto* viewOriginal = MakeButton(this, QStringLiteral("&View original"), 1495);
    auto* translate = MakeButton(this, QStringLiteral("&Translate"), 1494);
    m_ok = MakeButton(this, QStringLiteral("&OK"), 1);
    m_ok->setDefault(true);
    auto* cancel = MakeButton(this, QStringLiteral("&Cancel"), 2);
    m_locked = new QCheckBox(QStringLiteral("&Locked"), this);
    zq::win::setCtrlId(m_locked, 1745);

    layout->addWidget(m_grid, 0, 0, 6, 1);
    layout->addWidget(new QLabel(QStringLiteral("Text"), this), 0, 1);
    layout->addWidget(m_edit, 1, 1, 1, 3);
    auto* row = new QHBoxLayout;
    row->addWidget(up);
    row->addWidget(down);
    row->addWidget(new QLabel(QStringLiteral("Fingerprint"), this));
    row->addWidget(m_fingerprint, 1);
    layout->addLayout(row, 2, 1, 1, 3);
    auto* actions = new QHBoxLayout;
    actions->addWidget(switchValues);
    actions->addWidget(viewOriginal);
    actions->addWidget(translate);
    actions->addWidget(m_locked);
    actions->addStretch();
    actions->addWidget(m_ok);
    actions->addWidget(cancel);
    layout->addLayout(actions, 3, 1, 1, 3);
    layout->setColumnStretch(1, 1);
    resize(880, 500);

    // A move within the same row is ignored, and m_loading blocks the notification that ShowRow
    // causes by setting the row itself. Without these tests a row would be stored and reloaded for
    // no reason.
    m_grid->onRow = [this] {
        if (!m_loading && m_grid->Row() != m_shown)
            SelectRow(m_grid->Row());
    };
    // Both buttons clamp to the language rows. With 3 languages and row 3 shown, down gives min(3,
    // 4) = 3, which stores and reloads row 3.
    connect(up, &QPushButton::clicked, this, [this] { SelectRow(std::max(1, m_shown - 1)); });
    connect(down, &QPushButton::clicked, this, [this] { SelectRow(std::min(static_cast<int>(m_languages.size()), m_shown + 1)); });
    connect(switchValues, &QPushButton::clicked, this, &CMultiStringDlg::SwitchValues);
    connect(translate, &QPushButton::clicked, this, &CMultiStringDlg::Translate);
    connect(m_ok, &QPushButton::clicked, this, &CMultiStringDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &CMultiStringDlg::OnEdit);
}

CMultiStringDlg::~CMultiStringDlg() = default;

CMSHFlexGrid* CMultiStringDlg::Grid() const { return m_grid; }

QString CMultiStringDlg::OriginalFingerprint() const
{
    return text.GetFingerprint();
}

// Row 0 is the header, so row 1 maps to m_languages[0]. Rows outside the list give 0, which
// callers treat as no language.
std::int64_t CMultiStringDlg::LanguageOfRow(int row) const
{
    return row >= 1 && row <= static_cast<int>(m_languages.size()) ? m_languages[static_cast<std::size_t>(row - 1)] : 0;
}

int CMultiStringDlg::RowOf(std::int64_t lang) const
{
    for (std::size_t i = 0; i < m_languages.size(); ++i)
        if (m_languages[i] == lang)
            return static_cast<int>(i) + 1;
    return 0;
}

void CMultiStringDlg::OnInitDialog()
{
    // Filling the grid can raise row changes; they must not reach SelectRow before the list and
    // the first row are settled.
    m_loading = true;
    // A limit the text already carries wins over the caller's.
    if (maxLength > 0 && text.GetMaxLength() == 0)
        text.SetMaxLength(maxLength);
    const std::int64_t actual = ActualLanguage();
    setWindowTitle(QStringLiteral("(orig=%1; actual=%2)   %3")
                       .arg(LanguageDomain(text.GetLanguage()), LanguageDomain(actual), QStringLiteral("International strings")));
    // Copies the entries before any edit, so StoreShown can give a translation its check value
    // back when the user returns to the earlier wording.
    m_snapshot.clear();
    for (int i = 0; i < text.GetCount(); ++i)
        m_snapshot.push_back(*text.GetItem(i));
    const CExtIDArray languages = Languages(true);
    m_languages.assign(languages.begin(), languages.end());
    m_grid->SetCols(2);
    m_grid->SetRows(static_cast<int>(m_languages.size()) + 1);
    m_grid->SetColWidth(0, 200);
    m_grid->SetColWidth(1, 1400);
    m_grid->SetTextMatrix(0, 1, QStringLiteral("Language"));
    for (std::size_t i = 0; i < m_languages.size(); ++i)
        m_grid->SetTextMatrix(static_cast<int>(i) + 1, 1, LanguageName(m_languages[i]));

    const std::int64_t requested = language != 0 ? language : actual;
    std::int64_t first = 0;
    // Without a database the requested language is taken only if the text has it; otherwise the
    // original's language is shown.
    if (CDynDatabase* db = Context().database)
        first = db->ChooseLanguage(text, requested);
    else
        first = text.HasLanguage(requested) ? requested : text.GetLanguage();
    if (first == 0)
        first = requested;
    m_loading = false;
    // Zero means no row is shown yet, which keeps SelectRow from storing the editor's contents, as
    // they belong to no row. A language without a row gives RowOf 0 and so opens row 1.
    m_shown = 0;
    SelectRow(std::max(1, RowOf(first)));
    m_ok->setEnabled(!readOnly);
    DrawMarkers();
    m_edit->setFocus();
    // The character is posted, not sent, so the editor receives it once the event loop runs. The
    // event queue takes ownership of the event, which is why it is created with new.
    if (firstChar != 0) {
        const QString typed(QChar(static_cast<char16_t>(firstChar)));
        QCoreApplication::postEvent(m_edit, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, typed));
    }
}

// A translation is outdated when the original fingerprint saved with it differs from the present
// one. Changing the original thus marks every translation made from the earlier wording, without
// touching their entries. The original itself and languages without an entry get no marker.
QString CMultiStringDlg::Marker(int row) const
{
    const std::int64_t lang = LanguageOfRow(row);
    if (lang == 0 || lang == text.GetLanguage())
        return {};
    const s_MultiStringItem* item = text.Lookup(lang);
    if (!item)
        return {};
    return item->sourceFingerprint != OriginalFingerprint() ? QStringLiteral("!!!") : QString();
}

// The order of the tests matters: the original's row keeps its own colour whatever its check
// value, and only existing translations are told apart by check.
unsigned CMultiStringDlg::RowColour(int row) const
{
    const std::int64_t lang = LanguageOfRow(row);
    if (lang == text.GetLanguage())
        return ColourOwn;
    const s_MultiStringItem* item = text.Lookup(lang);
    if (!item)
        return ColourMissing;
    return item->check ? ColourValued : ColourPlain;
}

void CMultiStringDlg::DrawMarker(int row)
{
    m_grid->SetTextMatrix(row, 0, Marker(row));
    const unsigned colour = RowColour(row);
    m_grid->SetCellBackColor(row, 0, colour);
    m_grid->SetCellBackColor(row, 1, colour);
}

void CMultiStringDlg::DrawMarkers()
{
    for (int row = 1; row <= static_cast<int>(m_languages.size()); ++row)
        DrawMarker(row);
}

// Writes the editor back into the entry of the shown row. Set can throw CException for a text that
// is too long; Translate and accept catch it and stop.
void CMultiStringDlg::StoreShown()
{
    const std::int64_t lang = LanguageOfRow(m_shown);
    if (lang == 0)
        return;
    const QString edited = m_edit->toPlainText();
    if (lang == text.GetLanguage()) {
        if (edited != text.GetText()) {
            text.Set(lang, edited);
            // A new original changes the comparison for every translation, so all rows are
            // redrawn, not just this one.
            DrawMarkers();
        }
        m_fingerprint->setText(text.GetFingerprint());
        return;
    }
    const QString fingerprint = FingerprintMD5(edited);
    const s_MultiStringItem* item = text.Lookup(lang);
    // An unchanged translation is left alone, which keeps its source fingerprint and check value.
    // A language without an entry goes to Set even when the editor is empty.
    if (!item || item->fingerprint != fingerprint) {
        const QString original = OriginalFingerprint();
        // A changed text starts with check 0 and regains the old value only if both its wording
        // and its original match a snapshot entry. A translation with check 1 that is stored with
        // a new wording gets 0; typing the old wording again and storing it brings back 1,
        // provided the original is the same.
        int check = 0;
        for (const s_MultiStringItem& old : m_snapshot) {
            if (old.fingerprint == fingerprint && old.sourceFingerprint == original) {
                check = old.check;
                break;
            }
        }
        text.Set(lang, edited, original, check);
        DrawMarkers();
    }
    // Looked up again because the earlier pointer was taken before Set.
    const s_MultiStringItem* stored = text.Lookup(lang);
    m_fingerprint->setText(stored ? stored->fingerprint : QString());
}

// Loads a row without saving the previous one, so callers must store first or mean to drop the
// editor's contents. m_loading is held throughout, because otherwise setPlainText would trigger
// OnEdit and mark an outdated translation as current merely by showing it.
void CMultiStringDlg::ShowRow(int row)
{
    m_loading = true;
    const std::int64_t lang = LanguageOfRow(row);
    const s_MultiStringItem* item = text.Lookup(lang);
    m_edit->setPlainText(item ? item->text : QString());
    m_fingerprint->setText(item ? item->fingerprint : QString());
    m_shown = row;
    m_grid->SetRow(row);
    m_loading = false;
}

void CMultiStringDlg::SelectRow(int row)
{
    if (row < 1 || row > static_cast<int>(m_languages.size()))
        return;
    // Must come before ShowRow, which overwrites the editor.
    if (m_shown != 0)
        StoreShown();
    ShowRow(row);
}

// Renews only the source fingerprint, so "!!!" disappears at the first change. The entry keeps its
// old wording until StoreShown. A language without an entry has nothing to renew yet.
void CMultiStringDlg::OnEdit()
{
    if (m_loading)
        return;
    const std::int64_t lang = LanguageOfRow(m_shown);
    const s_MultiStringItem* item = text.Lookup(lang);
    if (!item || lang == text.GetLanguage())
        return;
    // Editing a translation makes it a translation of the present original.
    text.Set(lang, item->text, OriginalFingerprint());
    DrawMarker(m_shown);
}

// Flips the selected translations between current and outdated. The original, languages without an
// entry and entries with a nonzero check are skipped.
void CMultiStringDlg::SwitchValues()
{
    StoreShown();
    // The selection may have been made upwards: Row 5 with RowSel 2 gives rows 2 to 5. The loop's
    // lower bound of 1 leaves out the header.
    const int first = std::min(m_grid->Row(), m_grid->RowSel());
    const int last = std::max(m_grid->Row(), m_grid->RowSel());
    const QString original = OriginalFingerprint();
    for (int row = std::max(1, first); row <= last; ++row) {
        const std::int64_t lang = LanguageOfRow(row);
        const s_MultiStringItem* item = text.Lookup(lang);
        if (!item || lang == text.GetLanguage() || item->check)
            continue;
        // An outdated entry receives the present original's fingerprint. A current one receives
        // that of a fixed dummy text, which differs from the original's, so Marker shows "!!!".
        const QString source = item->sourceFingerprint != original ? original : FingerprintMD5(QStringLiteral("<<<ERROR>>>"));
        text.Set(lang, item->text, source);
    }
    DrawMarkers();
}

void CMultiStringDlg::Translate()
{
    try {
        // Storing first makes the fingerprint passed to the translations dialog that of the
        // original as edited now.
        StoreShown();
    } catch (const CException&) {
        return;  // too long: the message was shown
    }
    const QString original = OriginalFingerprint();
    CTranslationsDlg translations(Context().database, this);
    if (translations.DoModal(text.GetLanguage(), original, 0) != QDialog::Accepted)
        return;
    for (const s_TranslationLocal& version : translations.result) {
        // Caught per version, so one refusal does not end the loop. A version with its own
        // fingerprint is stored with check 1, one without with 0.
        try {
            text.Set(version.LANGUAGE, version.NAME, original, version.FINGERPRINT_MD5.isEmpty() ? 0 : 1);
        } catch (const CException&) {
            // A version longer than the text allows was refused with a message;
            // the others are still taken.
        }
    }
    DrawMarkers();
    // SelectRow would first store the editor's old text over a version just taken for the shown
    // language; ShowRow only reloads.
    ShowRow(m_shown);
}

// The shown row's last edits exist only in the editor, so they are stored here before closing.
void CMultiStringDlg::accept()
{
    if (readOnly)
        return;
    try {
        StoreShown();
    } catch (const CException&) {
        return;  // too long: the message was shown; the dialog stays open
    }
    QDialog::accept();
}

// Returns 1 after OK and 0 otherwise; the caller's text is replaced only in the first case. The
// pointer is used unchecked and must not be null.
int EditMultiString(CMultiString* text, int readOnly, int maxLength, int firstChar, std::int64_t language, std::int64_t rID)
{
    CMultiStringDlg dlg;
    dlg.text = CMultiString(text->GetLanguage(), text->GetMaxLength());
    dlg.text = *text;
    dlg.readOnly = readOnly != 0;
    dlg.maxLength = maxLength;
    dlg.firstChar = firstChar;
    dlg.language = language;
    dlg.rID = rID;
    dlg.OnInitDialog();
    if (RunDialog(dlg) != QDialog::Accepted)
        return 0;
    *text = dlg.text;
    return 1;
}

namespace zq::host::views {
// Passes on the result of EditMultiString unchanged.
int Slot61_EditMultiString(CMultiString* text, int readOnly, int maxLength, int firstChar, std::int64_t language,
                           std::int64_t rID)
{
    return ::EditMultiString(text, readOnly, maxLength, firstChar, language, rID);
}
} // namespace zq::host::views
