// The element dialog of the index-list form.
#include "modules/codelists/CLindexElemDlg.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/ControlIds.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <limits>

namespace zq::codelists {

// Edits one index-list element in a modal dialog and turns typed digits into a number that fits a
// signed 32-bit field. The dialog works on its own copy of the element; a caller takes the result
// from it after an accepted exec. The number reader is a free function because the index-list form
// reads its own number through it too. Blank text counts as 0, 2147483647 is the largest number
// taken, and a refusal leaves the output as it was.
bool ReadIndexNumber(const QString& text, const QString& what, std::int32_t& out)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty()) {
        out = 0;
        return true;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok);
    // Never wrapped: a number beyond 32 bits (or no number) is refused.
    if (!ok || value > static_cast<qulonglong>(std::numeric_limits<std::int32_t>::max())) {
        AppMessageBox(QStringLiteral("%1 must be a number from 0 to %2.").arg(what).arg(std::numeric_limits<std::int32_t>::max()),
                      MB_ICONERROR);
        return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
}

} // namespace zq::codelists

CLindexElemDlg::CLindexElemDlg(const s_LindexElem& element, QWidget* parent)
    : QDialog(parent), m_element(element)
{
    setWindowTitle(QStringLiteral("Change"));
    setObjectName(QStringLiteral("lindexElemDlg"));
    auto* form = new QFormLayout(this);
    m_value = new QLineEdit(QString::number(element.VALUE), this);
    // The pattern limits the characters, not the size, and lets the field be empty; the range is
    // tested only when OK is pressed.
    m_value->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_value));
    zq::win::setCtrlId(m_value, IdValue);
    m_text = new QLineEdit(element.NAME, this);
    zq::win::setCtrlId(m_text, IdText);
    form->addRow(QStringLiteral("Value"), m_value);
    form->addRow(QStringLiteral("Text"), m_text);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    zq::win::setCtrlId(ok, 1);
    zq::win::setCtrlId(cancel, 2);
    ok->setDefault(true);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLindexElemDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLindexElemDlg::reject);
}

// Both fields go into the element only after the number was read, so a refused value leaves the
// copy as it was and the dialog open with the typed text.
void CLindexElemDlg::accept()
{
    std::int32_t value = 0;
    if (!zq::codelists::ReadIndexNumber(m_value->text(), QStringLiteral("Value"), value)) {
        m_value->setFocus();
        return;
    }
    m_element.VALUE = value;
    m_element.NAME = m_text->text();
    QDialog::accept();
}
