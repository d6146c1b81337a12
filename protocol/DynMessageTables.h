// The common answer of a module library to the host's registration requests:
// a module keeps its views and functions in two static tables and its
// message callback hands the rows the host asks for back to the host.
// Header-only, so that every module uses the same walk without linking the
// host.
#pragma once

#include "protocol/DynProtocol.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>

namespace zq::dyn {

// A function request (type 3) registers, through AddFunction, every row of
// `functions` (ended by a row whose ID is 0) whose ID is the requested one; a
// view request (type 4) does the same with AddView over `views` (ended by a
// row whose name is empty). The host copies the rows, which stay the
// module's. Any other request, an empty or missing table, or an ID the table
// does not hold, registers nothing. Returns the number of rows handed over.
inline int AnswerTableRequest(s_DynServices* services, const s_DynMessage* message, const s_DynFunction* functions,
                              const s_DynView* views)
{
    if (!services || !message)
        return 0;
    const std::int32_t id = message->key.id;
    int registered = 0;
    switch (message->type) {
    case DYNMSG_FUNCTION:
        for (const s_DynFunction* f = functions; f && f->id != 0; ++f) {
            if (f->id == id && services->AddFunction) {
                services->AddFunction(f);
                ++registered;
            }
        }
        break;
    case DYNMSG_VIEW:
        for (const s_DynView* v = views; v && v->name[0] != 0; ++v) {
            if (v->id == id && services->AddView) {
                services->AddView(v);
                ++registered;
            }
        }
        break;
    default:
        break;
    }
    return registered;
}

// The GUI settings file the host names in its option "guipath".
inline QString GuiIniPath(s_DynServices* services)
{
    QString path;
    if (services && services->GetOptionString)
        services->GetOptionString(&path, u"guipath");
    return path;
}

// Asks the host to initialise, from `iniFile` in `section` (null: the file's
// default section), every name of `names` equal to `requested`. Every listed
// name is compared: a match does not end the walk. Returns the number of
// options handed over.
inline int InitListedOptions(s_DynServices* services, const QString& requested,
                             std::span<const char16_t* const> names, const QString& iniFile, const char16_t* section)
{
    if (!services || !services->InitOption)
        return 0;
    const std::u16string file = iniFile.toStdU16String();
    int initialised = 0;
    for (const char16_t* name : names) {
        if (!name || requested != QStringView(name))
            continue;
        services->InitOption(name, file.c_str(), section);
        ++initialised;
    }
    return initialised;
}

// The common answer to an option request (type 1): every name of `names`
// equal to the requested one is initialised from the GUI settings file
// (GuiIniPath) in `section`. Any other request registers nothing.
inline int AnswerOptionRequest(s_DynServices* services, const s_DynMessage* message,
                               std::span<const char16_t* const> names, const char16_t* section)
{
    if (!services || !message || message->type != DYNMSG_OPTION)
        return 0;
    const QString requested = Text(message->key.name);
    const bool listed = std::any_of(names.begin(), names.end(),
                                    [&](const char16_t* n) { return n && requested == QStringView(n); });
    return listed ? InitListedOptions(services, requested, names, GuiIniPath(services), section) : 0;
}

// The answer to a preference page request (type 2) for the module's page
// `pageID`: a new `Page`, which the host then owns. Any other request or page
// makes nothing. Returns whether the page was handed over.
template <class Page>
bool AnswerPreferencePage(s_DynServices* services, const s_DynMessage* message, std::int32_t pageID)
{
    if (!services || !message || message->type != DYNMSG_PREFPAGE || message->key.id != pageID
        || !services->AddPreferencePage)
        return false;
    services->AddPreferencePage(pageID, new Page());
    return true;
}

// A view row for a static table: `viewClass` is the window class, or null for
// a row opened by `open` (or not opened in this program at all).
constexpr s_DynView ViewRow(std::int32_t id, const char16_t* name, std::int32_t menuID, const QMetaObject* viewClass,
                            DynViewOpenProc open, std::int32_t flags)
{
    s_DynView v {};
    v.id = id;
    for (std::size_t i = 0; name[i] != 0 && i + 1 < std::size(v.name); ++i)
        v.name[i] = name[i];
    v.menuID = menuID;
    v.viewClass = viewClass;
    v.open = open;
    v.flags = flags;
    return v;
}

// The menu of `menuID` in a module's table of menus (ended by a row whose
// menu ID is 0); null when the table has none. What a module's
// FindMenuResource export answers.
inline const s_DynMenuResource* FindMenuIn(const s_DynMenuResource* menus, std::int32_t menuID)
{
    for (const s_DynMenuResource* m = menus; m && m->menuID != 0; ++m)
        if (m->menuID == menuID)
            return m;
    return nullptr;
}

// A function row that opens the view of the same ID (flags DYNFUNC_VIEW).
constexpr s_DynFunction ViewFunctionRow(std::int32_t id, const char16_t* name, std::int32_t image)
{
    s_DynFunction f {};
    f.id = id;
    f.flags = DYNFUNC_VIEW;
    for (std::size_t i = 0; name[i] != 0 && i + 1 < std::size(f.name); ++i)
        f.name[i] = name[i];
    f.image = image;
    return f;
}

} // namespace zq::dyn
