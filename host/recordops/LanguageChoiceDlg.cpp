// The language choice of the default language of records.
#include "host/recordops/LanguageChoiceDlg.h"

#include "host/views/ViewsSupport.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::host::recordops {

// Lets the user pick one language from a sorted list. The constructor stores each language's ID in
// its list item, changes of the selection run UpdateOk so that OK is enabled just while one item
// is selected, and Chosen reads the ID back from that item.
LanguageChoiceDlg::LanguageChoiceDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Change record original language"));
    auto* layout = new QVBoxLayout(this);
    list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const std::int64_t id : views::Languages(false)) {
        auto* item = new QListWidgetItem(views::LanguageName(id), list);
        // Kept in the item itself, so sorting by name moves the ID along with it.
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(id));
    }
    list->sortItems();
    auto* buttons = new QDialogButtonBox(this);
    ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QListWidget::itemSelectionChanged, this, &LanguageChoiceDlg::UpdateOk);
    layout->addWidget(list);
    layout->addWidget(buttons);
    // Sets the starting state, as no selection signal has arrived yet.
    UpdateOk();
}

// Returns 0 without a selection. It does not know how the dialog ended, so the caller must check
// for acceptance first.
std::int64_t LanguageChoiceDlg::Chosen() const
{
    const auto selected = list->selectedItems();
    return selected.size() == 1 ? selected.front()->data(Qt::UserRole).toLongLong() : 0;
}

void LanguageChoiceDlg::UpdateOk() { ok->setEnabled(list->selectedItems().size() == 1); }

} // namespace zq::host::recordops
