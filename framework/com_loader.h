#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/runtime.h"
#include "platform/com/server_modules.h"

namespace sonavex {

/// Creates in-process COM objects from files that it knows by name, without registration. Other
/// classes, and files that do not load, fall back to CoCreateInstance. Safe to use from several
/// threads.
class CComLoader {
public:
    CComLoader() = default;
    /// Modules whose objects still live stay loaded until a later CoUninitialize finds them idle.
    ~CComLoader();

    /// The folder is put in front of each file name as it stands, so it ends with a separator.
    HRESULT SetFolder(const wchar_t* folder);
    /// Of two mappings for one class the first counts.
    HRESULT AddMapping(const GUID& clsid, const wchar_t* fileName);

    /// A `fileName` takes the place of the folder and the mapping.
    HRESULT CreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                           void** out, const wchar_t* fileName = nullptr);

    /// Null when creation fails.
    template <typename Interface>
    ComPtr<Interface> Create(const GUID& clsid) {
        void* object = nullptr;
        const HRESULT result =
            CreateInstance(clsid, nullptr, kInprocServerContext, Interface::kIid, &object);
        return ComPtr<Interface>(Succeeded(result) ? static_cast<Interface*>(object) : nullptr);
    }

    HRESULT FreeUnused();

private:
    struct ComClassEntry {
        GUID clsid;
        std::wstring fileName;
    };

    /// Empty for a class without a mapping.
    std::wstring PathOf(const GUID& clsid);

    ServerModules m_modules;
    std::mutex m_tableLock;
    std::wstring m_folder;
    std::vector<ComClassEntry> m_classes;
};

}  // namespace sonavex
