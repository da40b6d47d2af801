/*
 * Creates COM objects from modules named in the registration store, for threads that have
 * initialised COM. CoInitialize and CoUninitialize keep a count per thread, and CoCreateInstance
 * refuses a thread whose count is zero. It looks up the file of the class, loads it and passes the
 * module to the process-wide server list, which CoUninitialize purges of unused servers.
 */
#include "platform/com/runtime.h"

#include <pthread.h>

#include <cstdio>

#include "platform/system/registration_store.h"
#include "platform/system/text.h"

namespace sonavex {
namespace {

/// One count per thread. Not a thread_local, whose storage would outlive the unloaded module in
/// every host thread that had touched it.
class PerThreadCount {
public:
    PerThreadCount() : m_valid(pthread_key_create(&m_key, nullptr) == 0) {}
    ~PerThreadCount() {
        if (m_valid) pthread_key_delete(m_key);
        m_valid = false;
    }

    // The count is stored as the pointer value itself, so a thread that never set one reads null,
    // which is 0, and nothing needs freeing.
    uintptr_t Get() const {
        return m_valid ? reinterpret_cast<uintptr_t>(pthread_getspecific(m_key)) : 0;
    }
    void Set(uintptr_t count) const {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        if (m_valid) pthread_setspecific(m_key, reinterpret_cast<void*>(count));
    }

private:
    pthread_key_t m_key{};
    bool m_valid;
};

PerThreadCount g_initialisations;
ServerModules g_processServers;

}  // namespace

HRESULT CoInitialize() {
    const uintptr_t before = g_initialisations.Get();
    g_initialisations.Set(before + 1);
    return before == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (const uintptr_t count = g_initialisations.Get()) g_initialisations.Set(count - 1);
    // Runs whatever the count is, even if this thread stays initialised.
    g_processServers.FreeUnused();
}

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                         void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (g_initialisations.Get() == 0) return CO_E_NOTINITIALIZED;

    const auto file = RegistrationStore::Load().Get(InprocServerKey(clsid), "");
    if (!file || !(context & kInprocServerContext)) return REGDB_E_CLASSNOTREG;
    LoadedModule module = LoadedModule::Load(Utf8ToWide(*file));
    if (!module) return CO_E_DLLNOTFOUND;
    return g_processServers.CreateInstance(std::move(module), clsid, outer, iid, out);
}

ServerModules& ProcessServers() {
    return g_processServers;
}

std::string ClassKey(const GUID& clsid) {
    // The text takes 38 characters and a terminator; a Data1 of 0x1A prints as 0000001A.
    // Registration and lookup both build their keys here, so they agree.
    char text[40];
    const uint8_t* tail = clsid.Data4;
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  clsid.Data1, clsid.Data2, clsid.Data3, tail[0], tail[1], tail[2], tail[3],
                  tail[4], tail[5], tail[6], tail[7]);
    return std::string("HKEY_CLASSES_ROOT\\CLSID\\") + text;
}

std::string InprocServerKey(const GUID& clsid) {
    return ClassKey(clsid) + "\\InprocServer32";
}

}  // namespace sonavex
