// The services table of the frames and the wrappers over its slots.
#include "ui/frames/FrameServices.h"

#include "ui/frames/CDir4Frame.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/ColumnRoom.h"

#include "facade/CDynDatabase.h"

#include "core/CResourceException.h"
#include "core/CAppLog.h"
#include "platform/qtlayer/ImageList.h"

#include <QMetaObject>
#include <QWidget>

namespace zq::frames {

namespace {
// Borrowed from the caller of SetServices: nothing here copies or frees the table, so it must stay
// valid until another one replaces it.
s_DynServices* g_services = nullptr;

// The static is made on first use, so a filler can be set before this file's own globals would be
// ready. It is empty until SetMenuFiller runs.
MenuFiller& Filler()
{
    static MenuFiller filler;
    return filler;
}

// The pointer goes into the string's own buffer: it holds only while `text` lives unchanged, which
// covers a call made in the same expression.
const char16_t* Utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}
} // namespace

void SetServices(s_DynServices* services)
{
    g_services = services;
    // The lambda asks again at each call instead of keeping the names, so a connection or language
    // that comes later is taken into account.
    zq::grid::SetLanguageNamesSource([] { return LanguageNames(); });
}
s_DynServices* Services() { return g_services; }

CDynDatabase* FacadeDatabase()
{
    // Asked anew each time and not kept, so the answer follows what the host holds at that moment.
    return g_services && g_services->GetDatabase ? g_services->GetDatabase() : nullptr;
}

QString OptionString(const QString& name)
{
    QString out;
    if (g_services && g_services->GetOptionString)
        g_services->GetOptionString(&out, Utf16(name));
    return out;
}

int OptionInt(const QString& name)
{
    // A missing slot gives 0, which a caller cannot tell from an option whose value is 0.
    return g_services && g_services->GetOptionInt ? g_services->GetOptionInt(Utf16(name)) : 0;
}

QString GuiPath() { return OptionString(QStringLiteral("guipath")); }

s_DynView* FindViewInfo(int viewID)
{
    if (!g_services || !g_services->FindView)
        return nullptr;
    try {
        // Only CResourceException turns into null; any other exception passes on to the caller.
        return g_services->FindView(viewID);
    } catch (const CResourceException&) {
        return nullptr;  // the registry has logged it
    }
}

QString ViewName(int viewID)
{
    const s_DynView* view = FindViewInfo(viewID);
    return view ? QString::fromUtf16(view->name) : QString();
}

QWidget* NewViewWidget(const QMetaObject* viewClass, QWidget* parent)
{
    if (!viewClass)
        return nullptr;
    // newInstance finds only constructors marked Q_INVOKABLE and gives null when none matches the
    // arguments. The second try passes no parent, so the caller then has to place or delete the
    // widget itself.
    QObject* object = viewClass->newInstance(Q_ARG(QWidget*, parent));
    if (!object)
        object = viewClass->newInstance();
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        // An object that is no widget is destroyed here; when both tries failed this deletes null,
        // which does nothing.
        delete object;
        return nullptr;
    }
    // A directory frame made as a view builds its panes before it is placed.
    if (auto* frame = qobject_cast<CDir4Frame*>(widget); frame && !frame->Create()) {
        delete frame;
        return nullptr;
    }
    return widget;
}

std::int64_t ActualLanguage()
{
    return g_services && g_services->GetActualLanguage ? g_services->GetActualLanguage() : 0;
}

QStringList LanguageNames()
{
    CDynDatabase* facade = FacadeDatabase();
    IFrameData* data = FrameData();
    if (!facade || !data)
        return {};
    // Every language, also one no longer active: records may be written in it.
    CExtIDArray ids;
    facade->m_tabLanguageDomain.GetIDs(facade->m_database, ids, false);
    const std::int64_t actual = ActualLanguage();
    QStringList names;
    for (const std::int64_t id : ids)
        names << data->LanguageName(id, actual);
    return names;
}

QString ObjectTypeKey(std::int64_t rID)
{
    QString out;
    if (g_services && g_services->GetObjectTypeKey)
        g_services->GetObjectTypeKey(&out, rID);
    return out;
}

QString OwnerText(const s_Registration& row)
{
    QString out;
    if (g_services && g_services->GetOwnerText)
        g_services->GetOwnerText(&out, &row, 0);
    return out;
}

void RegisterChangeWindow(QWidget* window)
{
    if (g_services && g_services->RegisterChangeWindow)
        g_services->RegisterChangeWindow(window);
}

void NotifyRecordsChanged(ZqIDList& rIDs)
{
    if (g_services && g_services->NotifyRecordsChanged)
        g_services->NotifyRecordsChanged(&rIDs, 1);
}

// True tells that the command is one of these, not that it did something: with an empty slot it
// still counts as handled.
bool RunRecordCommand(unsigned int id, ZqIDList& list, std::int64_t currentRID)
{
    s_DynServices* s = g_services;
    switch (id) {
    case CmdDelete:
        if (s && s->RID_Delete)
            s->RID_Delete(&list, 1);
        // Announced only after the slot has returned, as windows that read earlier would still
        // find the old rows.
        NotifyRecordsChanged(list);
        return true;
    case CmdOpen:
        if (s && s->RID_Open)
            s->RID_Open(&list, currentRID);
        return true;
    case CmdShares:
        if (s && s->ShowShares) {
            ZqIDList none;
            s->ShowShares(&list, &none, 1);
        }
        return true;
    case CmdTranslations:
        if (s && s->ShowTranslations)
            s->ShowTranslations(&list, 0);
        return true;
    case CmdDetails:
        // Works on the one current record; `list` plays no part.
        if (s && s->ShowRecordInfo)
            s->ShowRecordInfo(currentRID, 0);
        return true;
    case CmdSetLanguage:
        if (s && s->RID_SetLang)
            s->RID_SetLang(&list, 1);
        NotifyRecordsChanged(list);
        return true;
    default:
        // CmdChangeOwner ends here too, although ActsOnSelectedRecords names it, so the caller has
        // to run it.
        return false;
    }
}

const zq::win::ImageList* SmallIcons()
{
    if (!g_services || !g_services->GetOptionHandle)
        return nullptr;
    // The cast is unchecked: the host must hand out a zq::win::ImageList under this option.
    return reinterpret_cast<const zq::win::ImageList*>(g_services->GetOptionHandle(u"ismall"));
}

QSize SmallIconSize()
{
    const zq::win::ImageList* images = SmallIcons();
    return images && images->count() > 0 ? images->imageSize() : QSize(16, 16);
}

void SetMenuFiller(MenuFiller filler) { Filler() = std::move(filler); }

bool FillFunctionMenu(QMenu* menu, QWidget* target, QWidget* view)
{
    if (!Filler() || !menu)
        return false;
    // Without a view or the slot the ID is 0, and the filler is still asked.
    const int viewID = view && g_services && g_services->GetViewID ? g_services->GetViewID(view) : 0;
    return Filler()(menu, target, viewID);
}

} // namespace zq::frames
