// CDynModules: loading with dlopen, the Init phases, broadcasting, unloading.
#include "host/CDynModules.h"

#include "host/HostErrors.h"

#include "core/CAppLog.h"
#include "core/CurrentException.h"

#include "platform/dynload/ModuleExports.h"
#include "protocol/ModuleLifeCycle.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <utility>

#include <dlfcn.h>
#include <link.h>

using namespace zq::host;

namespace {

// Loads modules as shared libraries in two passes and later signals, searches and unloads them.
// LoadAll opens each library just long enough to read what it needs, lets OrderModules sort them,
// and then Start opens each again and runs its Init. A module that succeeds goes into m_modules
// and its declaration into m_declarations, against which later needs and duplicates are checked.
// One that fails after registering something stays mapped in m_rejected until UnloadAll. Setup has
// to come first, since Init is handed the services set there.
const QString LoadSource = QStringLiteral("CDynModules::Load");

// Asks the loader for the path it really used, which can differ from the requested one when dlopen
// searched for a bare name. Without a usable link map entry the requested path stands in. Both are
// cut to 260 characters.
QString LibraryPath(void* handle, const QString& fallback)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        return QString::fromLocal8Bit(map->l_name).left(260);
    return fallback.left(260);
}

QString DlError()
{
    // Reading the error also clears it, so a second call gives an empty string. Call this once,
    // straight after the failure.
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

// The exception being handled, cut for the log.
QString ExceptionText()
{
    return zq::DescribeCurrentException().left(1024);
}

} // namespace

CDynModules::~CDynModules() = default; // libraries stay mapped until process exit

// The three callbacks may be empty. Then loading is never held back by a connection, names are
// used as given, and Reject keeps each library it gets.
void CDynModules::Setup(s_DynServices* services, std::function<bool()> isConnected,
                        std::function<QString(const QString&)> absolutePath, std::function<std::size_t()> registrations)
{
    m_services = services;
    m_isConnected = std::move(isConnected);
    m_absolutePath = std::move(absolutePath);
    m_registrations = std::move(registrations);
}

void CDynModules::Reject(void* handle, std::size_t registrationsBefore)
{
    // Example: with 40 registrations before Init and still 40 now, nothing points into the library
    // and it can be closed. With 42, or with no way to count, closing could leave handlers that
    // point at unmapped code.
    if (m_registrations && m_registrations() == registrationsBefore)
        FreeLibrary(handle);
    else
        m_rejected.push_back(handle); // its registrations may point into it
}

// dlclose only gives back one reference. The code is unmapped at the earliest when the last one is
// gone, so closing a second handle to a loaded module doesn't disturb it.
void CDynModules::FreeLibrary(void* handle)
{
    if (handle && dlclose(handle) != 0)
        zq::RootLog().LogSource(QStringLiteral("CDynModules::UnloadAll"), LogLevel::Warning, u"dlclose failed: %s", DlError());
}

namespace {

QStringList NameList(const char* const* names)
{
    QStringList list;
    // The array ends with a null pointer; a null array counts as an empty list.
    for (const char* const* n = names; n && *n; ++n)
        list << QString::fromUtf8(*n);
    return list;
}

// The library's declaration; none (it needs nothing) without the export.
ModuleDeclaration ReadDeclaration(void* handle, const QString& path)
{
    ModuleDeclaration declaration;
    declaration.name = ModuleLibraryName(path);
    dlerror();
    if (auto read = reinterpret_cast<DynModuleNeedsProc>(dlsym(handle, DynModuleNeedsExport))) {
        if (const s_DynModuleNeeds* needs = read()) {
            // The names are copied into QStrings because Open closes the library right afterwards,
            // and the arrays live inside it.
            declaration.needs = NameList(needs->needs);
            declaration.after = NameList(needs->after);
        }
    }
    return declaration;
}

} // namespace

bool CDynModules::Load(const QString& name)
{
    // While a batch is open the name is only queued. True then says nothing about the module; the
    // real result comes from Batch::Load.
    if (m_batchOpen) {
        m_batch << name;
        return true;
    }
    return LoadAll({name});
}

bool CDynModules::LoadAll(const QStringList& names)
{
    if (m_isConnected && m_isConnected()) {
        zq::RootLog().LogSource(LoadSource, LogLevel::Error, u"You must be disconnected before loading a module");
        return false;
    }
    std::vector<Opened> opened;
    bool ok = true;
    // Open stands before `&& ok` so that it still runs after an earlier failure. The other way
    // round, one bad library would keep the rest from being tried. The Start loop below does the
    // same.
    for (const QString& name : names)
        ok = Open(name, opened) && ok;
    std::vector<ModuleDeclaration> declarations;
    for (const Opened& library : opened)
        declarations.push_back(library.declaration);
    // The declarations were copied in the order of `opened`, so the indexes in order.order can be
    // used on `opened` directly.
    const ModuleOrder order = OrderModules(declarations, m_declarations);
    for (const ModuleRefusal& refusal : order.refused) {
        zq::RootLog().LogSource(LoadSource, LogLevel::Error, u"%s", refusal.text);
        ok = false;
    }
    for (const QString& text : order.warnings)
        zq::RootLog().LogSource(LoadSource, LogLevel::Warning, u"%s", text);
    for (std::size_t index : order.order)
        ok = Start(opened[index]) && ok;
    return ok;
}

