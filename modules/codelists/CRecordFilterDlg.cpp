// The filter dialog.
#include "modules/codelists/CRecordFilterDlg.h"

#include "modules/codelists/CodelistsModule.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/TypeFilter.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zq::codelists {

namespace {

// Lets the user edit a copy of one record filter in a modal form. SetFilter takes the copy and
// fills both trees and the owner choice from it; the caller then runs the dialog and reads the
// result from Filter(). A picked owner goes into the copy at once through SelectOwner, while the
// name, the mode and the checked kinds are collected only when accept has passed its checks. The
// object rows and the owner's text come from the module's facade, which is tested for null before
// each use.
CArrayEx<std::int64_t, std::int64_t> CheckedKeys(const CTreeEdit& tree)
{
    CArrayEx<std::int64_t, std::int64_t> keys;
    // FillTree adds its items at the top level only, so no deeper level is searched. After its
    // sort the keys come out in name order, not in ID order.
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree.topLevelItem(i);
        if (TreeGetCheck(&tree, item) == 1)
            keys.push_back(tree.GetItemKey(item));
    }
    return keys;
}

} // namespace

CRecordFilterDlg::CRecordFilterDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Filter"));
    setObjectName(QStringLiteral("dialog7059"));
    m_name = zq::win::withCtrlId(new QLineEdit(this), IdName);
    m_types = zq::win::withCtrlId(new CTreeEdit(this), IdTypes);
    m_parentTypes = zq::win::withCtrlId(new CTreeEdit(this), IdParentTypes);
    // The three radio buttons share the dialog as their parent, which makes them exclusive in Qt:
    // checking one unchecks the others.
    m_loggedUser = zq::win::withCtrlId(new QRadioButton(QStringLiteral("Logged user"), this), IdLoggedUser);
    m_other = zq::win::withCtrlId(new QRadioButton(QStringLiteral("Other"), this), IdOther);
    m_all = zq::win::withCtrlId(new QRadioButton(QStringLiteral("All"), this), IdAll);
    m_select = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Select"), this), IdSelect);
    m_ownerText = zq::win::withCtrlId(new QLabel(this), IdOwnerText);
    m_ownerText->setMinimumWidth(160);
    for (CTreeEdit* tree : {m_types, m_parentTypes}) {
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(false);
        tree->setMinimumSize(200, 220);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Filter name"), this), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Find records of type"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("without parent of type"), this), 1, 1);
    grid->addWidget(m_types, 2, 0);
    grid->addWidget(m_parentTypes, 2, 1);
    auto* owner = new QVBoxLayout;
    owner->addWidget(new QLabel(QStringLiteral("where owner\nis"), this));
    owner->addWidget(m_loggedUser);
    owner->addWidget(m_other);
    owner->addWidget(m_all);
    owner->addWidget(m_select);
    owner->addWidget(m_ownerText);
    owner->addStretch(1);
    grid->addLayout(owner, 2, 2);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = zq::win::withCtrlId(buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole), 1);
    zq::win::withCtrlId(buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CRecordFilterDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRecordFilterDlg::reject);
    // setChecked does not emit clicked, so SetFilter has to call OwnerModeClicked itself.
    for (QRadioButton* radio : {m_loggedUser, m_other, m_all})
        connect(radio, &QRadioButton::clicked, this, [this] { OwnerModeClicked(); });
    connect(m_select, &QPushButton::clicked, this, [this] { SelectOwner(); });
}

void CRecordFilterDlg::SetFilter(const s_RecordFilter& filter)
{
    m_filter = filter;
    m_name->setText(filter.name);
    // Exactly one of the three conditions holds: the user bit wins when both bits are set, and
    // neither bit means everybody. A mode with both bits opens as "Logged user" and is collected
    // again with the user bit alone.
    m_loggedUser->setChecked((filter.mode & FILTER_OWNER_USER) != 0);
    m_other->setChecked((filter.mode & FILTER_OWNER_OTHER) != 0 && (filter.mode & FILTER_OWNER_USER) == 0);
    m_all->setChecked((filter.mode & (FILTER_OWNER_USER | FILTER_OWNER_OTHER)) == 0);
    FillTree(*m_types, filter.types);
    FillTree(*m_parentTypes, filter.parentTypes);
    OwnerModeClicked();
}

