// The share and translation edit dialogs and the open function of COMMON records.
#include "modules/codelists/CCommonEntryDlg.h"

#include "modules/codelists/CCommonShareDlg.h"
#include "modules/codelists/CCommonTranslationDlg.h"
#include "modules/codelists/CodelistsModule.h"
#include "modules/codelists/DialogItem.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CExtList.h"
#include "ui/CTreeEdit.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/MayChangeRecordNow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace zq::codelists {

namespace {

// COMMON entries are linked to their records under this relation index.
constexpr std::int64_t CommonLinkIndex = 4;

// The shared small image list the trees show their icons from; null when none.
const zq::win::ImageList* SmallImages()
{
    // The services table and the functions in it can each be missing, so both are tested before
    // the call; FillWhat and FillDetail leave the icons out when this gives null.
    s_DynServices* s = State().services;
    return s && s->GetOptionHandle ? reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"ismall"))
                                   : nullptr;
}

// ApplyWhatState, FillDetail and OnItemChanged all take a kind's types from here, so the count
// that decides on bold, the rows of the Detail tree and the types toggled with a kind cover the
// same set.
std::vector<s_ObjectType> TypesOfKind(CDynDatabase& facade, std::int64_t kind)
{
    std::vector<s_ObjectType> types;
    facade.m_tabObjectType.FindByOID(kind, types);
    // The cache keeps no order: the types in the order of their numbers.
    std::sort(types.begin(), types.end(), [](const s_ObjectType& a, const s_ObjectType& b) { return a.OTYPE < b.OTYPE; });
    return types;
}

// Setting a font makes the tree emit itemChanged, just as a toggled box does. Call this with
// m_filling set, or OnItemChanged takes it for a user's edit.
void SetBold(QTreeWidgetItem* item, bool bold)
{
    QFont font = item->font(0);
    font.setBold(bold);
    item->setFont(0, font);
}

} // namespace

// m_type has to be set before the body runs, because IsShare() reads it for the title, the object
// name and everything BuildControls lays out.
CCommonEntryDlg::CCommonEntryDlg(int type, QWidget* parent)
    : QDialog(parent)
    , m_type(type)
{
    setWindowTitle(IsShare() ? QStringLiteral("Share edit") : QStringLiteral("Translation edit"));
    setObjectName(IsShare() ? QStringLiteral("dialog7010") : QStringLiteral("dialog7011"));
    BuildControls();
}