bool CDynModules::Open(const QString& name, std::vector<Opened>& opened) const
{
    const QString path = m_absolutePath ? m_absolutePath(name) : name;
    // RTLD_NOW makes a library with unresolved functions fail here and not at some later call.
    // RTLD_LOCAL keeps its symbols out of the lookup of libraries loaded after it.
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        zq::RootLog().LogSource(LoadSource, LogLevel::Error, u"LoadLibrary '%s' failed: %s", path, DlError());
        return false;
    }
    ModuleDeclaration declaration = ReadDeclaration(handle, path);
    // Two tests, because dlopen returns the same handle for a library that is already open, while
    // a copy under another path gets a new handle and is caught only by its name.
    const bool loaded =
        std::any_of(m_modules.begin(), m_modules.end(), [&](const s_DynModule& m) { return m.instance == handle; })
        || std::any_of(m_declarations.begin(), m_declarations.end(),
                       [&](const ModuleDeclaration& d) { return d.name == declaration.name; });
    const bool twice = std::any_of(opened.begin(), opened.end(),
                                   [&](const Opened& o) { return o.declaration.name == declaration.name; });
    // Released until its phase 1: before it, the other modules' phase 1
    // finds it not loaded, as when it is loaded on its own later.
    FreeLibrary(handle);
    if (loaded || twice) {
        zq::RootLog().LogSource(LoadSource, LogLevel::Error, u"Module '%s' is already loaded", path);
        return false;
    }
    opened.push_back({path, std::move(declaration)});
    return true;
}

// Works because Start adds a declaration only after a successful Init, so a module that failed is
// missing here. Only `needs` is binding; names in `after` are not checked.
bool CDynModules::NeedsLoaded(const ModuleDeclaration& declaration) const
{
    for (const QString& need : declaration.needs) {
        const bool there = std::any_of(m_declarations.begin(), m_declarations.end(),
                                       [&](const ModuleDeclaration& d) { return d.name == need; });
        if (!there) {
            // A needed module of the same load that failed its phase 1.
            zq::RootLog().LogSource(LoadSource, LogLevel::Error, u"%s", MissingNeedText(declaration.name, need));
            return false;
        }
    }
    return true;
}

bool CDynModules::Start(const Opened& library)
{
    const QString& path = library.path;
    if (!NeedsLoaded(library.declaration))
        return false;
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        zq::RootLog().LogSource(LoadSource, LogLevel::Error, u"LoadLibrary '%s' failed: %s", path, DlError());
        return false;
    }
    s_DynModule record;
    record.instance = handle;
    record.path = LibraryPath(handle, path);
    dlerror();
    auto init = reinterpret_cast<DynInitProc>(dlsym(handle, "Init"));
    if (!init) {
        zq::RootLog().LogSource(LoadSource, LogLevel::Error, u"Entry function 'Init' not found in module '%s'", path);
        FreeLibrary(handle);
        return false;
    }
    record.init = init;

    // Taken right before Init, so that Reject can tell whether this module registered anything
    // before it failed.
    const std::size_t before = m_registrations ? m_registrations() : 0;
    int answer = 1;
    try {
        // Init gets the address of a local record that is moved into m_modules below. Later phases
        // pass the address of the list's element, so a module must not hold on to this pointer.
        answer = init(m_services, &record, DYNPHASE_LOAD);
    } catch (...) {
        zq::RootLog().LogSource(LoadSource, LogLevel::Error, u"Module '%s' failed in its initialization: %s", path,
                                ExceptionText());
        Reject(handle, before);
        return false;
    }
    // Zero means success; another answer is treated like an exception.
    if (answer != 0) {
        zq::RootLog().LogSource(LoadSource, LogLevel::Error, u"Module initialization failed");
        Reject(handle, before);
        return false;
    }
    zq::RootLog().LogSource(LoadSource, LogLevel::Info, u"Module '%s' succesfully loaded", record.name);
    // From now on other modules may find its exports.
    zq::dynload::MarkInitialised(handle);
    // Both lists grow together and only here, after success, so a failed module gets no phases,
    // messages or menu lookups.
    m_modules.push_back(std::move(record));
    m_declarations.push_back(library.declaration);
    return true;
}

// From here until Load or the end of the scope, CDynModules::Load only collects names. Batches
// must not overlap, as they share one queue and opening one empties it.
CDynModules::Batch::Batch(CDynModules& modules) : m_modules(modules)
{
    m_modules.m_batchOpen = true;
    m_modules.m_batch.clear();
}

