// "Translations".
#include "ui/frames/CTranslationsDlg.h"

#include "ui/DialogRunner.h"

#include "core/EnumTables.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "ui/CExtList.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <vector>

namespace {

// Lets the user pick one stored translation of a text and tick the language versions to take over.
// DoModal stores the search values, and OnInitDialog looks up the translations and lists their
// contexts. OnContextChange then loads the versions of the selected context into `result` and the
// grid, whose row keys are indexes into `result`. Row changes arrive in windowProc, which has
// ShowName display the version's text. OnOK cuts `result` down to the ticked versions just before
// the dialog closes.
constexpr zq::win::COLORREF TranslationsColourOriginal = zq::win::rgb(255, 50, 50);
constexpr zq::win::COLORREF TranslationsColourFingerprint = zq::win::rgb(50, 255, 50);
constexpr zq::win::COLORREF TranslationsColourPlain = zq::win::rgb(100, 100, 255);

// The order must match ColumnCheck and ColumnLanguage. Init is handed only a pointer without a
// count, and the list closes with a default-constructed column.
std::vector<zq::grid::s_GridColumn> TranslationsDlgColumns()
{
    zq::grid::s_GridColumn check;
    check.SetTitle(QStringLiteral("Check"));
    check.domain = zq::grid::GD_CHECK;
    check.width = 600;
    check.editable = 1;
    zq::grid::s_GridColumn name;
    name.SetTitle(QStringLiteral("Language"));
    name.domain = zq::grid::GD_TEXT;
    name.width = 2400;
    return {check, name, zq::grid::s_GridColumn {}};
}

} // namespace

