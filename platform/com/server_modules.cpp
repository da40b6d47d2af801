/*
 * Calls a loaded module's COM entry points to create objects, and decides from its DllCanUnloadNow
 * how long the module is held. CreateInstance passes modules to Keep, FreeUnused drops them, and
 * HandOverTo or the destructor deals with the rest.
 */
#include "platform/com/server_modules.h"

#include <algorithm>
#include <utility>

#include "platform/com/com_ptr.h"

namespace sonavex {

ServerModules::~ServerModules() {
    FreeUnused();
    for (ComModuleRecord& record : m_records) record.module.Abandon();
}

HRESULT ServerModules::CreateInstance(LoadedModule module, const GUID& clsid, IUnknown* outer,
                                      const GUID& iid, void** out) {
    const auto getClassObject = module.Find<DllGetClassObjectFn>("DllGetClassObject");
    const auto canUnloadNow = module.Find<DllCanUnloadNowFn>("DllCanUnloadNow");
    if (!getClassObject || !canUnloadNow) return E_UNEXPECTED;

    void* classObject = nullptr;
    if (Failed(getClassObject(clsid, IClassFactory::kIid, &classObject)) || !classObject) {
        return E_FAIL;
    }
    ComPtr<IClassFactory> factory(static_cast<IClassFactory*>(classObject));
    const HRESULT result = factory->CreateInstance(outer, iid, out);
    // The factory may itself count as a live object, so it goes before canUnloadNow is asked.
    factory.reset();

    if (Succeeded(result) || canUnloadNow() != S_OK) Keep({std::move(module), canUnloadNow});
    return result;
}

void ServerModules::FreeUnused() {
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_records, [](const auto& record) { return record.canUnloadNow() == S_OK; });
}

void ServerModules::HandOverTo(ServerModules& heir) {
    const std::lock_guard lock(m_mutex);
    // Keep takes the heir's lock while this one is held, so the heir must be another list.
    for (ComModuleRecord& record : m_records) heir.Keep(std::move(record));
    m_records.clear();
}

void ServerModules::Keep(ComModuleRecord record) {
    const std::lock_guard lock(m_mutex);
    const auto sameModule = [&](const ComModuleRecord& kept) {
        return kept.module.Handle() == record.module.Handle();
    };
    // A second record of a module is dropped: two creations from one module leave one entry.
    if (std::ranges::none_of(m_records, sameModule)) m_records.push_back(std::move(record));
}

}  // namespace sonavex
