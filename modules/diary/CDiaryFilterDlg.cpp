// The diary filter dialog.
#include "modules/diary/CDiaryFilterDlg.h"

#include "modules/diary/DiaryModule.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zq::diary {
namespace {

// The account links a diary filter may name.
constexpr std::int64_t DiaryFilterRelation = 11002;

// One check box of the dialog. The constructor builds the controls from these rows, and accept
// collects their states by bit.
struct s_FilterBox {
    int id;
    const char* text;
    // A position in the filter's flags, not a mask: 11 means 1 << 11 = 2048.
    int bit;
    // Rows with the same caption share one group box.
    const char* group;
    bool enabled;
};

// The order of the rows is the order of the groups and boxes on screen. Each bit may occur once
// only, since m_bits is keyed by it and a second box would replace the first.
const s_FilterBox FilterBoxes[] = {
    {10003, "Opened", 0, "Note reminders", true},
    {10004, "Completed / failed", 1, "Note reminders", true},
    {10005, "Opened", 2, "Tasks", true},
    {10006, "Completed / failed", 3, "Tasks", true},
    {10017, "Show only start and end date", 4, "Tasks", true},
    {10018, "Show recurrent tasks on all days", 11, "Tasks", true},
    {10007, "Opened", 5, "Projects", false},
    {10010, "Completed / failed", 6, "Projects", false},
    {10019, "Show only start and end date", 7, "Projects", false},
    {10013, "Opened", 8, "Opportunities", true},
    {10014, "Completed", 9, "Opportunities", true},
};

} // namespace

// Works on a copy of the filter. Select changes that copy at once, while the name and flags are
// written in accept, so a caller should use Filter() only after the dialog was accepted.
CDiaryFilterDlg::CDiaryFilterDlg(const s_DiaryFilter& filter, QWidget* parent)
    : QDialog(parent)
    , m_filter(filter)
{
    setWindowTitle(QStringLiteral("Diary filter"));
    setObjectName(QStringLiteral("DiaryFilterDialog"));
    m_name = new QLineEdit(filter.name, this);
    zq::win::setCtrlId(m_name, IdName);
    auto* whose = new QGroupBox(QStringLiteral("Scheduled for"), this);
    // Both radio buttons have the same parent, which makes Qt keep them exclusive.
    m_me = new QRadioButton(QStringLiteral("Logged user"), whose);
    m_other = new QRadioButton(QStringLiteral("Other"), whose);
    m_select = new QPushButton(QStringLiteral("&Select"), whose);
    m_account = new QLabel(whose);
    zq::win::setCtrlId(m_me, IdMe);
    zq::win::setCtrlId(m_other, IdOther);
    zq::win::setCtrlId(m_select, IdSelect);
    zq::win::setCtrlId(m_account, IdAccount);
    auto* whoseLayout = new QGridLayout(whose);
    whoseLayout->addWidget(m_me, 0, 0);
    whoseLayout->addWidget(m_other, 1, 0);
    whoseLayout->addWidget(m_select, 1, 1);
    whoseLayout->addWidget(m_account, 2, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Filter name"), this));
    nameRow->addWidget(m_name, 1);
    layout->addLayout(nameRow);
    layout->addWidget(whose);
    std::map<QString, QGroupBox*> groups;
    for (const s_FilterBox& b : FilterBoxes) {
        // A reference into the map: a new caption yields a null entry, and the assignment below
        // stores the new group there for later rows.
        QGroupBox*& group = groups[QString::fromLatin1(b.group)];
        if (!group) {
            group = new QGroupBox(QString::fromLatin1(b.group), this);
            new QVBoxLayout(group);
            layout->addWidget(group);
        }
        auto* box = new QCheckBox(QString::fromLatin1(b.text), group);
        zq::win::setCtrlId(box, b.id);
        // Flags of 5 (binary 101) tick the boxes of bits 0 and 2.
        box->setChecked((filter.flags >> b.bit) & 1);
        // A disabled box still shows its bit and keeps it, because accept reads the state of
        // disabled boxes too.
        box->setEnabled(b.enabled);
        group->layout()->addWidget(box);
        m_bits[b.bit] = box;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    (filter.flags & DIARY_ME ? m_me : m_other)->setChecked(true);
    // The clicked signal comes from the user's clicks and not from setChecked, so the constructor
    // calls UpdateOther once itself.
    connect(m_me, &QRadioButton::clicked, this, [this] { UpdateOther(); });
    connect(m_other, &QRadioButton::clicked, this, [this] { UpdateOther(); });
    connect(m_select, &QPushButton::clicked, this, [this] { Select(); });
    ShowAccount();
    UpdateOther();
}

void CDiaryFilterDlg::UpdateOther()
{
    // The account is only greyed out for the logged user, not erased, so switching back to the
    // other choice finds it again.
    const bool other = m_other->isChecked();
    m_select->setEnabled(other);
    m_account->setEnabled(other);
}

void CDiaryFilterDlg::ShowAccount()
{
    CDynDatabase* facade = State().facade;
    s_DynServices* s = State().services;
    // Without an account, or without the services to look up its text, the label is left empty.
    if (!facade || !s || m_filter.rID == 0) {
        m_account->clear();
        return;
    }
    m_account->setText(facade->rID2Text(m_filter.rID, s->GetActualLanguage(), 0).GetText());
}

void CDiaryFilterDlg::Select()
{
    s_DynServices* s = State().services;
    CDynDatabase* facade = State().facade;
    if (!s || !s->SelectRelRecord || !facade)
        return;
    std::int64_t rID = 0;
    // A cancelled or empty choice leaves the previous account in place.
    if (!s->SelectRelRecord(&rID, DiaryFilterRelation, 0, 0, 0, nullptr, 0) || rID == 0)
        return;
    // Both identifiers change together, so they name the same account.
    m_filter.rID = rID;
    m_filter.ID = facade->rID2ID(rID, true);
    ShowAccount();
}

void CDiaryFilterDlg::accept()
{
    m_filter.name = m_name->text();
    // The flags are built from zero, so only DIARY_ME and bits with a check box get through; a new
    // bit needs its own row in FilterBoxes.
    int flags = m_me->isChecked() ? DIARY_ME : 0;
    for (const auto& [bit, box] : m_bits)
        if (box->isChecked())
            flags |= 1 << bit;
    m_filter.flags = flags;
    // Called last, so the filter is complete when the dialog closes.
    QDialog::accept();
}

} // namespace zq::diary