void CRecordFilterDlg::FillTree(CTreeEdit& tree, const CArrayEx<std::int64_t, std::int64_t>& checked)
{
    tree.DeleteAllItems();
    CDynDatabase* facade = State().facade;
    s_DynServices* services = State().services;
    if (!facade)
        return;
    // The image list arrives as an untyped handle; without it the rows are shown with no icon.
    const auto* icons = services && services->GetOptionHandle
                            ? reinterpret_cast<const zq::win::ImageList*>(services->GetOptionHandle(u"igrid"))
                            : nullptr;
    facade->m_tabObject.WalkRows(facade->m_database, [&](std::int64_t id, const s_Object& object) {
        auto* item = new QTreeWidgetItem(&tree, QStringList(object.NAME));
        tree.SetItemKey(item, id);
        if (icons)
            item->setIcon(0, icons->icon(object.ICON));
        const bool on = std::find(checked.begin(), checked.end(), id) != checked.end();
        // Set for the unchecked rows too, because Qt draws a check box only on an item that has a
        // check state.
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        return true;
    });
    tree.sortItems(0, Qt::AscendingOrder);
}

// Also called by SetFilter and SelectOwner to bring the owner line up to date. The owner stays in
// m_filter when another mode is chosen and is only greyed, so going back to "Other" finds it
// again.
void CRecordFilterDlg::OwnerModeClicked()
{
    const bool other = m_other->isChecked();
    m_select->setEnabled(other);
    m_ownerText->setEnabled(other);
    CDynDatabase* facade = State().facade;
    s_DynServices* services = State().services;
    QString text;
    if (facade && !m_filter.owner.isEmpty())
        text = facade->RID2Text(m_filter.owner, services && services->GetActualLanguage ? services->GetActualLanguage() : 0, 0)
                   .GetText();
    m_ownerText->setText(text);
}

void CRecordFilterDlg::SelectOwner()
{
    s_DynServices* services = State().services;
    CDynDatabase* facade = State().facade;
    if (!services || !services->SelectRecord || !facade)
        return;
    CArrayEx<s_TypeFilter> types;
    // Owners are picked from the user records (AUSER, object type 1).
    types.push_back(s_TypeFilter {daoAUSER, 1, 0});
    // rID goes in as the present owner and comes back as the picked one. A negative ID is passed
    // on as 0.
    std::int64_t rID = facade->RID2rID(m_filter.owner, true);
    if (rID < 0)
        rID = 0;
    // A cancelled pick, or an ID of 0 or less, leaves the former owner in place.
    if (!services->SelectRecord(&rID, &types, 0, nullptr, 0) || rID <= 0)
        return;
    m_filter.owner = facade->rID2RID(rID, true);
    OwnerModeClicked();
}

// Each check comes before the name, mode and kinds are stored, so a refused OK leaves those fields
// as they were and the dialog open.
void CRecordFilterDlg::accept()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        AppMessageBox(QStringLiteral("Filter name cannot be empty"));
        return;
    }
    if (name.contains(u'=')) {
        AppMessageBox(QStringLiteral("Filter name must be without character '='"));
        return;
    }
    int mode = 0;
    if (m_all->isChecked())
        mode |= FILTER_OWNER_ALL;
    if (m_loggedUser->isChecked())
        mode |= FILTER_OWNER_USER;
    if (m_other->isChecked())
        mode |= FILTER_OWNER_OTHER;
    CDynDatabase* facade = State().facade;
    // Only "Other" needs an owner, and a text in m_filter.owner is not enough: it must still
    // resolve to a positive record ID.
    if ((mode & FILTER_OWNER_OTHER) && (!facade || m_filter.owner.isEmpty() || facade->RID2rID(m_filter.owner, true) <= 0)) {
        AppMessageBox(QStringLiteral("No valid owner selected"));
        return;
    }
    m_filter.name = name;
    m_filter.mode = mode;
    m_filter.types = CheckedKeys(*m_types);
    m_filter.parentTypes = CheckedKeys(*m_parentTypes);
    QDialog::accept();
}

} // namespace zq::codelists