void CCommonEntryDlg::BuildControls()
{
    m_rootList = DialogItem(new QTreeWidget(this), IdRoots);
    m_rootList->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("RID")});
    m_rootList->setRootIsDecorated(false);
    m_rootList->setMaximumHeight(90);
    m_what = DialogItem(new CTreeEdit(this), IdWhat);
    m_detail = DialogItem(new CTreeEdit(this), IdDetail);
    for (CTreeEdit* tree : {m_what, m_detail}) {
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(false);
        tree->setMinimumSize(190, 200);
    }
    m_left = DialogItem(new CExtList(this), IsShare() ? IdDestinations : IdLanguages);
    // In this mode each click toggles one item and leaves the others alone, so several
    // destinations or languages can be picked without a modifier key. EditedCopy reads the result
    // from the selection.
    m_left->setSelectionMode(QAbstractItemView::MultiSelection);
    m_left->setMinimumWidth(150);
    m_active = DialogItem(new QCheckBox(QStringLiteral("&Active"), this), IdActive);
    const QString verb = IsShare() ? QStringLiteral("Share") : QStringLiteral("Translate");
    // The positions 0, 1 and 2 stand for main object, direct children and recursive. The captions
    // below and the bits arrays in ShowEntry and EditedCopy use the same order, so a change in one
    // of them must be made in all four.
    const int ids[3] = {IsShare() ? IdShareMain : IdTranslateMain, IsShare() ? IdShareDirect : IdTranslateDirect,
                        IsShare() ? IdShareRecursive : IdTranslateRecursive};
    const QString captions[3] = {verb + QStringLiteral(" main object"), verb + QStringLiteral(" direct childs"),
                                 verb + QStringLiteral(" recursive")};
    for (int i = 0; i < 3; ++i)
        m_reach[i] = DialogItem(new QCheckBox(captions[i], this), ids[i]);
    m_description = DialogItem(new QPlainTextEdit(this), IdDescription);
    m_description->setMaximumHeight(80);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(IsShare() ? QStringLiteral("Roots\r\n(use F4)") : QStringLiteral("Part of"), this), 0, 0);
    grid->addWidget(m_rootList, 0, 1, 1, 3);
    grid->addWidget(new QLabel(IsShare() ? QStringLiteral("Destination") : QStringLiteral("Languages"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("What"), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Detail"), this), 1, 2);
    grid->addWidget(m_left, 2, 0);
    grid->addWidget(m_what, 2, 1);
    grid->addWidget(m_detail, 2, 2);
    auto* flags = new QVBoxLayout;
    flags->addWidget(m_active);
    for (QCheckBox* box : m_reach)
        flags->addWidget(box);
    flags->addStretch(1);
    grid->addLayout(flags, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 3, 0);
    grid->addWidget(m_description, 3, 1, 1, 3);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = DialogItem(buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole), 1);
    DialogItem(buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // accept is virtual, so OK runs the override that saves first and closes the dialog only when
    // the save succeeded.
    connect(buttons, &QDialogButtonBox::accepted, this, &CCommonEntryDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCommonEntryDlg::reject);
    // The tree toggles a check box on a click on it or on Space, never on a
    // click on the label; the dialog follows the toggled state.
    connect(m_what, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnItemChanged(m_what, item); });
    connect(m_detail, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnItemChanged(m_detail, item); });
    // Whichever way the current kind changes, by mouse, keyboard or setCurrentItem in the code,
    // the Detail tree follows through this one connection.
    connect(m_what, &QTreeWidget::currentItemChanged, this, [this] { FillDetail(false); });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] { OnDescriptionChanged(); });
}

// Starts from an empty entry, whose REG_ID of 0 makes Save treat it as new. Only a share gets
// preset flags. After OK, accept has replaced m_entry by the written copy, so the ID returned is
// the one from the save.
std::int64_t CCommonEntryDlg::NewEntry(const CExtIDArray& roots)
{
    m_entry = s_Common {};
    m_roots = roots;
    if (IsShare()) {
        m_entry.SET0 = COMMON_ACTIVE;
        m_entry.RECURSIVE = COMMON_MAIN_OBJECT | COMMON_DIRECT_CHILDS;
    }
    return Run() == QDialog::Accepted ? m_entry.ID : 0;
}

int CCommonEntryDlg::EditEntry(std::int64_t commonID)
{
    // Roots left from an earlier NewEntry on the same object would otherwise appear in the root
    // list beside the records this entry is linked to.
    m_roots.clear();
    m_entry = s_Common {};
    if (CDynDatabase* facade = State().facade)
        m_entry = facade->m_tabCommon.Get(facade->m_database, commonID);
    return Run();
}

int CCommonEntryDlg::Run()
{
    // The controls are filled from m_entry on every run and not in the constructor, so one dialog
    // object can serve several entries in turn.
    ShowEntry();
    return exec();
}

// Puts m_entry into the controls. The plain controls come first under m_filling, then the What
// tree, whose first item is made current so that the Detail tree fills through the signal, and
// last the two lists. WHAT is edited directly in m_entry from here on; the other controls are read
// back only by EditedCopy.
void CCommonEntryDlg::ShowEntry()
{
    m_filling = true;
    m_description->setPlainText(m_entry.TEXT.left(DescriptionLimit));
    m_active->setChecked((m_entry.SET0 & COMMON_ACTIVE) != 0);
    const std::int32_t bits[3] = {COMMON_MAIN_OBJECT, COMMON_DIRECT_CHILDS, COMMON_RECURSIVE};
    // Each box shows one bit. An entry with the main object and direct children bits set checks
    // boxes 0 and 1 and clears box 2.
    for (int i = 0; i < 3; ++i)
        m_reach[i]->setChecked((m_entry.RECURSIVE & bits[i]) != 0);
    // The guard is dropped here because FillWhat sets its own and ends by clearing the flag, not
    // by restoring it. A guard held around that call would be lost on return.
    m_filling = false;
    // FillDetail skips a kind it already shows. Without this reset, a second run whose first kind
    // is the same would keep the check boxes of the previous entry.
    m_kind = 0;
    FillWhat();
    if (m_what->topLevelItemCount() > 0)
        m_what->setCurrentItem(m_what->topLevelItem(0));
    FillLeftList();
    FillRoots();
}

