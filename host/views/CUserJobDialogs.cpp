// The user-job manager and editor dialogs.
#include "host/views/CUserJobDialogs.h"

#include "host/CZQProcessManager.h"
#include "host/HostContext.h"
#include "host/views/DialogButton.h"
#include "host/views/DialogRunner.h"

#include "dialogs/CTextEnter.h"
#include "ui/CExtCombo.h"

#include "core/AppMessageBox.h"
#include "core/CException.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Two dialogs manage the user jobs: a tree of categories and jobs, and an editor for one job.
// Every tree item carries an integer under Qt::UserRole, 0 for the root and otherwise a category
// or job ID, and the handlers tell from that number alone what the current item is. A handler
// changes the job store first and the tree after it, so an exception from the store leaves the
// tree as it was. The editor works on a copy of the job, which the manager stores only after the
// dialog was accepted.
int ValueOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// The current item when it is a category or a job; otherwise says why not
// (`rootText` for the root) and answers null.
QTreeWidgetItem* ChosenItem(QTreeWidget* tree, const QString& rootText)
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item) {
        AppMessageBox(QStringLiteral("Select an item first"));
        return nullptr;
    }
    if (ValueOf(item) == 0) {
        AppMessageBox(rootText);
        return nullptr;
    }
    return item;
}

// One asker serves all manager dialogs. It is empty until SetTextAsker fills it, and AskText then
// falls back to CTextEnter2.
CUserJobManagerDlg::TextAsker& Asker()
{
    static CUserJobManagerDlg::TextAsker asker;
    return asker;
}

// Errors of the job store (unknown IDs, "Too many user jobs") end the action
// with a message instead of leaving through the event loop.
template <class F>
void Guarded(F&& action)
{
    // Only CException and its descendants are caught here; other exceptions still pass through to
    // the caller.
    try {
        action();
    } catch (const CException& e) {
        AppMessageBox(e.GetMessage(), MB_ICONERROR);
    }
}

// In the dialog branch `out` is written only after OK, so a cancelled entry leaves the caller's
// string untouched.
bool AskText(const QString& start, const QString& caption, QString& out)
{
    if (Asker())
        return Asker()(start, caption, out);
    CTextEnter2 dlg;
    if (!dlg.Enter(start, caption, 0))
        return false;
    out = dlg.Get();
    return true;
}

} // namespace

// ---------------------------------------------------------------- editor

