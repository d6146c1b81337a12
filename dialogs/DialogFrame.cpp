// Layout and buttons shared by the library's dialogs.
#include "dialogs/DialogFrame.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::dialogs {

// Builds small modal dialogs from a content column above a row of push buttons, and runs a
// one-line entry on that frame. AddButtons only creates the buttons and gives them their ids; the
// caller finds them through Button and connects them, so the row has to be added first.
// RunLineEdit shows the whole order: content, buttons, connections, exec.
DialogFrame::DialogFrame(const QString& title, QWidget* parent)
    : QDialog(parent ? parent : DefaultOwner())
{
    setFont(zq::win::dialogFont());
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(11, 11, 11, 11);
    m_outer->setSpacing(10);
    // Sized by the contents, like a dialog template: no empty band to stretch.
    m_outer->setSizeConstraint(QLayout::SetFixedSize);
    m_content = new QVBoxLayout;
    m_content->setSpacing(6);
    m_outer->addLayout(m_content);
}

void DialogFrame::AddButtons(const std::vector<ButtonSpec>& buttons)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    bool first = true;
    for (const ButtonSpec& spec : buttons) {
        auto* b = new QPushButton(spec.text, this);
        zq::win::setCtrlId(b, spec.id);
        b->setMinimumWidth(75);
        // Without autoDefault a button does not become the default by taking the focus, so Return
        // keeps pressing the first one.
        b->setDefault(first);
        b->setAutoDefault(false);
        first = false;
        row->addWidget(b);
    }
    m_outer->addSpacing(4);
    m_outer->addLayout(row);
}

QPushButton* DialogFrame::Button(int id) const
{
    return qobject_cast<QPushButton*>(zq::win::dlgItem(this, id));
}

QWidget* DialogFrame::DefaultOwner()
{
    return QApplication::activeWindow();
}

std::vector<ButtonSpec> OkCancel()
{
    return {{IDOK, QStringLiteral("&OK")}, {IDCANCEL, QStringLiteral("&Cancel")}};
}

std::optional<QString> RunLineEdit(const QString& title, const QString& start, int id, int minWidth,
                                   const std::function<bool(QLineEdit&)>& acceptOk,
                                   const std::function<void(QLineEdit&)>& prepare)
{
    DialogFrame dlg(title);
    auto* edit = new QLineEdit(start, &dlg);
    zq::win::setCtrlId(edit, id);
    edit->setMinimumWidth(minWidth);
    if (prepare)
        prepare(*edit);
    dlg.Content()->addWidget(edit);
    dlg.AddButtons(OkCancel());
    // OK asks acceptOk first: while it answers false the dialog stays open with the text as typed,
    // ready to be corrected.
    QObject::connect(dlg.Button(IDOK), &QPushButton::clicked, &dlg, [&] {
        if (acceptOk(*edit))
            dlg.accept();
    });
    QObject::connect(dlg.Button(IDCANCEL), &QPushButton::clicked, &dlg, &QDialog::reject);
    edit->selectAll();
    edit->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read while the dialog still owns the edit. An empty text accepted by OK is a value here,
    // distinct from the nullopt of Cancel.
    return edit->text();
}

} // namespace zq::dialogs
