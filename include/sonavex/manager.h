#pragma once

#include <cstdint>

#include "sonavex/com.h"
#include "sonavex/effect.h"

namespace sonavex {

/// The one class that the module's DllGetClassObject serves.
inline constexpr GUID CLSID_KvSonavex{
    0x5B1E7C40, 0x93D2, 0x4F6A, {0x8C, 0x15, 0x2E, 0x9A, 0x70, 0xD4, 0xB3, 0xF1}};

/// The number of ids that GetCategories and GetEffectsInCategory may write.
inline constexpr uint32_t kMaxListedIds = 5;

/// The effect manager. It has no state of its own and may be used from any thread.
class IKvSonavex : public IUnknown {
public:
    static constexpr GUID kIid{
        0x7F3A9D12, 0xC84B, 0x4E05, {0xA6, 0xD1, 0x93, 0xB2, 0xE0, 0xF5, 0xC7, 0x18}};

    virtual HRESULT GetCategories(uint32_t* ids, uint32_t* count) = 0;
    /// Only ids 0 to 15 are listed; the others are created by number.
    virtual HRESULT GetEffectsInCategory(uint32_t category, DSP_ID* ids, uint32_t* count) = 0;
    /// The caller owns the effect and deletes it. It does not keep the module loaded.
    virtual HRESULT CreateEffect(DSP_ID id, IEffectInstance** out) = 0;
    /// Names the folder from which effects created afterwards load KvSonavexEx.dll, for the whole
    /// process. An empty text means the module's own folder again.
    virtual HRESULT SetLibraryFolder(const wchar_t* folder) = 0;

protected:
    ~IKvSonavex() = default;
};

}  // namespace sonavex
