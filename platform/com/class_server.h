#pragma once

#include <memory>
#include <span>

#include "platform/com/unknown.h"

// What the Dll* entry points of a module forward to. Every module that links this code has object
// and lock counts of its own.

namespace sonavex {

/// One class that a module serves.
struct ClassTemplate {
    const char* displayName;
    GUID clsid;
    std::unique_ptr<CUnknown> (*create)(IUnknown* outer);
};

/// The usual `ClassTemplate::create`.
template <typename Object>
std::unique_ptr<CUnknown> CreateComObject(IUnknown* outer) {
    return std::make_unique<Object>(outer);
}

/// Hands out a new class factory. `classes` must live as long as the module.
HRESULT GetClassObject(std::span<const ClassTemplate> classes, const GUID& clsid, const GUID& iid,
                       void** out) noexcept;

/// S_FALSE while the server is locked or any of its objects or factories lives.
HRESULT CanUnloadNow() noexcept;

HRESULT RegisterServer(std::span<const ClassTemplate> classes) noexcept;
HRESULT UnregisterServer(std::span<const ClassTemplate> classes) noexcept;

}  // namespace sonavex
