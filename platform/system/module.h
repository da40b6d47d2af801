#pragma once

#include <memory>
#include <string>

namespace sonavex {

/// Identifies a loaded module. Loading one file twice gives the same handle.
using ModuleHandle = struct ModuleTag*;

/// The module (or executable) that this code is linked into.
ModuleHandle ThisModule();

/// The absolute file name of a module, or an empty text when it cannot be read.
std::wstring ModuleFileName(ModuleHandle module);
std::wstring ExecutableFileName();

/// The folder of a file name with its closing '/', or an empty text for a bare name.
std::wstring FolderOf(const std::wstring& fileName);

/// Sets the folder in which LoadedModule::Load looks for bare names. It is this layer's own
/// value: neither the environment nor the working directory changes.
void SetDllDirectory(std::wstring folder);

/// Keeps the module that holds `address` loaded until the process ends.
void PinModuleContaining(const void* address);

/// Owns one load reference of a module, whose symbols stay private to it.
class LoadedModule {
public:
    /// A bare name is looked for beside the executable, in the DLL directory and then by the
    /// system's rules, never in the working directory. The result is empty when loading fails.
    static LoadedModule Load(const std::wstring& file);

    explicit operator bool() const { return m_handle != nullptr; }
    ModuleHandle Handle() const { return m_handle.get(); }

    /// The module's own entry point of that name, not a dependency's; null when it has none.
    template <typename FunctionPointer>
    FunctionPointer Find(const char* name) const {
        return reinterpret_cast<FunctionPointer>(FindAddress(name));
    }

    /// Gives up the reference without unloading: the module stays until the process ends.
    void Abandon() { static_cast<void>(m_handle.release()); }

private:
    struct Unload {
        void operator()(ModuleHandle module) const;
    };

    static LoadedModule Open(const std::wstring& file);
    void* FindAddress(const char* name) const;

    std::unique_ptr<ModuleTag, Unload> m_handle;
};

}  // namespace sonavex
