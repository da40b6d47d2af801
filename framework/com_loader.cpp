#include "framework/com_loader.h"

#include <algorithm>
#include <utility>

#include "platform/com/boundary.h"

namespace sonavex {

CComLoader::~CComLoader() {
    FreeUnused();
    // A module is usually still busy because another instance uses it too. Forgetting our
    // reference would keep it loaded for good.
    CatchAtBoundary([this] {
        m_modules.HandOverTo(ProcessServers());
        return S_OK;
    });
}

HRESULT CComLoader::SetFolder(const wchar_t* folder) {
    if (!folder) return E_POINTER;
    const std::lock_guard lock(m_tableLock);
    return CatchAtBoundary([&] {
        m_folder = folder;
        return S_OK;
    });
}

HRESULT CComLoader::AddMapping(const GUID& clsid, const wchar_t* fileName) {
    if (!fileName) return E_POINTER;
    const std::lock_guard lock(m_tableLock);
    m_classes.push_back({clsid, fileName});
    return S_OK;
}

HRESULT CComLoader::CreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context,
                                   const GUID& iid, void** out, const wchar_t* fileName) {
    if (!out) return E_POINTER;
    *out = nullptr;
    LoadedModule module = LoadedModule::Load(fileName ? fileName : PathOf(clsid));
    if (!module) return CoCreateInstance(clsid, outer, context, iid, out);
    return m_modules.CreateInstance(std::move(module), clsid, outer, iid, out);
}

HRESULT CComLoader::FreeUnused() {
    m_modules.FreeUnused();
    return S_OK;
}

std::wstring CComLoader::PathOf(const GUID& clsid) {
    const std::lock_guard lock(m_tableLock);
    const auto entry = std::ranges::find(m_classes, clsid, &ComClassEntry::clsid);
    return entry == m_classes.end() ? std::wstring() : m_folder + entry->fileName;
}

}  // namespace sonavex