void CCommonEntryDlg::FillWhat()
{
    CDynDatabase* facade = State().facade;
    const auto* icons = SmallImages();
    m_filling = true;
    m_what->setUpdatesEnabled(false);
    m_what->DeleteAllItems();
    if (facade) {
        CExtIDArray ids;
        facade->m_tabObject.GetIDs(facade->m_database, ids);
        std::sort(ids.begin(), ids.end());  // the kinds in the order of their IDs
        for (const std::int64_t id : ids) {
            const s_Object object = facade->m_tabObject.Get(facade->m_database, id);
            auto* item = new QTreeWidgetItem(m_what, QStringList(object.NAME));
            m_what->SetItemKey(item, id);
            if (icons)
                item->setIcon(0, icons->icon(object.ICON));
            // An item has no check box until a check state is set, so each one is given a state
            // here. The real state follows in the second loop, once all items exist.
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    for (int i = 0; i < m_what->topLevelItemCount(); ++i)
        ApplyWhatState(m_what->topLevelItem(i));
    m_what->setUpdatesEnabled(true);
    m_filling = false;
}

// Derives a kind's box and font from WHAT alone, so it can be called after any edit. With three
// types, two held give a checked box in normal type and three held give a checked box in bold. A
// kind without types stays unchecked and normal, which is why held > 0 is part of the bold test.
void CCommonEntryDlg::ApplyWhatState(QTreeWidgetItem* item)
{
    CDynDatabase* facade = State().facade;
    if (!item || !facade)
        return;
    const std::int64_t kind = m_what->GetItemKey(item);
    const std::vector<s_ObjectType> types = TypesOfKind(*facade, kind);
    std::size_t held = 0;
    for (const s_ObjectType& t : types)
        if (FindWhatEntry(kind, t.OTYPE, m_entry.WHAT) >= 0)
            ++held;
    // The earlier value is restored, not simply cleared, because FillWhat calls this while its own
    // guard is still on.
    const bool wasFilling = m_filling;
    m_filling = true;
    item->setCheckState(0, held > 0 ? Qt::Checked : Qt::Unchecked);
    SetBold(item, held > 0 && held == types.size());
    m_filling = wasFilling;
}

// Rebuilds the Detail tree for the current kind and notes that kind in m_kind. Rebuilding deletes
// the old items, so any item pointer into that tree is dead afterwards; the early return for an
// unchanged kind is what lets OnItemChanged call this and go on using its item.
void CCommonEntryDlg::FillDetail(bool force)
{
    CDynDatabase* facade = State().facade;
    QTreeWidgetItem* current = m_what->currentItem();
    if (!current || !facade)
        return;
    const std::int64_t kind = m_what->GetItemKey(current);
    if (kind == m_kind && !force)
        return;
    const auto* icons = SmallImages();
    const bool wasFilling = m_filling;
    m_filling = true;
    m_detail->setUpdatesEnabled(false);
    m_detail->DeleteAllItems();
    for (const s_ObjectType& t : TypesOfKind(*facade, kind)) {
        auto* item = new QTreeWidgetItem(m_detail, QStringList(t.NAME));
        // The key is the type's OTYPE, unique only within its kind. OnItemChanged therefore pairs
        // it with m_kind to address an entry in WHAT.
        m_detail->SetItemKey(item, static_cast<std::int64_t>(t.OTYPE));
        if (icons)
            item->setIcon(0, icons->icon(t.ICON));
        item->setCheckState(0, FindWhatEntry(kind, t.OTYPE, m_entry.WHAT) >= 0 ? Qt::Checked : Qt::Unchecked);
    }
    m_detail->setUpdatesEnabled(true);
    m_filling = wasFilling;
    m_kind = kind;
}

// Turns a user's toggle into edits of m_entry.WHAT. The signal also comes for changes the dialog
// makes itself, and m_filling filters those out. A toggle in the What tree adds or removes all
// types of the kind; one in the Detail tree concerns a single type and then updates the box of its
// kind.
void CCommonEntryDlg::OnItemChanged(QTreeWidget* tree, QTreeWidgetItem* item)
{
    CDynDatabase* facade = State().facade;
    if (m_filling || !item || !facade)
        return;
    const bool checked = item->checkState(0) == Qt::Checked;
    if (tree == m_what) {
        // A check box toggled on a kind selects it; the kind's types follow it.
        m_what->setCurrentItem(item);
        // Making the item current has normally filled the Detail tree already through the signal,
        // and then this returns at once. It makes sure that the tree shows this kind before its
        // boxes are set below.
        FillDetail(false);
        const std::int64_t kind = m_what->GetItemKey(item);
        // The setCheckState calls below emit itemChanged for the Detail tree. Without the guard
        // each would come back into this method and edit WHAT a second time.
        m_filling = true;
        for (const s_ObjectType& t : TypesOfKind(*facade, kind)) {
            // The position is looked up afresh for each type, since RemoveAt shifts the entries
            // behind it. Adding only when absent keeps each pair once in WHAT. For example, a kind
            // with one of four types held shows a checked box: the first click removes that one,
            // the next adds all four.
            const int at = FindWhatEntry(kind, t.OTYPE, m_entry.WHAT);
            if (checked && at < 0)
                m_entry.WHAT.push_back({kind, t.OTYPE});
            else if (!checked && at >= 0)
                m_entry.WHAT.RemoveAt(at);
            for (int i = 0; i < m_detail->topLevelItemCount(); ++i) {
                QTreeWidgetItem* detail = m_detail->topLevelItem(i);
                if (m_detail->GetItemKey(detail) == static_cast<std::int64_t>(t.OTYPE))
                    detail->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
            }
        }
        m_filling = false;
        // The box is set again from WHAT, which also corrects it: a kind without types has nothing
        // to add, so its box returns to unchecked after a click.
        ApplyWhatState(item);
        return;
    }
    FillDetail(false);
    QTreeWidgetItem* kindItem = m_what->FindItem(m_kind);
    if (!kindItem)
        return;
    const auto otype = static_cast<std::int32_t>(m_detail->GetItemKey(item));
    const int at = FindWhatEntry(m_kind, otype, m_entry.WHAT);
    if (checked && at < 0)
        m_entry.WHAT.push_back({m_kind, otype});
    else if (!checked && at >= 0)
        m_entry.WHAT.RemoveAt(at);
    ApplyWhatState(kindItem);
}

void CCommonEntryDlg::OnDescriptionChanged()
{
    // The edit takes no more than the column holds (as a limited edit box).
    if (m_filling)
        return;
    QString text = m_description->toPlainText();
    if (text.size() <= DescriptionLimit)
        return;
    // Positions count UTF-16 units. If the last unit kept is the first half of a surrogate pair,
    // its second half has been cut off, so it is dropped too and 1,024 units remain. The text is
    // longer than the limit at this point, so back() has a character to read.
    text.truncate(DescriptionLimit);
    if (text.back().isHighSurrogate())
        text.chop(1);
    // setPlainText emits textChanged again, which would re-enter this method. It also puts the
    // cursor at the start, hence the move to the end afterwards.
    const QSignalBlocker block(m_description);
    m_description->setPlainText(text);
    m_description->moveCursor(QTextCursor::End);
}

// Fills the list and selects what the entry holds. The item keys differ by type: a share uses the
// DB_ID, which is also what DATABASES stores, while a translation uses the row ID of the language
// although LANGUAGES stores its DOMAIN. EditedCopy has to convert the latter back.
void CCommonEntryDlg::FillLeftList()
{
    CDynDatabase* facade = State().facade;
    m_left->ResetContent();
    if (!facade)
        return;
    CExtDatabase& db = facade->m_database;
    if (IsShare()) {
        CExtIDArray ids;
        facade->m_tabABase.GetRoutedDBs(db, facade->GetDBID(), ids, true);
        for (const std::int64_t id : ids) {
            const s_ABase base = facade->m_tabABase.Get(db, id);
            const int index = m_left->AddItem(base.NAME, base.DB_ID);
            if (m_entry.DATABASES.Find(base.DB_ID) >= 0)
                m_left->item(index)->setSelected(true);
        }
        return;
    }
    CExtIDArray ids;
    facade->m_tabLanguageDomain.GetIDs(db, ids, false);
    for (const std::int64_t id : ids) {
        const s_LanguageDomain language = facade->m_tabLanguageDomain.Get(db, id);
        if (language.ACTIVE == 0)
            continue;
        const int index = m_left->AddItem(language.NAME, id);
        if (m_entry.LANGUAGES.Find(language.DOMAIN) >= 0)
            m_left->item(index)->setSelected(true);
    }
}

void CCommonEntryDlg::FillRoots()
{
    // The roots of a new entry; the records an existing entry is linked to.
    m_rootList->clear();
    CDynDatabase* facade = State().facade;
    if (!facade)
        return;
    CExtIDArray roots = m_roots;
    // A REG_ID of 0 means the entry has not been written yet, so there are no links to look up and
    // the list shows m_roots alone.
    if (m_entry.REG_ID != 0) {
        CObjectRelation2Array links;
        try {
            facade->m_tabObjectRelation2.FindAdd(facade->m_database, m_entry.REG_ID, CommonLinkIndex, links);
        } catch (const CDBException&) {
            links.clear();  // logged by the table; the list stays empty
        }
        for (const s_ObjectRelation2& link : links)
            roots.push_back(link.LINK_REG_ID);
    }
    s_DynServices* s = State().services;
    const std::int64_t language = s && s->GetActualLanguage ? s->GetActualLanguage() : 0;
    // The item is owned by the tree it is constructed with, which deletes it on the next clear()
    // or with the dialog.
    for (const std::int64_t rID : roots)
        new QTreeWidgetItem(m_rootList, {facade->rID2Title(rID, language, 0, 200), facade->rID2RID(rID, true)});
}

// Starts from m_entry, so its ID, REG_ID, the edited WHAT and every field without a control carry
// over. Only the bits that have a check box are set or cleared; other bits in SET0 and RECURSIVE
// keep their values. m_entry itself is not touched, so a failed save loses nothing.
s_Common CCommonEntryDlg::EditedCopy() const
{
    s_Common copy = m_entry;
    copy.SET0 = m_active->isChecked() ? (copy.SET0 | COMMON_ACTIVE) : (copy.SET0 & ~COMMON_ACTIVE);
    const std::int32_t bits[3] = {COMMON_MAIN_OBJECT, COMMON_DIRECT_CHILDS, COMMON_RECURSIVE};
    for (int i = 0; i < 3; ++i)
        copy.RECURSIVE = m_reach[i]->isChecked() ? (copy.RECURSIVE | bits[i]) : (copy.RECURSIVE & ~bits[i]);
    copy.TEXT = m_description->toPlainText();
    // Only what the list offers is kept: an item no longer offered is dropped.
    CDynDatabase* facade = State().facade;
    if (IsShare())
        copy.DATABASES.clear();
    else
        copy.LANGUAGES.clear();
    for (int i = 0; i < m_left->count(); ++i) {
        if (!m_left->item(i)->isSelected())
            continue;
        const std::int64_t key = m_left->GetItemKey(i);
        if (IsShare())
            copy.DATABASES.push_back(static_cast<int>(key));
        else if (facade)
            copy.LANGUAGES.push_back(facade->m_tabLanguageDomain.GetDomain(facade->m_database, key));
    }
    return copy;
}

bool CCommonEntryDlg::Save(s_Common& copy)
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return false;
    CExtDatabase& db = facade->m_database;
    // This has to be noted before Add, which fills in REG_ID; the loop that writes the links
    // relies on the new number.
    const bool isNew = copy.REG_ID == 0;
    // An entry's own data; a new one is filed under its roots, whose links change.
    std::vector<std::int64_t> changed {copy.REG_ID};
    if (isNew)
        changed.assign(m_roots.begin(), m_roots.end());
    // The rights are asked for before the transaction begins, and one refusal among several roots
    // stops the whole save, so an entry is not written with only part of its links.
    for (const std::int64_t rID : changed)
        if (!MayChangeRecordNow(*facade, rID, QStringLiteral("The entry is not saved.")))
            return false;
    try {
        // The scope lives inside the try block, so it is destroyed before the handler runs. No
        // transaction is held open while the message box waits for the user.
        zq::db::TransactionScope transaction(db);
        if (!transaction.Begun()) {
            // A failed begin or commit is thrown as a CDBException too, so it takes the same path
            // as a failing statement: one log entry, one message and a false result.
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("no transaction could be begun");
            throw e;
        }
        // Add comes before the links because each of them needs copy.REG_ID. An entry with three
        // roots writes three relation rows with the same REG_ID and a different LINK_REG_ID.
        facade->m_tabCommon.Add(db, &copy, m_type);
        if (isNew) {
            for (const std::int64_t root : m_roots) {
                s_ObjectRelation2 link;
                link.REG_ID = copy.REG_ID;
                link.LINK_REG_ID = root;
                link.REL_INDEX = CommonLinkIndex;
                facade->m_tabObjectRelation2.Add(db, &link);
            }
        }
        if (!transaction.Commit()) {
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("the entry was not committed");
            throw e;
        }
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CCommonEntryDlg::Save"), LogLevel::Error, u"%s", e.m_strError);
        AppMessageBox(e.m_strError + QStringLiteral("\r\nThe entry is not saved."), MB_ICONERROR);
        return false;
    }
    return true;
}

void CCommonEntryDlg::accept()
{
    CExtWaitCursor wait;
    s_Common copy = EditedCopy();
    if (!Save(copy))
        return;  // the dialog stays open with its edits
    // m_entry takes the copy only after the commit, so Entry() and the result of NewEntry show
    // what was really stored.
    m_entry = copy;
    CDynDatabase* facade = State().facade;
    // The facade needs no test here, as Save returns true only with one. The refresh runs before
    // the notification, so that those who react to the change do not read the state from before
    // the save.
    facade->m_updater.RefreshBlocking(facade->m_database);
    if (s_DynServices* s = State().services; s && s->NotifyRecordChanged)
        s->NotifyRecordChanged(m_entry.REG_ID, nullptr);
    QDialog::accept();
}

QWidget* OpenCommonRecord(int rIDLow, int rIDHigh)
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return nullptr;
    // The low half goes through an unsigned type so that its sign does not spread over the high
    // half. With low -1 and high 1 the result is 0x1FFFFFFFF; a plain widening of -1 would set all
    // 64 bits and lose the high half.
    const std::int64_t rID = (static_cast<std::int64_t>(rIDHigh) << 32) | static_cast<std::uint32_t>(rIDLow);
    s_ObjectType type;
    facade->rID2ObjectType(type, rID, true);
    if (type.OID != daoCOMMON || (type.OTYPE != COMMON_TYPE_SHARE && type.OTYPE != COMMON_TYPE_TRANSLATION))
        return nullptr;
    // EditEntry takes the ID of the COMMON row, not the rID of the record, so the number is
    // translated first. An ID of 0 or less opens nothing.
    const std::int64_t id = facade->rID2ID(rID, true);
    if (id <= 0)
        return nullptr;
    if (type.OTYPE == COMMON_TYPE_SHARE) {
        CCommonShareDlg dialog;
        dialog.EditEntry(id);
    } else {
        CCommonTranslationDlg dialog;
        dialog.EditEntry(id);
    }
    return nullptr;
}

} // namespace zq::codelists