CUserJobEditDlg::CUserJobEditDlg(CZQUserJobManager& jobs, CZQProcessManager& processes, QWidget* parent)
    : QDialog(parent), m_jobs(jobs), m_processes(processes)
{
    setWindowTitle(QStringLiteral("User job editor"));
    setFont(zq::win::dialogFont(8));
    auto* grid = new QGridLayout(this);
    m_name = new QLineEdit(this);
    zq::win::setCtrlId(m_name, 1427);
    m_category = new CExtCombo(this);
    zq::win::setCtrlId(m_category, 1808);
    m_process = new CExtCombo(this);
    zq::win::setCtrlId(m_process, 1807);
    m_autostart = new QCheckBox(QStringLiteral("Autostart"), this);
    zq::win::setCtrlId(m_autostart, 1805);
    m_autostart->setEnabled(false);
    auto* help = zq::host::views::MakeButton(this, QStringLiteral("Process help"), 1256);
    help->setEnabled(false);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* next = zq::host::views::MakeButton(this, QStringLiteral("&Next >>"), 1255);
    auto* cancel = zq::host::views::MakeButton(this, QStringLiteral("&Cancel"), 2);
    // MakeButton turns auto-default off, so Cancel stays the default button and Enter in the name
    // field cancels instead of going on.
    cancel->setDefault(true);
    grid->addWidget(new QLabel(QStringLiteral("User job name"), this), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("User job category"), this), 1, 0);
    grid->addWidget(m_category, 1, 1, 1, 2);
    grid->addWidget(line, 2, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Process name"), this), 3, 0);
    grid->addWidget(m_process, 3, 1, 1, 2);
    grid->addWidget(m_autostart, 4, 1);
    grid->addWidget(help, 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 5, 0, 1, 3);
    m_name->setMinimumWidth(360);
    // OnNext is guarded because it calls the store and the process. Cancel needs no guard: `job`
    // is assigned only at the end of OnNext, so rejecting leaves it as it came.
    connect(next, &QPushButton::clicked, this, [this] { Guarded([this] { OnNext(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_process, &QComboBox::currentIndexChanged, this, &CUserJobEditDlg::OnProcessChange);
}

// Fills the controls from `job`, so the caller must set `job` first. Both lists are sorted as
// pairs of name and ID, which puts equal names in ID order.
void CUserJobEditDlg::OnInitDialog()
{
    // Refilling the process box changes its index several times. The blocker lasts to the end of
    // the method and keeps OnProcessChange from running on a half-filled list, which is why it is
    // called by hand below.
    const QSignalBlocker block(m_process);
    m_category->ResetContent();
    m_category->AddItem(QStringLiteral("<root>"), 0);
    m_category->SelectItem(0);
    std::vector<std::pair<QString, int>> categories;
    for (int id : m_jobs.GetCategoryIDs())
        categories.emplace_back(m_jobs.GetCategory(id).name, id);
    std::sort(categories.begin(), categories.end());
    for (const auto& [name, id] : categories)
        m_category->AddItem(name, id);
    m_name->setText(job.name);
    // Category 0 is the root, selected above already, so only other categories are looked up. A
    // missing one is reported, but the editor still opens.
    if (job.categoryID != 0 && !m_category->SelectItem(job.categoryID))
        AppMessageBox(QStringLiteral("Category does not exist"));
    m_process->ResetContent();
    std::vector<std::pair<QString, int>> processes;
    for (int id : m_processes.GetIDs())
        processes.emplace_back(m_processes.Get(id)->name, id);
    std::sort(processes.begin(), processes.end());
    for (const auto& [name, id] : processes)
        m_process->AddItem(name, id);
    // Qt selects the first entry added to an empty combo box. Clearing that makes a new job start
    // without a process, so the user has to choose one.
    m_process->setCurrentIndex(-1);
    if (job.processID != 0)
        m_process->SelectItem(job.processID);
    // A new job has ID 0 and gets no message. A stored job whose process 7, say, is gone selects
    // no entry with key 7, so the user is told and must pick another process before OnNext
    // accepts.
    if (job.id != 0 && m_process->GetSelKey() != job.processID)
        AppMessageBox(QStringLiteral("Process with ID %1 does not exist").arg(job.processID));
    OnProcessChange();
    // OnProcessChange has just cleared the box, so the stored autostart bit can only be restored
    // after it, and only if the process allows autostart.
    if (m_autostart->isEnabled() && (job.flags & 1))
        m_autostart->setChecked(true);
}

// Autostart depends on bit 1 of the selected process's flags. Each change of process clears the
// tick, even when the new process allows autostart too.
void CUserJobEditDlg::OnProcessChange()
{
    m_autostart->setChecked(false);
    const std::int64_t id = m_process->GetSelKey();
    // The order of the tests matters: Get is reached only with a positive ID that the process
    // manager knows.
    m_autostart->setEnabled(id > 0 && m_processes.Exists(static_cast<int>(id))
                            && (m_processes.Get(static_cast<int>(id))->flags & 1));
}

// Collects the input in `built` and replaces `job` only when every check has passed and the
// process has accepted its configuration. Each early return keeps the editor open with `job`
// unchanged.
void CUserJobEditDlg::OnNext()
{
    s_UserJob built;
    // An edited job keeps its ID, which lets the manager update the same record. A new one gets a
    // free ID here, but enters the store only when the manager calls Add.
    built.id = job.id != 0 ? job.id : m_jobs.GetFreeID();
    built.name = m_name->text();
    if (built.name.isEmpty()) {
        m_name->setFocus();
        AppMessageBox(QStringLiteral("Name cannot be empty"));
        return;
    }
    // A negative key, such as -1, becomes 0 and so puts the job under the root.
    built.categoryID = static_cast<int>(std::max<std::int64_t>(0, m_category->GetSelKey()));
    const std::int64_t process = m_process->GetSelKey();
    if (process <= 0 || !m_processes.Exists(static_cast<int>(process))) {
        m_process->setFocus();
        AppMessageBox(QStringLiteral("Process must be selected"));
        return;
    }
    built.processID = static_cast<int>(process);
    built.flags = m_autostart->isChecked() ? 1 : 0;
    CZQProcess* p = m_processes.Get(built.processID);
    int size = p->GetDataSize();
    // A size of exactly UserJobMaxData is still accepted.
    if (size > UserJobMaxData) {
        AppMessageBox(QStringLiteral("Process requested too big data buffer"));
        return;
    }
    // A negative size counts as no data. For example, a job with 16 stored bytes keeps them while
    // its process still asks for 16; if the process now asks for 20, it starts with 20 zero bytes.
    size = std::max(size, 0);
    // The stored bytes go on only to the same process with the same size.
    if (built.processID == job.processID && size == job.data.size())
        built.data = job.data;
    else
        built.data = QByteArray(size, '\0');
    int given = size;
    // The process edits the bytes in place. `built.data` may share its buffer with `job.data`, but
    // the non-const data() detaches it first, so a refused configuration does not alter the old
    // bytes. With size 0 the process gets a null pointer. Any answer other than 1 returns to the
    // editor.
    if (p->Configure(size != 0 ? reinterpret_cast<unsigned char*>(built.data.data()) : nullptr, &given) != 1)
        return;
    // RunEditor reads `job` after the dialog has closed, so it must be set before accept().
    job = built;
    accept();
}

// ---------------------------------------------------------------- manager

void CUserJobManagerDlg::SetTextAsker(TextAsker asker)
{
    // Replaces the asker for the whole program; an empty function brings the text-entry dialog
    // back.
    Asker() = std::move(asker);
}

CUserJobManagerDlg::CUserJobManagerDlg(CZQUserJobManager& jobs, CZQProcessManager& processes, QWidget* parent)
    : QDialog(parent), m_jobs(jobs), m_processes(processes)
{
    setWindowTitle(QStringLiteral("User jobs manager"));
    setFont(zq::win::dialogFont(8));
    auto* grid = new QGridLayout(this);
    m_tree = new QTreeWidget(this);
    zq::win::setCtrlId(m_tree, 1416);
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumSize(440, 260);
    auto* newJob = zq::host::views::MakeButton(this, QStringLiteral("&New user job"), 1806);
    auto* edit = zq::host::views::MakeButton(this, QStringLiteral("&Edit"), 1256);
    auto* remove = zq::host::views::MakeButton(this, QStringLiteral("&Delete"), 1257);
    auto* newCategory = zq::host::views::MakeButton(this, QStringLiteral("New ca&tegory"), 1807);
    auto* close = zq::host::views::MakeButton(this, QStringLiteral("&Close"), 2);
    close->setDefault(true);
    grid->addWidget(m_tree, 0, 0, 6, 1);
    grid->addWidget(newJob, 0, 1);
    grid->addWidget(edit, 1, 1);
    grid->addWidget(remove, 2, 1);
    grid->addWidget(newCategory, 3, 1);
    grid->setRowStretch(4, 1);
    grid->addWidget(close, 5, 1);
    connect(newJob, &QPushButton::clicked, this, [this] { Guarded([this] { OnNewJob(); }); });
    connect(edit, &QPushButton::clicked, this, [this] { Guarded([this] { OnEdit(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { Guarded([this] { OnDelete(); }); });
    connect(newCategory, &QPushButton::clicked, this, [this] { Guarded([this] { OnNewCategory(); }); });
    // Closing by reject loses nothing, since every action has already gone to the store and
    // ShowUserJobManager ignores the dialog's result.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool CUserJobManagerDlg::ItemLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b)
{
    const bool jobA = IsUserJobID(ValueOf(a));
    const bool jobB = IsUserJobID(ValueOf(b));
    // When the kinds differ, the category comes first: category "Zeta" stands before job "Alpha".
    // Within one kind "Z" comes before "a", as the comparison goes by character code.
    if (jobA != jobB)
        return !jobA;
    return a->text(0) < b->text(0);
}

// Sorts one level only. The items are moved, not copied, so pointers to them stay valid, and items
// that compare equal keep their order.
void CUserJobManagerDlg::SortChildren(QTreeWidgetItem* item)
{
    QList<QTreeWidgetItem*> children = item->takeChildren();
    std::stable_sort(children.begin(), children.end(), ItemLess);
    item->addChildren(children);
}

// Appends without sorting, so callers sort the parent afterwards. A null parent makes a top-level
// item, which is how Fill creates the root; the tree owns the item from then on.
QTreeWidgetItem* CUserJobManagerDlg::Insert(QTreeWidgetItem* parent, const QString& text, int value)
{
    auto* item = new QTreeWidgetItem(QStringList {text});
    item->setData(0, Qt::UserRole, value);
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    return item;
}

void CUserJobManagerDlg::InsertJobItem(const s_UserJob& job)
{
    // Category 0 finds the root itself. The fallback needs the root too, so Fill must have run
    // before.
    QTreeWidgetItem* parent = FindItem(job.categoryID);
    if (!parent)
        parent = FindItem(0);
    QTreeWidgetItem* added = Insert(parent, job.name, job.id);
    // Sorting takes the children out and back: the current item is set after it.
    SortChildren(parent);
    m_tree->setCurrentItem(added);
}

// Returns the first match in the whole tree, collapsed branches included. This relies on category
// and job IDs not overlapping, as does IsUserJobID, which tells them apart by value.
QTreeWidgetItem* CUserJobManagerDlg::FindItem(int value) const
{
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        if (ValueOf(*it) == value)
            return *it;
    return nullptr;
}

void CUserJobManagerDlg::Fill()
{
    m_tree->setUpdatesEnabled(false);
    // This deletes all items, so item pointers obtained before Fill must not be used after it.
    m_tree->clear();
    QTreeWidgetItem* root = Insert(nullptr, QStringLiteral("<root>"), 0);
    for (int category : m_jobs.GetCategoryIDs()) {
        QTreeWidgetItem* c = Insert(root, m_jobs.GetCategory(category).name, category);
        for (int job : m_jobs.GetByCategory(category, 0))
            Insert(c, m_jobs.Get(job).name, job);
        SortChildren(c);
    }
    for (int job : m_jobs.GetByCategory(0, 0))
        Insert(root, m_jobs.Get(job).name, job);
    SortChildren(root);
    root->setExpanded(true);
    m_tree->setUpdatesEnabled(true);
}

// `job` is both input and output, and is overwritten only when the editor was accepted.
bool CUserJobManagerDlg::RunEditor(s_UserJob& job)
{
    CUserJobEditDlg dlg(m_jobs, m_processes, this);
    dlg.job = job;
    dlg.OnInitDialog();
    if (zq::host::views::RunDialog(dlg) != QDialog::Accepted)
        return false;
    job = dlg.job;
    return true;
}

void CUserJobManagerDlg::OnNewJob()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // With a job selected, the new job goes beside it, into the same parent.
    if (item && IsUserJobID(ValueOf(item)))
        item = item->parent();
    int category = item ? ValueOf(item) : -1;
    if (IsUserJobID(category)) {
        AppMessageBox(QStringLiteral("Select an category first"));
        return;
    }
    s_UserJob job;
    // Without a current item the value is -1. The message does not end the action: the job is
    // created under the root.
    if (category < 0) {
        AppMessageBox(QStringLiteral("Category does not exist"));
        category = 0;
    }
    job.categoryID = category;
    if (!RunEditor(job))
        return;
    m_jobs.Add(job);
    InsertJobItem(job);
}

void CUserJobManagerDlg::OnEdit()
{
    QTreeWidgetItem* item = ChosenItem(m_tree, QStringLiteral("Root cannot be changed"));
    if (!item)
        return;
    // Read before the item is deleted further down.
    const int value = ValueOf(item);
    if (!IsUserJobID(value)) {
        // Jobs refer to their category by ID, so changing the name leaves them attached.
        s_UserJobCategory category = m_jobs.GetCategory(value);
        QString name;
        if (!AskText(category.name, QStringLiteral("Enter new name for the category"), name))
            return;
        category.name = name;
        m_jobs.CategoryUpdate(category);
        item->setText(0, name);
        return;
    }
    s_UserJob job = m_jobs.Get(value);
    if (!RunEditor(job))
        return;
    m_jobs.Update(job);
    // The editor may have changed the name or the category, so the item is removed and inserted
    // again at its proper place. Deleting a tree item also takes it out of its parent.
    delete item;
    InsertJobItem(job);
}

void CUserJobManagerDlg::OnDelete()
{
    QTreeWidgetItem* item = ChosenItem(m_tree, QStringLiteral("Root cannot be deleted"));
    if (!item)
        return;
    const int value = ValueOf(item);
    if (!IsUserJobID(value)) {
        if (AppMessageBox(QStringLiteral("Are you sure you want to delete category: '%1'").arg(item->text(0)), MB_OKCANCEL) != IDOK)
            return;
        // The store is asked, not the tree. Refusing here keeps jobs from being left with a
        // category that no longer exists.
        if (!m_jobs.GetByCategory(value, 0).IsEmpty()) {
            AppMessageBox(QStringLiteral("Category is not empty"));
            return;
        }
        m_jobs.CategoryDelete(value);
        delete item;
        return;
    }
    if (AppMessageBox(QStringLiteral("Are you sure you want to delete user job: '%1'").arg(item->text(0)), MB_OKCANCEL) != IDOK)
        return;
    m_jobs.Delete(value);
    delete item;
}

// A new category goes directly under the root, whatever item is current, so categories do not
// nest. The free ID is fetched only after the name was entered.
void CUserJobManagerDlg::OnNewCategory()
{
    QString name;
    if (!AskText(QString(), QStringLiteral("Enter name of new category"), name))
        return;
    s_UserJobCategory category;
    category.id = m_jobs.GetFreeCategoryID();
    category.name = name;
    m_jobs.CategoryAdd(category);
    QTreeWidgetItem* root = FindItem(0);
    QTreeWidgetItem* added = Insert(root, name, category.id);
    SortChildren(root);
    m_tree->setCurrentItem(added);
}

void ShowUserJobManager(s_DynFunctionParam* param)
{
    // A query is answered with 1 and opens no dialog. A null `param` runs the manager.
    if (param && param->mode == DYNMODE_QUERY) {
        param->result = 1;
        return;
    }
    auto& reg = zq::host::Reg();
    CUserJobManagerDlg dlg(reg.userJobs, reg.processes);
    dlg.Fill();
    // The button handlers report their own store errors through Guarded; this catches a CException
    // that leaves the dialog run itself.
    try {
        zq::host::views::RunDialog(dlg);
    } catch (const CException& e) {
        AppMessageBox(e.GetMessage(), MB_ICONERROR);
    }
}
