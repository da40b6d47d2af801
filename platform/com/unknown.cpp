/*
 * Hands out an object's own IUnknown and destroys the object on its last release.
 */
#include "platform/com/unknown.h"

namespace sonavex {

HRESULT CUnknown::NonDelegatingQueryInterface(const GUID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IUnknown::kIid) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(&m_inner);
    NonDelegatingAddRef();
    return S_OK;
}

uint32_t CUnknown::NonDelegatingRelease() {
    // Copied first, since no member may be read after the delete.
    const uint32_t remaining = --m_references;
    if (remaining == 0) delete this;
    return remaining;
}

}  // namespace sonavex
