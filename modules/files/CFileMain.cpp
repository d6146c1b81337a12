// The record form of stored documents and folders.
#include "modules/files/CFileMain.h"

#include "modules/files/DocumentExport.h"
#include "modules/files/DocumentOpen.h"
#include "modules/files/DocumentType.h"
#include "modules/files/FilesModule.h"
#include "modules/files/FilesTables.h"

#include "core/AppMessageBox.h"
#include "core/CZQException.h"
#include "core/FileHelpers.h"
#include "core/FileUtil.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/FileDialogStart.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/MayChangeRecordNow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>

using namespace zq::files;
using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace {

// Gives the widget its control id and hands it back, so that creating, numbering and storing a
// control is one expression. The id of a button is also the command that onCommand handles.
template <class W>
W* FileMainControl(W* widget, int id)
{
    zq::win::setCtrlId(widget, id);
    return widget;
}

// A stored name is a plain file name: the copies opened and exported are
// made under it.
QString FileMainNameProblem(const QString& name)
{
    // Trimming serves the test only: a name of nothing but spaces counts as empty, while the
    // spaces of an accepted name stay in it.
    if (name.trimmed().isEmpty())
        return QStringLiteral("The name must not be empty");
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QStringLiteral("The name must not contain '/', '\\' or control characters");
    // An empty string means that the name is fine; the callers show everything else to the user
    // and stop.
    return {};
}

} // namespace

CFileMain::CFileMain(QWidget* parent)
    : CRecordFormView(parent)
{
    setObjectName(QStringLiteral("fileForm"));
    BuildControls();
}

