#pragma once

#include <mutex>
#include <vector>

#include "platform/system/module.h"
#include "sonavex/com.h"

namespace sonavex {

/// Keeps in-process COM servers loaded, one reference each, for as long as they have objects.
/// Safe to use from several threads.
class ServerModules {
public:
    ServerModules() = default;
    /// Frees the servers that allow it. The others stay loaded, since their objects still live.
    ~ServerModules();

    /// Creates an object of a freshly loaded module and keeps the module. E_UNEXPECTED when it
    /// lacks the COM entry points, E_FAIL when it does not serve the class, otherwise the answer
    /// of its class factory.
    HRESULT CreateInstance(LoadedModule module, const GUID& clsid, IUnknown* outer, const GUID& iid,
                           void** out);

    void FreeUnused();
    /// Passes every server that is still held to a longer-lived list.
    void HandOverTo(ServerModules& heir);

private:
    struct ComModuleRecord {
        LoadedModule module;
        DllCanUnloadNowFn canUnloadNow;
    };

    void Keep(ComModuleRecord record);

    std::mutex m_mutex;
    std::vector<ComModuleRecord> m_records;
};

}  // namespace sonavex
