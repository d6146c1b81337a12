// CNewRecordDlg.
#include "host/views/CNewRecordDlg.h"

#include "host/views/DialogRunner.h"
#include "host/views/ViewSlots.h"
#include "host/views/ViewsSupport.h"

#include "ui/CExtCombo.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "ui/WindowHelpers.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace zq::host;
using namespace zq::host::views;

// Asks for one text and, if wanted, a language. NewRecordDlg fills the public fields, OnInitDialog
// copies them into the controls, and accept copies the controls back once they are valid. The
// caller's variables and the actual language change only after OK.
CNewRecordDlg::CNewRecordDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New record"));
    setFont(zq::win::dialogFont(8));
    auto* grid = new QGridLayout(this);
    m_languageLabel = new QLabel(QStringLiteral("Record language"), this);
    zq::win::setCtrlId(m_languageLabel, 1629);
    m_languages = new CExtCombo(this);
    zq::win::setCtrlId(m_languages, 1628);
    m_edit = new QLineEdit(this);
    zq::win::setCtrlId(m_edit, 1427);
    m_edit->setMinimumWidth(400);
    grid->addWidget(m_languageLabel, 0, 0);
    grid->addWidget(m_languages, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Text"), this), 1, 0);
    grid->addWidget(m_edit, 1, 1);
    QDialogButtonBox* buttons = MakeOkCancel(this, &m_ok);
    grid->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewRecordDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_edit, &QLineEdit::textChanged, this, &CNewRecordDlg::UpdateOk);
}

void CNewRecordDlg::OnInitDialog()
{
    if (!caption.isEmpty())
        setWindowTitle(caption);
    m_languageLabel->setVisible(showLanguage);
    m_languages->setVisible(showLanguage);
    // The combo box is filled only when visible; accept reads it under the same condition, so a
    // hidden one leaves language as it was set.
    if (showLanguage) {
        m_languages->ResetContent();
        for (std::int64_t id : Languages(false))
            m_languages->AddItem(LanguageName(id), id);
        m_languages->SelectItem(language);
    }
    m_edit->setText(text);
    m_edit->setFocus();
    // Called directly because setText emits no textChanged when the text stays the same, as with
    // an empty start text.
    UpdateOk();
}

// Only a completely empty text counts as empty; a single space enables OK.
void CNewRecordDlg::UpdateOk()
{
    m_ok->setEnabled(allowEmpty || !m_edit->text().isEmpty());
}

void CNewRecordDlg::accept()
{
    // Repeats the button's rule for calls that do not come from the button.
    if (!m_ok->isEnabled())
        return;
    text = m_edit->text();
    if (showLanguage) {
        const std::int64_t chosen = m_languages->GetSelKey();
        // A key of 0 or less means no usable choice; the dialog stays open with the focus on the
        // list.
        if (chosen <= 0) {
            m_languages->setFocus();
            AppMessageBox(QStringLiteral("Select a valid language"));
            return;
        }
        language = chosen;
    }
    QDialog::accept();
}

// Returns 1 on OK, else 0. Both text and language may be null: a null text starts empty, a null
// language starts from the actual one, and neither is written back.
int NewRecordDlg(QString* text, std::int64_t* language, int setActual, const char16_t* caption, int allowEmpty)
{
    CNewRecordDlg dlg;
    dlg.text = text ? *text : QString();
    dlg.caption = zq::dyn::Text(caption);
    dlg.language = language ? *language : ActualLanguage();
    dlg.allowEmpty = allowEmpty != 0;
    // The language is also asked for when only setActual is set. With language null, setActual 1,
    // actual language 5 and choice 7, the actual language becomes 7 and nothing else is returned.
    dlg.showLanguage = setActual != 0 || language != nullptr;
    dlg.OnInitDialog();
    if (RunDialog(dlg) != QDialog::Accepted)
        return 0;
    if (text)
        *text = dlg.text;
    if (setActual && dlg.language != ActualLanguage())
        SetActualLanguage(dlg.language);
    if (language)
        *language = dlg.language;
    return 1;
}

namespace zq::host::views {
// Passes on the result of NewRecordDlg unchanged.
int Slot16_NewRecordDlg(QString* text, std::int64_t* language, int setActual, const char16_t* caption, int allowEmpty)
{
    return ::NewRecordDlg(text, language, setActual, caption, allowEmpty);
}
} // namespace zq::host::views
