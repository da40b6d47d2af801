/*
 * Lists the effects by category and creates them for the host. Categories are plain indices into
 * kCategories, so a number from GetCategories goes straight into GetEffectsInCategory.
 * CreateEffect chooses the treatment of bad samples from the effect table, wraps the new effect
 * and gives the host the bare pointer to own.
 */
#include "server/kv_sonavex.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "framework/library_loading.h"
#include "platform/com/boundary.h"
#include "platform/numeric/real_transform.h"
#include "platform/system/float_mode.h"
#include "server/effect_table.h"
#include "server/guarded_effect.h"

namespace sonavex {
namespace {

struct EffectCategory {
    uint32_t count;
    std::array<DSP_ID, kMaxListedIds> ids;
};

constexpr std::array<EffectCategory, 5> kCategories{{
    {5,
     {DSP_ID_VOLUME_BOOST, DSP_ID_FADE, DSP_ID_VOLUME_LEVELER, DSP_ID_PAN_RAMP, DSP_ID_GAIN_RAMP}},
    {2, {DSP_ID_TIME_STRETCH, DSP_ID_PITCH_SHIFT}},
    {1, {DSP_ID_EQUALISER}},
    {3, {DSP_ID_ROOM_REVERB, DSP_ID_SILENCE, DSP_ID_NOISE}},
    {5,
     {DSP_ID_NOISE_REDUCTION, DSP_ID_TELEPHONE_VOICE, DSP_ID_RADIO_VOICE, DSP_ID_REVERSE,
      DSP_ID_VOICE_REMOVAL}},
}};

}  // namespace

std::unique_ptr<CUnknown> KvSonavex::CreateInstance(IUnknown* outer) {
    // The transforms are set up before the manager exists, and so before it can create an effect.
    numeric::InitialiseTransforms();
    return std::make_unique<KvSonavex>(outer);
}

HRESULT KvSonavex::GetCategories(uint32_t* ids, uint32_t* count) {
    if (!ids || !count) return E_POINTER;
    *count = kCategories.size();
    // Writes 0 to 4, so the host's array needs room for five.
    std::iota(ids, ids + kCategories.size(), 0u);
    return S_OK;
}

HRESULT KvSonavex::GetEffectsInCategory(uint32_t category, DSP_ID* ids, uint32_t* count) {
    if (!ids || !count) return E_POINTER;
    *count = 0;
    if (category >= kCategories.size()) return E_INVALIDARG;
    *count = kCategories[category].count;
    // Entries past the count are padding and stay out of the host's array.
    std::copy_n(kCategories[category].ids.begin(), kCategories[category].count, ids);
    return S_OK;
}

HRESULT KvSonavex::CreateEffect(DSP_ID id, IEffectInstance** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsAssignedEffectId(id)) return E_INVALIDARG;
    const ScopedFlushToZero floatMode;  // also undoes what loading a companion module may set
    return CatchAtBoundary([=] {
        const BadSamples badSamples = IsMemoryless(id) ? BadSamples::kPassed : BadSamples::kZeroed;
        *out = Guard(ConstructEffect(id), badSamples).release();
        return S_OK;
    });
}

HRESULT KvSonavex::SetLibraryFolder(const wchar_t* folder) {
    if (!folder) return E_POINTER;
    return CatchAtBoundary([folder] {
        // Without the qualifier, the name would find the member function instead of the one in the
        // namespace.
        sonavex::SetLibraryFolder(folder);
        return S_OK;
    });
}

}  // namespace sonavex
