// Exports of module libraries found by name at run time. A module that uses
// another module's functions never links that library: it asks here, at the
// moment it needs them, and gets null when the other module is not loaded or
// not initialised (the host has not yet seen its Init accept the load, or has
// already begun to free it). Nothing here ever loads a library.
#pragma once

#include <string>

namespace zq::dynload {

// The host marks a library (its dlopen handle) once its Init accepted the
// load, and forgets it before it frees the library.
void MarkInitialised(void* handle);
void ForgetInitialised(void* handle);
bool IsInitialised(void* handle);

struct ExportLookup {
    void* address = nullptr;  // null when not found
    std::string error;        // why it was not found; empty when found
    explicit operator bool() const { return address != nullptr; }
};

// The address of `symbol` in the loaded and initialised library `library`: a
// file name ("libzqTodo.so", matched against the files of the libraries in
// the process) or a path. The address stays valid while the host keeps the library
// loaded, that is until the caller's own phase 2.
ExportLookup FindExport(const std::string& library, const std::string& symbol);

// The same, typed: FindFunction<int(int)>("libzqTodo.so", "Task_Add").
template <class Fn>
Fn* FindFunction(const std::string& library, const std::string& symbol, std::string* error = nullptr)
{
    ExportLookup found = FindExport(library, symbol);
    if (error)
        *error = std::move(found.error);
    return reinterpret_cast<Fn*>(found.address);
}

} // namespace zq::dynload
