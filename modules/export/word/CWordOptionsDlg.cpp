// The option dialog of the word-processor export jobs.
#include "modules/export/word/CWordOptionsDlg.h"

#include "modules/export/word/ExampleTemplates.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/FileDialogStart.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zq::word {

namespace {

// Lets the user edit a job's WordSettings. The constructor fills the fields from the stored
// settings, then OfferExample replaces an empty field, or one naming an example, with the example
// for the current translator, and does so again at each translator change. HoldsExample decides
// whether a field may be replaced, so a user's own path survives. ChooseFile writes the picked
// path into its field, and Settings reads the controls back once the dialog is accepted.
const QString DocxExtension = QStringLiteral(".docx");
const QString DataExtension = QStringLiteral(".txt");

// Button and edit have no parent yet; the dialog takes ownership when the grid joins its layout at
// the end of the constructor.
QPushButton* AddFileRow(QGridLayout* grid, int row, const QString& caption, int buttonID, QLineEdit* edit, int editID)
{
    auto* button = new QPushButton(caption);
    // Enter finishes the dialog from any field, also while this button has
    // the focus (it has it first): a click or Space chooses the file.
    button->setAutoDefault(false);
    zq::win::setCtrlId(button, buttonID);
    zq::win::setCtrlId(edit, editID);
    edit->setMinimumWidth(320);
    grid->addWidget(button, row, 0);
    grid->addWidget(edit, row, 1);
    return button;
}

} // namespace

CWordOptionsDlg::CWordOptionsDlg(const WordProcessKind& kind, const WordSettings& settings,
                                 const QStringList& translators, const QString& programDir, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_programDir(programDir), m_envelope(kind.envelope)
{
    setWindowTitle(kind.caption);
    setObjectName(QStringLiteral("WordOptionsDlg%1").arg(kind.dialogID));
    auto* grid = new QGridLayout;

    m_template = new QLineEdit(settings.templatePath);
    QPushButton* chooseTemplate = AddFileRow(grid, 0, QStringLiteral("&Template"), 10500, m_template, 10501);
    // .doc and .odt templates are converted with LibreOffice when a job runs.
    connect(chooseTemplate, &QPushButton::clicked, this, [this] {
        ChooseFile(m_template, QStringLiteral("Choose a template"),
                   QStringLiteral("Word processor documents (*.docx *.doc *.odt)"), DocxExtension);
    });
    // The translator takes the next free row: 2 for envelopes, after the data file in row 1,
    // otherwise 1.
    int row = 1;
    if (m_envelope) {
        m_dataFile = new QLineEdit(settings.dataFilePath);
        QPushButton* chooseData = AddFileRow(grid, row++, QStringLiteral("&Data file"), 10503, m_dataFile, 10504);
        connect(chooseData, &QPushButton::clicked, this, [this] {
            ChooseFile(m_dataFile, QStringLiteral("Choose a data file"), QStringLiteral("Text files (*.txt)"), DataExtension);
        });
    }

    m_translator = new QComboBox;
    zq::win::setCtrlId(m_translator, 10502);
    QStringList sorted = translators;
    // Sorting comes before SelectTranslator, whose fallback is the first entry of the sorted list.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_translator->addItems(sorted);
    grid->addWidget(new QLabel(QStringLiteral("Translator:")), row, 0);
    grid->addWidget(m_translator, row, 1);
    SelectTranslator(settings.translator);
    // The translator must be selected by now, since the example depends on it. The change signal
    // is connected only afterwards, so the first offer is made by hand.
    OfferExample(m_template, DocxExtension);
    if (m_envelope)
        OfferExample(m_dataFile, DataExtension);
    connect(m_translator, &QComboBox::currentTextChanged, this, [this] {
        OfferExample(m_template, DocxExtension);
        if (m_envelope)
            OfferExample(m_dataFile, DataExtension);
    });

    auto* buttons = new QDialogButtonBox;
    QPushButton* finish = buttons->addButton(QStringLiteral("&Finish"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    // The two IDs equal the values Answer returns for accepting and cancelling.
    zq::win::setCtrlId(finish, 1);
    zq::win::setCtrlId(cancel, 2);
    finish->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

// The first entry beginning with the stored name, compared without case;
// the first entry when none does.
void CWordOptionsDlg::SelectTranslator(const QString& stored)
{
    int found = m_translator->findText(stored, Qt::MatchStartsWith);
    if (found < 0)
        found = 0;
    // An empty list has no entry 0 to fall back to, so the index becomes -1 and the current text
    // is empty.
    m_translator->setCurrentIndex(m_translator->count() > 0 ? found : -1);
}

// An empty path stays empty, because joining it would yield the program directory itself. Without
// a program directory a relative path is returned as it is.
QString CWordOptionsDlg::Absolute(const QString& path) const
{
    return path.isEmpty() || QDir::isAbsolutePath(path) || m_programDir.isEmpty() ? path
                                                                                : QDir(m_programDir).filePath(path);
}

bool CWordOptionsDlg::HoldsExample(const QLineEdit* edit, const QString& extension) const
{
    // Cleaning lets "./templates/tasks-list.docx" match the example "templates/tasks-list.docx".
    const QString text = QDir::cleanPath(edit->text());
    if (text.isEmpty() || text == QStringLiteral("."))
        return true;
    // Every translator is tried, not just the current one: when the change signal arrives, the
    // combo box already shows the new translator while the edit still holds the previous one's
    // example.
    for (int i = 0; i < m_translator->count(); ++i) {
        const QString example = ExampleFile(m_kind, m_translator->itemText(i), extension);
        if (!example.isEmpty() && text == example)
            return true;
    }
    return false;
}

void CWordOptionsDlg::OfferExample(QLineEdit* edit, const QString& extension)
{
    if (m_programDir.isEmpty() || !HoldsExample(edit, extension))
        return;
    const QString example = ExampleFile(m_kind, m_translator->currentText(), extension);
    // An example that is not on disk clears the field, so the previous translator's template does
    // not stay behind.
    edit->setText(!example.isEmpty() && QFileInfo::exists(Absolute(example)) ? example : QString());
}

void CWordOptionsDlg::ChooseFile(QLineEdit* edit, const QString& caption, const QString& filter, const QString& extension)
{
    // The examples come first: a field without a file of the user's own
    // opens in their folder.
    QString start = Absolute(edit->text());
    if (!m_programDir.isEmpty() && HoldsExample(edit, extension) && !QFileInfo::exists(start))
        start = Absolute(ExamplesFolder());
    // Cancelling returns an empty string, which leaves the field as it was.
    const QString chosen = QFileDialog::getOpenFileName(this, caption, zq::win::FileDialogStart(start), filter);
    if (chosen.isEmpty())
        return;
    zq::win::RememberFileDialogChoice(chosen);
    // The chosen path is absolute and examples are compared as relative paths, so even an example
    // picked here counts as the user's own file and no longer follows the translator.
    edit->setText(chosen);
}

WordSettings CWordOptionsDlg::Settings() const
{
    WordSettings s;
    s.templatePath = m_template->text();
    // m_dataFile exists only for envelopes and is null otherwise.
    if (m_envelope)
        s.dataFilePath = m_dataFile->text();
    s.translator = m_translator->currentText();
    return s;
}

} // namespace zq::word
