// The option dialog of the word-processor export jobs.
#include "modules/export/word/CWordOptionsDlg.h"

#include "platform/qtlayer/ControlIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zq::word {

namespace {

QPushButton* AddFileRow(QGridLayout* grid, int row, const QString& caption, int buttonID, QLineEdit* edit, int editID)
{
    auto* button = new QPushButton(caption);
    zq::win::setCtrlId(button, buttonID);
    zq::win::setCtrlId(edit, editID);
    edit->setMinimumWidth(320);
    grid->addWidget(button, row, 0);
    grid->addWidget(edit, row, 1);
    return button;
}

} // namespace

CWordOptionsDlg::CWordOptionsDlg(const WordProcessKind& kind, const WordSettings& settings,
                                 const QStringList& translators, QWidget* parent)
    : QDialog(parent), m_envelope(kind.envelope)
{
    setWindowTitle(kind.caption);
    setObjectName(QStringLiteral("WordOptionsDlg%1").arg(kind.dialogID));
    auto* grid = new QGridLayout;

    m_template = new QLineEdit(settings.templatePath);
    QPushButton* chooseTemplate = AddFileRow(grid, 0, QStringLiteral("&Template"), 10500, m_template, 10501);
    connect(chooseTemplate, &QPushButton::clicked, this,
            // .doc and .odt templates are converted with LibreOffice when a job runs.
            [this] { ChooseFile(m_template, QStringLiteral("Word processor documents (*.docx *.doc *.odt)")); });
    int row = 1;
    if (m_envelope) {
        m_dataFile = new QLineEdit(settings.dataFilePath);
        QPushButton* chooseData = AddFileRow(grid, row++, QStringLiteral("&Data file"), 10503, m_dataFile, 10504);
        connect(chooseData, &QPushButton::clicked, this,
                [this] { ChooseFile(m_dataFile, QStringLiteral("Text files (*.txt)")); });
    }

    m_translator = new QComboBox;
    zq::win::setCtrlId(m_translator, 10502);
    QStringList sorted = translators;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_translator->addItems(sorted);
    grid->addWidget(new QLabel(QStringLiteral("Translator:")), row, 0);
    grid->addWidget(m_translator, row, 1);
    SelectTranslator(settings.translator);

    auto* buttons = new QDialogButtonBox;
    QPushButton* finish = buttons->addButton(QStringLiteral("&Finish"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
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
    m_translator->setCurrentIndex(m_translator->count() > 0 ? found : -1);
}

void CWordOptionsDlg::ChooseFile(QLineEdit* edit, const QString& filter)
{
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), edit->text(), filter);
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

WordSettings CWordOptionsDlg::Settings() const
{
    WordSettings s;
    s.templatePath = m_template->text();
    if (m_envelope)
        s.dataFilePath = m_dataFile->text();
    s.translator = m_translator->currentText();
    return s;
}

} // namespace zq::word
