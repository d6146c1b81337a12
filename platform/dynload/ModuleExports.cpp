// The initialised libraries and the look-up of their exports.
#include "platform/dynload/ModuleExports.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <mutex>
#include <set>

namespace zq::dynload {

namespace {

struct Registry {
    std::mutex mutex;
    std::set<void*> initialised;
};

Registry& State()
{
    static Registry registry;
    return registry;
}

// A bare file name is matched against the files of the libraries in the
// process, so that a library loaded from any folder is found by its name.
std::string Resolve(const std::string& library)
{
    if (library.find('/') != std::string::npos)
        return library;
    struct Search {
        const std::string& name;
        std::string path;
    } search {library, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            if (!info->dlpi_name || !*info->dlpi_name
                || std::filesystem::path(info->dlpi_name).filename() != s->name)
                return 0;
            s->path = info->dlpi_name;
            return 1;
        },
        &search);
    return search.path.empty() ? library : search.path;
}

std::string DlError()
{
    const char* text = dlerror();
    return text ? std::string(text) : std::string();
}

} // namespace

void MarkInitialised(void* handle)
{
    if (!handle)
        return;
    std::lock_guard lock(State().mutex);
    State().initialised.insert(handle);
}

void ForgetInitialised(void* handle)
{
    std::lock_guard lock(State().mutex);
    State().initialised.erase(handle);
}

bool IsInitialised(void* handle)
{
    std::lock_guard lock(State().mutex);
    return State().initialised.count(handle) != 0;
}

ExportLookup FindExport(const std::string& library, const std::string& symbol)
{
    ExportLookup result;
    if (library.empty() || symbol.empty()) {
        result.error = "no library or export named";
        return result;
    }
    // RTLD_NOLOAD answers the library only when it is already in the process.
    void* handle = dlopen(Resolve(library).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        result.error = "library '" + library + "' is not loaded";
        dlerror();
        return result;
    }
    if (!IsInitialised(handle)) {
        result.error = "library '" + library + "' is loaded but not initialised";
    } else {
        dlerror();
        result.address = dlsym(handle, symbol.c_str());
        if (!result.address) {
            const std::string why = DlError();
            result.error = "library '" + library + "' has no export '" + symbol + "'" + (why.empty() ? "" : ": " + why);
        }
    }
    dlclose(handle);  // the reference RTLD_NOLOAD took; the host keeps its own
    return result;
}

} // namespace zq::dynload
