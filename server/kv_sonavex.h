/*
 * Declares the manager through which a host lists and creates effects; it adds no fields to its
 * base.
 */
#pragma once

#include <memory>

#include "platform/com/unknown.h"
#include "sonavex/manager.h"

namespace sonavex {

/// The effect manager: the one COM class of the module.
class KvSonavex final : public ComObject<IKvSonavex> {
public:
    static std::unique_ptr<CUnknown> CreateInstance(IUnknown* outer);

    explicit KvSonavex(IUnknown* outer) : ComObject(outer) {}

    HRESULT GetCategories(uint32_t* ids, uint32_t* count) override;
    HRESULT GetEffectsInCategory(uint32_t category, DSP_ID* ids, uint32_t* count) override;
    // On success the caller owns the effect; after a failure a non-null `out` points to null.
    HRESULT CreateEffect(DSP_ID id, IEffectInstance** out) override;
    HRESULT SetLibraryFolder(const wchar_t* folder) override;
};

}  // namespace sonavex
