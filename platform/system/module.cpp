#include "platform/system/module.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/system/text.h"

namespace sonavex {
namespace {

// The dynamic linker's handle of a module is the address of its link map.
link_map* LinkMapContaining(const void* address) {
    Dl_info info{};
    void* map = nullptr;
    return dladdr1(address, &info, &map, RTLD_DL_LINKMAP) ? static_cast<link_map*>(map) : nullptr;
}

std::wstring AbsoluteFileName(const link_map* map) {
    if (!map) return {};
    if (map->l_name[0] == '\0') return ExecutableFileName();
    std::error_code error;
    return Utf8ToWide(std::filesystem::absolute(map->l_name, error).native());
}

// The dynamic linker serialises loading and unloading itself, but ThreadSanitizer cannot see its
// lock and reports the frees of one thread's dlclose against another thread's dlopen. Taking a lock
// of our own around both makes that order visible. Recursive, since a module's initialisers may
// load another.
std::recursive_mutex g_loaderMutex;

std::mutex g_dllDirectoryMutex;
std::wstring g_dllDirectory;

// Resolved while the module loads: a relative name loses its meaning once the host changes its
// working directory.
link_map* const g_thisModule = LinkMapContaining(&g_dllDirectory);
const std::wstring g_thisFileName = AbsoluteFileName(g_thisModule);

std::wstring DllDirectory() {
    const std::lock_guard lock(g_dllDirectoryMutex);
    return g_dllDirectory;
}

}  // namespace

ModuleHandle ThisModule() {
    return reinterpret_cast<ModuleHandle>(g_thisModule);
}

std::wstring ModuleFileName(ModuleHandle module) {
    if (module == ThisModule()) return g_thisFileName;
    return AbsoluteFileName(reinterpret_cast<const link_map*>(module));
}

std::wstring ExecutableFileName() {
    std::error_code error;
    return Utf8ToWide(std::filesystem::read_symlink("/proc/self/exe", error).native());
}

std::wstring FolderOf(const std::wstring& fileName) {
    const std::size_t separator = fileName.rfind(L'/');
    return separator == std::wstring::npos ? std::wstring() : fileName.substr(0, separator + 1);
}

void SetDllDirectory(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    const std::lock_guard lock(g_dllDirectoryMutex);
    g_dllDirectory = std::move(folder);
}

void PinModuleContaining(const void* address) {
    const link_map* map = LinkMapContaining(address);
    if (!map || map->l_name[0] == '\0') return;
    const std::lock_guard lock(g_loaderMutex);
    if (void* handle = dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose(handle);
}

LoadedModule LoadedModule::Load(const std::wstring& file) {
    if (file.empty()) return {};
    if (FolderOf(file).empty()) {
        for (const std::wstring& folder : {FolderOf(ExecutableFileName()), DllDirectory()}) {
            if (folder.empty()) continue;
            if (LoadedModule module = Open(folder + file)) return module;
        }
    }
    return Open(file);
}

LoadedModule LoadedModule::Open(const std::wstring& file) {
    LoadedModule module;
    const std::lock_guard lock(g_loaderMutex);
    void* handle = dlopen(WideToUtf8(file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) dlerror();  // the host must not find our failure in its next dlerror
    module.m_handle.reset(static_cast<ModuleHandle>(handle));
    return module;
}

void* LoadedModule::FindAddress(const char* name) const {
    if (!m_handle) return nullptr;
    void* address = dlsym(Handle(), name);
    if (!address) {
        dlerror();
        return nullptr;
    }
    return reinterpret_cast<ModuleHandle>(LinkMapContaining(address)) == Handle() ? address
                                                                                  : nullptr;
}

void LoadedModule::Unload::operator()(ModuleHandle module) const {
    const std::lock_guard lock(g_loaderMutex);
    dlclose(module);
}

}  // namespace sonavex
