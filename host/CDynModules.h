// CDynModules: the module libraries, loaded with dlopen in the order their
// declared needs give; the phases of Init, request broadcasting and unloading.
#pragma once

#include "host/ModuleOrder.h"

#include "protocol/DynProtocol.h"

#include <functional>
#include <vector>

class CDynModules
{
public:
    CDynModules() = default;
    ~CDynModules();
    CDynModules(const CDynModules&) = delete;
    CDynModules& operator=(const CDynModules&) = delete;

    // The services table handed to Init, whether a connection is open (loading
    // is refused then) and how names become absolute paths.
    // registrations: a count of everything registered so far, so that a module
    // failing phase 1 without registering anything is freed at once.
    void Setup(s_DynServices* services, std::function<bool()> isConnected, std::function<QString(const QString&)> absolutePath,
               std::function<std::size_t()> registrations = {});

    // One library; while a batch is open it is only noted and loads with
    // the batch. False when it was refused or did not load.
    bool Load(const QString& name);
    // Libraries loaded together: each opened and its declaration read, then
    // phase 1 in the order the declarations give (else the order given);
    // one whose needed module is missing, and modules that need each other,
    // are refused with a log line naming them. False when any did not load.
    bool LoadAll(const QStringList& names);

    // The dload lines of a start-up script load as one batch: opened, Load
    // notes the libraries; Load() loads them, and a batch left unloaded
    // (the script failed) loads nothing.
    class Batch
    {
    public:
        explicit Batch(CDynModules& modules);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool Load();

    private:
        CDynModules& m_modules;
    };

    bool Signal(s_DynModule& module, int phase, bool check);
    bool SignalAll(int phase, bool check);
    void Broadcast(const s_DynMessage* message);
    // Frees every library (after Qt's deferred deletions have run, so no
    // object of a module outlives its code) and empties the list.
    void UnloadAll();
    void List() const;
    // The menu resource `menuID` of the module that holds `owner` (an address
    // in it: a view's class or open function), else of the first module in
    // load order that has one; null when none has it (logged).
    const s_DynMenuResource* FindMenuResource(std::int32_t menuID, const void* owner) const;

    int GetSize() const { return static_cast<int>(m_modules.size()); }
    const s_DynModule& GetAt(int index) const { return m_modules.at(static_cast<std::size_t>(index)); }

private:
    // A library of one load, its declaration read, waiting for its phase 1.
    struct Opened {
        QString path;
        zq::host::ModuleDeclaration declaration;
    };
    static void FreeLibrary(void* handle);
    void Reject(void* handle, std::size_t registrationsBefore);
    bool Open(const QString& name, std::vector<Opened>& opened) const;
    bool Start(const Opened& library);
    bool NeedsLoaded(const zq::host::ModuleDeclaration& declaration) const;

    s_DynServices* m_services = nullptr;
    std::function<bool()> m_isConnected;
    std::function<QString(const QString&)> m_absolutePath;
    std::function<std::size_t()> m_registrations;
    std::vector<s_DynModule> m_modules;
    std::vector<zq::host::ModuleDeclaration> m_declarations;  // of m_modules, by index
    bool m_batchOpen = false;
    QStringList m_batch;
    // Libraries whose phase 1 failed: what they registered before failing may
    // still point into them, so they are freed with the others at unload.
    std::vector<void*> m_rejected;
};
