/*
 * Loads the effect module and gets its manager through the module's class factory. CreateEffect
 * then hands out instances that the caller owns. The manager is declared after the module, so it
 * is released before dlclose unloads its code.
 */
#include "driver/library.h"

#include <dlfcn.h>

#include "driver/error.h"

namespace sonavex::host {

Library::Library(const std::filesystem::path& file)
    : m_module(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL), [](void* module) { dlclose(module); }),
      m_manager(nullptr, [](IKvSonavex* manager) { manager->Release(); }) {
    // A unique_ptr does not call its deleter on null, so a failed dlopen leads to no dlclose.
    if (!m_module) throw Error(dlerror());
    const auto getClassObject =
        reinterpret_cast<DllGetClassObjectFn>(dlsym(m_module.get(), "DllGetClassObject"));
    if (!getClassObject) throw Error(file.string() + " is not the Sonavex library");

    void* object = nullptr;
    Check(getClassObject(CLSID_KvSonavex, IClassFactory::kIid, &object), "no class factory");
    auto* factory = static_cast<IClassFactory*>(object);
    const HRESULT result = factory->CreateInstance(nullptr, IKvSonavex::kIid, &object);
    // Released before the result is checked, so that a throw does not leak the factory.
    factory->Release();
    Check(result, "no effect manager");
    m_manager.reset(static_cast<IKvSonavex*>(object));
}

std::unique_ptr<IEffectInstance> Library::CreateEffect(DSP_ID id) const {
    IEffectInstance* effect = nullptr;
    Check(m_manager->CreateEffect(id, &effect), "the effect cannot be created");
    return std::unique_ptr<IEffectInstance>(effect);
}

std::filesystem::path DefaultLibraryFile() {
    const std::filesystem::path programFolder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // A program at /x/bin/tool looks for /x/lib/libKvSonavex.so first, whatever the working
    // directory.
    std::filesystem::path built = programFolder.parent_path() / "lib/libKvSonavex.so";
    if (std::filesystem::exists(built)) return built;
    return (programFolder / SONAVEX_MODULE_FOLDER_FROM_HOST / "libKvSonavex.so").lexically_normal();
}

}  // namespace sonavex::host
