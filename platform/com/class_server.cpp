/*
 * Turns a table of ClassTemplate entries into class factories, and writes or removes the
 * registrations by which CoCreateInstance finds the module. GetClassObject looks the class up and
 * hands out a ClassFactory, whose CreateInstance calls the entry's create function; both results
 * pass through HandOut, which settles ownership. Factories and objects count themselves through
 * CBaseObject, and CanUnloadNow combines that count with the one LockServer keeps.
 */
#include "platform/com/class_server.h"

#include <algorithm>

#include "platform/com/boundary.h"
#include "platform/com/runtime.h"
#include "platform/system/module.h"
#include "platform/system/registration_store.h"
#include "platform/system/text.h"

namespace sonavex {
namespace {

std::atomic<int32_t> g_serverLocks{0};

/// Passes a new object's ownership to the reference handed out, if it offers the interface.
HRESULT HandOut(std::unique_ptr<CUnknown> object, const GUID& iid, void** out) {
    if (!object) return E_OUTOFMEMORY;
    // A new object holds no references, and a successful query adds the caller's. On failure
    // nobody holds one, so the unique_ptr still destroys the object.
    const HRESULT result = object->NonDelegatingQueryInterface(iid, out);
    if (Succeeded(result)) static_cast<void>(object.release());
    return result;
}

class ClassFactory final : public ComObject<IClassFactory> {
public:
    explicit ClassFactory(const ClassTemplate& served) : ComObject(nullptr), m_class(served) {}

    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Under aggregation, any other interface would count its references on the outer object
        // and leave the new one with none of its own.
        if (outer && iid != IUnknown::kIid) return E_NOINTERFACE;
        return CatchAtBoundary([&] { return HandOut(m_class.create(outer), iid, out); });
    }

    HRESULT LockServer(int32_t lock) override {
        g_serverLocks += lock ? 1 : -1;
        return S_OK;
    }

private:
    // Refers to the entry in the caller's table, not to a copy.
    const ClassTemplate& m_class;
};

}  // namespace

HRESULT GetClassObject(std::span<const ClassTemplate> classes, const GUID& clsid, const GUID& iid,
                       void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IUnknown::kIid && iid != IClassFactory::kIid) return E_NOINTERFACE;
    const auto served = std::ranges::find(classes, clsid, &ClassTemplate::clsid);
    if (served == classes.end()) return CLASS_E_CLASSNOTAVAILABLE;
    return CatchAtBoundary(
        [&] { return HandOut(std::make_unique<ClassFactory>(*served), iid, out); });
}

HRESULT CanUnloadNow() noexcept {
    return g_serverLocks > 0 || CBaseObject::ObjectsActive() > 0 ? S_FALSE : S_OK;
}

HRESULT RegisterServer(std::span<const ClassTemplate> classes) noexcept {
    return CatchAtBoundary([classes] {
        const std::string file = WideToUtf8(ModuleFileName(ThisModule()));
        if (file.empty()) return E_FAIL;
        RegistrationStore store = RegistrationStore::Load();
        for (const ClassTemplate& served : classes) {
            store.Set(ClassKey(served.clsid), "", served.displayName);
            store.Set(InprocServerKey(served.clsid), "", file);
            store.Set(InprocServerKey(served.clsid), "ThreadingModel", "Both");
        }
        return store.Save();
    });
}

HRESULT UnregisterServer(std::span<const ClassTemplate> classes) noexcept {
    return CatchAtBoundary([classes] {
        RegistrationStore store = RegistrationStore::Load();
        bool changed = false;
        // The |= does not short-circuit, so the later classes are deleted too once one has been
        // found.
        for (const ClassTemplate& served : classes)
            changed |= store.DeleteTree(ClassKey(served.clsid));
        return changed ? store.Save() : S_OK;
    });
}

}  // namespace sonavex