// Names still queued when the scope ends without a Load are dropped, not loaded.
CDynModules::Batch::~Batch()
{
    m_modules.m_batchOpen = false;
    m_modules.m_batch.clear();
}

bool CDynModules::Batch::Load()
{
    // Closed before loading, so a module that calls Load from its own Init isn't put into a queue
    // that nobody reads. An empty batch counts as success.
    m_modules.m_batchOpen = false;
    const QStringList names = std::exchange(m_modules.m_batch, {});
    return names.isEmpty() || m_modules.LoadAll(names);
}

bool CDynModules::Signal(s_DynModule& module, int phase, bool check)
{
    bool ok = false;
    try {
        ok = module.init(m_services, &module, phase) == 0;
    } catch (...) {
        zq::RootLog().LogSource(QStringLiteral("CDynModules::Signal"), LogLevel::Error, u"CDynModules::Signal (%s): %s", module.name,
                                ExceptionText());
        ok = false;
    }
    // With `check` off a failure doesn't count: an Init that answers 3 gives false with it and
    // true without it. An exception is logged in both cases.
    return ok || !check;
}

bool CDynModules::SignalAll(int phase, bool check)
{
    // Index loop: a module may not change the list, but stay safe if it does.
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        // With `check` the first failure ends the round, and the modules loaded after that one
        // don't get the phase.
        if (!Signal(m_modules[i], phase, check))
            return false;
    }
    return true;
}

void CDynModules::Broadcast(const s_DynMessage* message)
{
    // Goes by index, since a handler that makes the list grow would invalidate iterators. Modules
    // without a handler are skipped.
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        if (const DynMessageProc proc = m_modules[i].onMessage)
            proc(message);
    }
}

// Sends no phase to the modules; signals they should still get have to go out before this call.
void CDynModules::UnloadAll()
{
    // Objects of the modules deleted later by Qt must go while their code is mapped.
    if (QCoreApplication::instance()) {
        // Deferred deletes are asked for by type because a plain sendPostedEvents may leave them
        // queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
    }
    std::vector<s_DynModule> modules;
    // The lists are emptied before the first dlclose, so code that runs while a library closes
    // finds no half-unloaded module in them.
    modules.swap(m_modules);
    m_declarations.clear();
    std::vector<void*> rejected;
    rejected.swap(m_rejected);
    // A loop of its own, so that every module is forgotten before the first is unmapped.
    for (const auto& module : modules)
        zq::dynload::ForgetInitialised(module.instance);
    for (auto& module : modules)
        FreeLibrary(module.instance);
    for (void* handle : rejected)
        FreeLibrary(handle);
}

namespace {

// The base address of the shared object that holds `address`; null when none does.
const void* ObjectBase(const void* address)
{
    Dl_info info {};
    return address && dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// The module's own menu lookup: its export, when it lies in the module
// itself (not in a library it depends on).
DynFindMenuProc MenuLookup(const s_DynModule& module)
{
    // dlsym on a handle also searches the library's dependencies, so a module without this export
    // could return that of another one. Init serves as the address known to belong to the module.
    void* found = dlsym(module.instance, DynFindMenuExport);
    if (!found || ObjectBase(found) != ObjectBase(reinterpret_cast<const void*>(module.init)))
        return nullptr;
    return reinterpret_cast<DynFindMenuProc>(found);
}

} // namespace

// `owner` can be an address anywhere in the asking module. With A, B and C loaded and an owner in
// B, the order is B, A, C; an owner that is null or in none of them leaves the load order. The
// first lookup that returns a menu wins.
const s_DynMenuResource* CDynModules::FindMenuResource(std::int32_t menuID, const void* owner) const
{
    const void* ownerBase = ObjectBase(owner);
    std::vector<DynFindMenuProc> lookups;
    for (const auto& module : m_modules) {
        const DynFindMenuProc lookup = MenuLookup(module);
        if (!lookup)
            continue;
        // The owner's module is asked first.
        if (ownerBase && ObjectBase(reinterpret_cast<const void*>(module.init)) == ownerBase)
            lookups.insert(lookups.begin(), lookup);
        else
            lookups.push_back(lookup);
    }
    for (const DynFindMenuProc lookup : lookups) {
        try {
            if (const s_DynMenuResource* menu = lookup(menuID))
                return menu;
        } catch (...) {
            // A lookup that throws is logged and passed over, so the remaining modules are still
            // asked.
            zq::RootLog().LogSource(QStringLiteral("CDynModules::FindMenuResource"), LogLevel::Error, u"Menu %i: %s", menuID,
                                    ExceptionText());
        }
    }
    zq::RootLog().LogSource(QStringLiteral("CDynModules::FindMenuResource"), LogLevel::Error,
                            u"Menu resource %i does not exist in any loaded module", menuID);
    return nullptr;
}

void CDynModules::List() const
{
    for (const auto& module : m_modules)
        zq::RootLog().LogSource(QStringLiteral("CDynModules::List"), LogLevel::Info, u"%s (%s)", module.name, module.path);
}