CTranslationsDlg::CTranslationsDlg(CDynDatabase* database, QWidget* parentWidget)
    : QDialog(parentWidget), m_database(database)
{
    setWindowTitle(QStringLiteral("Translations"));
    setFont(zq::win::dialogFont(8));
    auto* layout = new QGridLayout(this);
    languageText = new QLabel(this);
    zq::win::setCtrlId(languageText, 1645);
    contexts = new CExtList(this);
    zq::win::setCtrlId(contexts, 1648);
    grid = new CExtGrid(this);
    zq::win::setCtrlId(grid, 1001);
    grid->SetOwner(this);
    text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    zq::win::setCtrlId(text, 1649);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    zq::win::setCtrlId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    zq::win::setCtrlId(cancel, 2);

    layout->addWidget(new QLabel(QStringLiteral("Original language"), this), 0, 0);
    layout->addWidget(languageText, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Available contexts"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Available translations"), this), 1, 1);
    layout->addWidget(contexts, 2, 0, 2, 1);
    layout->addWidget(grid, 2, 1);
    layout->addWidget(text, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 4, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    resize(640, 420);

    // The row passed by the signal is dropped because OnContextChange asks the list itself, which
    // lets OnInitDialog call it directly as well.
    connect(contexts, &QListWidget::currentRowChanged, this, [this] { OnContextChange(); });
    connect(ok, &QPushButton::clicked, this, &CTranslationsDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CTranslationsDlg::DoModal(std::int64_t originalLanguage, const QString& originalFingerprint,
                              std::int32_t excludedContext)
{
    // These must be set before OnInitDialog, which searches and filters by them.
    language = originalLanguage;
    fingerprint = originalFingerprint;
    excluded = excludedContext;
    OnInitDialog();
    return zq::ui::RunDialog(*this);
}

void CTranslationsDlg::OnInitDialog()
{
    m_translations.RemoveAll();
    result.RemoveAll();
    // Clearing the list and selecting its first row would otherwise run OnContextChange too early;
    // it is called once at the end instead, even for an empty list.
    contexts->blockSignals(true);
    contexts->ResetContent();
    if (m_database) {
        CExtDatabase& con = m_database->m_database;
        languageText->setText(m_database->m_tabLanguageDomain.GetDisplayValue(con, language, 0, 0).GetText());
        if (m_database->m_tabTranslation.Find(con, language, fingerprint, m_translations) < 0)
            m_translations.RemoveAll();
    }
    for (const s_Translation& row : m_translations) {
        // With `excluded` 0 this leaves out rows whose CONTEXT is 0.
        if (row.CONTEXT == excluded)
            continue;
        contexts->AddItem(Enum2String(EnumStringKind, row.CONTEXT, false, QString()) + QStringLiteral(", ")
                              + Enum2String(EnumTranslationStatus, row.TYPE, false, QString()),
                          row.ID);
    }
    if (contexts->count() > 0)
        contexts->setCurrentRow(0);
    contexts->blockSignals(false);
    ok->setEnabled(excluded == 0);
    OnContextChange();
}

void CTranslationsDlg::OnContextChange()
{
    const int selected = contexts->currentRow();
    // Emptied before the early return, so that nothing of the previously selected context remains
    // when no row is selected.
    result.RemoveAll();
    translation = s_Translation();
    if (selected < 0) {
        grid->hide();
        text->hide();
        return;
    }
    grid->show();
    text->show();
    // The key is the translation's ID, since skipped rows shift the positions: with contexts 3, 5
    // and 7 and 5 excluded, list row 1 is m_translations[2].
    const std::int64_t id = contexts->GetItemKey(selected);
    for (const s_Translation& row : m_translations)
        if (row.ID == id)
            translation = row;
    if (m_database && m_database->m_tabTranslationLocal.Find(m_database->m_database, id, result) < 0)
        result.RemoveAll();

    const std::vector<zq::grid::s_GridColumn> columns = TranslationsDlgColumns();
    grid->Init(columns.data(), true, 0, false);
    grid->SetRowCount(result.GetSize());
    for (int row = 0; row < result.GetSize(); ++row) {
        const s_TranslationLocal& version = result[static_cast<std::size_t>(row)];
        // windowProc and OnOK find the version through this key, so `result` must not be reordered
        // or shortened while the grid shows it.
        grid->Data().GetRow(row).key = row;
        const QString name = m_database ? m_database->m_tabLanguageDomain
                                              .GetDisplayValue(m_database->m_database, version.LANGUAGE, 0, 0)
                                              .GetText()
                                        : QString::number(version.LANGUAGE);
        grid->SetCell(row, ColumnLanguage, name);
        // The first match wins: with `language` 7, a version in 7 gets the original colour even if
        // it has a fingerprint, while one in 9 gets the second colour with a fingerprint and the
        // plain one without.
        const zq::win::COLORREF colour = version.LANGUAGE == language        ? TranslationsColourOriginal
                                         : !version.FINGERPRINT_MD5.isEmpty() ? TranslationsColourFingerprint
                                                                              : TranslationsColourPlain;
        grid->SetCellBackColor(row, ColumnLanguage, colour);
    }
    if (result.GetSize() > 0)
        grid->SetCurRow(0);
    // Called directly, so the text is right without a row change message; -1 clears it.
    ShowName(result.GetSize() > 0 ? 0 : -1);
}

void CTranslationsDlg::ShowName(int row)
{
    text->setPlainText(row >= 0 && row < result.GetSize() ? result[static_cast<std::size_t>(row)].NAME : QString());
}

zq::win::LRESULT CTranslationsDlg::windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM)
{
    if (msg == zq::win::WM_GRID_ROWCHANGE) {
        const auto* change = reinterpret_cast<const zq::grid::s_GridRowChange*>(wParam);
        // The new row is checked before GetRow, and other phases leave the text alone.
        if (change->phase == 1 && grid->Data().IsValidRow(change->newRow))
            ShowName(static_cast<int>(grid->Data().GetRow(change->newRow).key));
        return 0;  // the row may change
    }
    if (msg == zq::win::WM_GRID_CELLCHANGED)
        return 1;  // ticks are taken as they are
    return 0;
}

// With nothing ticked the dialog is still accepted and `result` is empty. Cancel skips this step
// and leaves all versions of the context in `result`, so callers must check the return value of
// DoModal first.
void CTranslationsDlg::OnOK()
{
    std::vector<zq::grid::s_GridCheckedCell> ticked;
    grid->CollectCheckedCells(ColumnCheck, ticked);
    // Collected separately because the keys index the full `result`: ticks on keys 1 and 3 of four
    // versions leave two entries, the old [1] and [3].
    CTranslationLocalArray chosen;
    for (const zq::grid::s_GridCheckedCell& cell : ticked) {
        const std::int64_t index = grid->Data().GetRow(cell.row).key;
        if (index >= 0 && index < result.GetSize())
            chosen.push_back(result[static_cast<std::size_t>(index)]);
    }
    result = std::move(chosen);
    accept();
}
