// "Confirm deletion".
#include "host/recordops/CConfirmDeleteDlg.h"

#include "host/HostContext.h"
#include "host/recordops/RecordBatch.h"
#include "host/views/DialogRunner.h"

#include "facade/CDynDatabase.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

// Asks whether the chosen records are only taken out of one parent record or removed from the
// database altogether. The caller fills `records`, then DoModal stores the parent and the count,
// OnInitDialog turns these and `choice` into texts and button states, and OnOK writes the picked
// button back to `choice`. Cancelling skips OnOK, so `choice` is an answer only after
// QDialog::Accepted.
CConfirmDeleteDlg::CConfirmDeleteDlg(CDynDatabase* database, QWidget* parentWidget)
    : QDialog(parentWidget), m_database(database)
{
    setWindowTitle(QStringLiteral("Confirm deletion"));
    auto* layout = new QVBoxLayout(this);
    question = new QLabel(QStringLiteral("How do you want to delete the 0 selected records ?"), this);
    names = new QListWidget(this);
    names->setSelectionMode(QAbstractItemView::NoSelection);
    // Without selection or focus the list is there for reading only, and the Tab key passes it by.
    names->setFocusPolicy(Qt::NoFocus);
    fromDestination = new QRadioButton(QStringLiteral("Remove from destination"), this);
    complete = new QRadioButton(QStringLiteral("Complete remove from database"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(fromDestination, 0);
    group->addButton(complete, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CConfirmDeleteDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(question);
    layout->addWidget(names);
    layout->addWidget(fromDestination);
    layout->addWidget(complete);
    layout->addWidget(buttons);
}

// The question takes its number from `recordCount`, the list its names from `records`; the two are
// not compared here.
int CConfirmDeleteDlg::DoModal(std::int64_t parentRID, int recordCount)
{
    parent = parentRID;
    count = recordCount;
    OnInitDialog();
    return zq::host::views::RunDialog(*this);
}

void CConfirmDeleteDlg::OnInitDialog()
{
    // With no parent there is nothing to remove the records from, so complete removal replaces
    // whatever the caller had preset. This has to come before the buttons are checked from
    // `choice`.
    if (parent == 0)
        choice = 1;
    fromDestination->setChecked(choice == 0);
    complete->setChecked(choice != 0);
    if (parent != 0) {
        const std::int64_t language =
            zq::host::Context().actualLanguage ? zq::host::Context().actualLanguage() : 0;
        const QString text = m_database ? m_database->rID2Text(parent, language, 0).GetText() : QString();
        fromDestination->setText(QStringLiteral("Remove from destination '%1'").arg(text));
        fromDestination->setEnabled(true);
    } else {
        fromDestination->setEnabled(false);
    }
    // A count of 1 gives "the 1 selected record ?", a count of 3 "the 3 selected records ?".
    question->setText(QStringLiteral("How do you want to delete the %1 selected record%2 ?")
                          .arg(count)
                          .arg(count > 1 ? QStringLiteral("s") : QString()));
    names->clear();
    // With 12 records ten are named and the last line reads "and 2 more"; with exactly ten that
    // line is left out.
    const int listed = std::min(int(records.size()), NamesShown);
    for (int i = 0; i < listed && m_database; ++i)
        names->addItem(zq::host::recordops::RecordTitle(*m_database, records[std::size_t(i)]));
    if (int(records.size()) > listed)
        names->addItem(QStringLiteral("and %1 more").arg(int(records.size()) - listed));
    // Tested once the last item is in; a list that stayed empty is hidden.
    names->setVisible(names->count() > 0);
    // Every name in sight, without a scroll bar.
    names->setFixedHeight(names->sizeHintForRow(0) * names->count() + 2 * names->frameWidth());
}

void CConfirmDeleteDlg::OnOK()
{
    choice = fromDestination->isChecked() ? 0 : 1;
    accept();
}