// Builds the controls without any data; Reload fills them. The buttons do no work themselves but
// call onCommand, so a click and a command sent from elsewhere take the same path.
void CFileMain::BuildControls()
{
    auto* grid = new QGridLayout(this);
    m_directoryButton = FileMainControl(new QPushButton(QStringLiteral("&Directory..."), this), IdDirectoryButton);
    m_directories = FileMainControl(new CRelListCtrl(this), IdDirectories);
    m_otherButton = FileMainControl(new QPushButton(QStringLiteral("&Other..."), this), IdOtherButton);
    m_others = FileMainControl(new CRelListCtrl(this), IdOthers);
    // One line high until LayoutLists knows how much room the items need.
    for (CRelListCtrl* list : {m_directories, m_others})
        list->setFixedHeight(24);
    grid->addWidget(m_directoryButton, 0, 0, Qt::AlignTop);
    grid->addWidget(m_directories, 0, 1, 1, 4);
    grid->addWidget(m_otherButton, 1, 0, Qt::AlignTop);
    grid->addWidget(m_others, 1, 1, 1, 4);

    m_name = FileMainControl(new QLineEdit(this), IdName);
    m_type = FileMainControl(new QLineEdit(this), IdType);
    m_type->setMaximumWidth(60);
    m_typeName = FileMainControl(new QLabel(this), IdTypeName);
    m_icon = FileMainControl(new QLabel(this), IdIcon);
    m_icon->setFixedSize(32, 32);
    m_size = FileMainControl(new QLabel(this), IdSize);
    grid->addWidget(new QLabel(QStringLiteral("Name"), this), 2, 0);
    grid->addWidget(m_name, 2, 1, 1, 2);
    grid->addWidget(m_icon, 2, 3, 2, 1);
    grid->addWidget(m_size, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("Type"), this), 3, 0);
    grid->addWidget(m_type, 3, 1);
    grid->addWidget(m_typeName, 3, 2);

    m_view = FileMainControl(new QPushButton(QStringLiteral("&View (read only)"), this), IdView);
    m_edit = FileMainControl(new QPushButton(QStringLiteral("&Edit"), this), IdEdit);
    m_update = FileMainControl(new QPushButton(QStringLiteral("&Update"), this), IdUpdate);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_view, m_edit, m_update})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 1, 1, 4);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);

    connect(m_directoryButton, &QPushButton::clicked, this, [this] { onCommand(IdDirectoryButton); });
    connect(m_otherButton, &QPushButton::clicked, this, [this] { onCommand(IdOtherButton); });
    // The control id of each button is its command id, so one handler serves all three.
    for (QPushButton* b : {m_view, m_edit, m_update})
        connect(b, &QPushButton::clicked, this, [this, b] { onCommand(static_cast<UINT>(zq::win::ctrlId(b))); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    // The type name and icon follow the typing, before anything is saved. ShowType also runs while
    // Reload fills the edit; only MarkChanged stays quiet then.
    connect(m_type, &QLineEdit::textChanged, this, [this] {
        ShowType();
        MarkChanged();
    });
}

void CFileMain::OnInitialUpdate()
{
    CRecordFormView::OnInitialUpdate();
    m_name->setFocus();
}

void CFileMain::MarkChanged()
{
    // setText emits textChanged just as typing does. Without this test, filling the form in Reload
    // would mark the record as changed.
    if (!m_loading)
        SetModified(1, true, false);
}

bool CFileMain::IsFile() const
{
    return Registration().OTYPE == FileObjectType;
}

// Joins again what Reload split at the last dot: "report.final" and "pdf" give "report.final.pdf".
// A folder name with a dot is split as well, and is whole again here although its type edit is
// disabled.
QString CFileMain::ComposedName() const
{
    const QString type = m_type->text();
    return type.isEmpty() ? m_name->text() : m_name->text() + QLatin1Char('.') + type;
}

void CFileMain::Reload()
{
    m_loading = true;
    // The guard lowers the flag on every way out, the early return below included. A flag left up
    // would keep later typing from marking the form as changed.
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    CRecordFormView::Reload();
    FilesState& s = State();
    if (!s.facade || !s.files)
        return;
    const s_Registration& reg = Registration();
    // The old row is dropped first, so that a record without a stored row does not show the name
    // and size of the one before.
    m_file = s_File3 {};
    const std::int64_t id = reg.ID != 0 ? s.facade->RElem2ID(reg, true) : 0;
    if (id > 0)
        s.files->DirectAccess(s.facade->m_database, id, m_file);

    // Split at the last dot: "report.final.pdf" becomes "report.final" and "pdf". "README" has no
    // dot, so lastIndexOf gives -1, the whole name goes to the left and the type is empty.
    const qsizetype dot = m_file.NAME.lastIndexOf(QLatin1Char('.'));
    m_name->setText(dot < 0 ? m_file.NAME : m_file.NAME.left(dot));
    m_type->setText(dot < 0 ? QString() : m_file.NAME.mid(dot + 1));
    m_size->setText(QStringLiteral("%1 bytes").arg(m_file.SIZE));
    const bool file = IsFile();
    // The casts give the list one element type, which the loop needs. For a folder, which has
    // neither content nor type, these controls are disabled.
    for (QWidget* w : {static_cast<QWidget*>(m_view), static_cast<QWidget*>(m_edit),
                       static_cast<QWidget*>(m_update), static_cast<QWidget*>(m_type)})
        w->setEnabled(file);
    // Called outright, because textChanged is not emitted when the new type equals the old one,
    // and the icon depends on the object type too.
    ShowType();
    // In folder links the record stands on the LINK_REG_ID side, in attachment links on the REG_ID
    // side; the last argument of the two loads differs accordingly.
    m_directories->Load(reg, {FolderContentRelation}, 1);
    m_others->Load(reg, {AttachedFileRelation}, 0);
    LayoutLists();
    SetModified(0, true, true);
}

void CFileMain::ShowType()
{
    // Taken from the edit and not from m_file, so that a type just typed is shown. The object type
    // alone tells a folder from a document.
    const s_DocumentType type = DocumentTypeOf(m_type->text(), Registration().OTYPE == FolderObjectType);
    m_typeName->setText(type.name);
    m_icon->setPixmap(type.icon.pixmap(32, 32));
}

void CFileMain::Save()
{
    FilesState& s = State();
    if (!s.facade || !s.files)
        return;
    const QString name = ComposedName();
    if (const QString problem = FileMainNameProblem(name); !problem.isEmpty()) {
        AppMessageBox(problem, MB_ICONERROR);
        m_name->setFocus();
        return;
    }
    // A copy is changed, so m_file still holds the row as last read if the write fails.
    s_File3 row = m_file;
    row.NAME = name;
    // No file: the row is rewritten, its content stays.
    WriteRow(row, 0, QString(), QString(), true, QStringLiteral("CFileMain::Save"));
}

// The callers must have tested the facade and the files table, since both are used here untested.
// `row` is taken by value because Add may change it; m_file receives the result only after the
// commit.
bool CFileMain::WriteRow(s_File3 row, int objectType, const QString& path, const QString& workDir, bool withForm,
                         const QString& source)
{
    FilesState& s = State();
    CExtWaitCursor wait;
    CExtDatabase& db = s.facade->m_database;
    const std::int64_t language = s.services ? s.services->GetActualLanguage() : 0;
    try {
        // Declared inside the try, so an uncommitted transaction is ended before the handler runs
        // and does not stay open while the message box waits.
        zq::db::TransactionScope transaction(db);
        if (withForm) {
            for (CRelListCtrl* list : {m_directories, m_others})
                if (!list->Save())
                    throw CZQException(QStringLiteral("The linked records could not be written"));
        }
        s.files->Add(db, row, language, objectType, path, workDir, &ModuleLog());
        if (withForm && IsRegistrationModified()) {
            // Add takes a pointer it may write through, while Registration() is read-only here,
            // hence the copy.
            s_Registration reg = Registration();
            s.facade->m_tabRegistration.Add(db, &reg);
        }
        transaction.Commit();
    } catch (const CException& e) {
        // In this transaction every refusal and failure reaches the user;
        // the window stays open with the form as it was.
        const QString text = e.GetMessage();
        ModuleLog().LogSource(source, LogLevel::Error, u"%s", text);
        AppMessageBox(text, MB_ICONERROR);
        return false;
    }
    m_file = row;
    // The caches are renewed before the notice goes out, so that whoever reads the record in
    // answer to it finds the new state; the form itself is read again last.
    s.facade->m_updater.RefreshBlocking(db);
    if (s.services)
        s.services->NotifyRecordChanged(GetRegID(), nullptr);
    Reload();
    return true;
}

void CFileMain::OpenDocument(bool readOnly)
{
    FilesState& s = State();
    if (!s.facade || !s.files || !IsFile())
        return;
    zq::files::Open(s.facade->m_database, *s.files, m_file.ID, ModuleContext().tempDir, readOnly);
}

// The name in the edits goes with the new content, so a name typed but not yet saved is written
// here too. The order is: check the name, pick the file, settle the name, ask for the right,
// write.
void CFileMain::UpdateContent()
{
    FilesState& s = State();
    if (!s.facade || !s.files || !IsFile())
        return;
    QString name = ComposedName();
    if (const QString problem = FileMainNameProblem(name); !problem.isEmpty()) {
        AppMessageBox(problem, MB_ICONERROR);
        return;
    }
    const FilesContext context = ModuleContext();
    // The copy that "&Edit" extracted is where an edited document is.
    QString defaultPath = ExtractedPath(context.tempDir, m_file.ID, name);
    if (!QFileInfo::exists(defaultPath))
        defaultPath = zq::win::FileDialogStartFile(name);
    QFileDialog dialog(this, QString(), defaultPath, QStringLiteral("All Files (*)"));
    dialog.setObjectName(QStringLiteral("UpdatePicker"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile(defaultPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    zq::win::RememberFileDialogChoice(path);
    const QString chosen = FileNameFromPath(path);
    // The answer decides the name only. With "plan.doc" in the form and "plan2.doc" picked, Yes
    // renames the record, and No keeps "plan.doc" with the content of "plan2.doc".
    if (chosen != name
        && AppMessageBox(QStringLiteral("Change name to '%1' ?").arg(chosen), MB_YESNO | MB_ICONQUESTION) == IDYES)
        name = chosen;

    // Replacing the content changes the record: the rights rule decides.
    if (!MayChangeRecordNow(*s.facade, GetRegID()))
        return;
    s_File3 row = m_file;
    row.NAME = name;
    // With `withForm` false the link lists and the registration are not written; only the row and
    // its content are.
    WriteRow(row, Registration().OTYPE, path, context.WorkDir(), false, QStringLiteral("CFileMain::Update"));
}

void CFileMain::ExportDocument()
{
    FilesState& s = State();
    if (!s.facade || !s.files || !IsFile())
        return;
    ExportToDirectory(s.facade->m_database, *s.files, m_file.ID, GetRegID(), ModuleContext().WorkDir(), this);
}

bool CFileMain::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case IdDirectoryButton:
    case IdOtherButton:
        state.enabled = true;
        return true;
    case IdView:
    case IdEdit:
    case IdUpdate:
    case CmdExport:
        // A folder has no content to open, replace or export. The methods behind these commands
        // test IsFile again, because onCommand does not ask for the state first.
        state.enabled = IsFile();
        return true;
    default:
        return CRecordFormView::onCommandState(id, state);
    }
}

bool CFileMain::onCommand(UINT id)
{
    switch (id) {
    case IdDirectoryButton:
    case IdOtherButton: {
        ZqIDList none;
        (id == IdDirectoryButton ? m_directories : m_others)->AddLinks(none);
        return true;
    }
    case IdView:
        OpenDocument(true);
        return true;
    case IdEdit:
        OpenDocument(false);
        return true;
    case IdUpdate:
        UpdateContent();
        return true;
    case CmdExport:
        ExportDocument();
        return true;
    default:
        return CRecordFormView::onCommand(id);
    }
}

// Gives each list the height its items need at the present width, but at least 24: a needed height
// of 70 gives 70, one of 10 gives 24. Both lists span the same grid columns, so one width serves
// for both. The items are arranged after the height is set.
void CFileMain::LayoutLists()
{
    const int width = std::max(m_directories->width(), 60);
    for (CRelListCtrl* list : {m_directories, m_others}) {
        list->setFixedHeight(std::max(24, list->CalcRect(width).height()));
        list->ArrangeItems();
    }
}

void CFileMain::resizeEvent(QResizeEvent* event)
{
    CRecordFormView::resizeEvent(event);
    // The height needed depends on the width, so it is worked out again with each resize.
    LayoutLists();
}

LRESULT CFileMain::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_RELLIST_RELAYOUT:
        LayoutLists();
        return 0;
    case zq::win::WM_COMMAND_ID:
        // The upper 16 bits carry the notification and the lower 16 the control id: NotifyChange
        // in the upper half with 11045 in the lower means that the list of the others has changed.
        if ((wParam >> 16) == CRelListCtrl::NotifyChange) {
            const int id = static_cast<int>(wParam & 0xFFFF);
            if (id == IdDirectories || id == IdOthers)
                MarkChanged();
            return 0;
        }
        break;
    default:
        break;
    }
    return CRecordFormView::windowProc(msg, wParam, lParam);
}
