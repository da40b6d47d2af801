/*
 * Multiplies every channel by one gain and limits the result to the range -1 to 1. SetParam turns
 * the decibels into m_gain once, so ProcessBlock only reads it, while m_boost_db is kept to answer
 * GetParam. Audio passes through the planar path alone, as ProcessData answers E_NOTIMPL.
 */
#include "effects/dynamics/volume_boost/fx_volume_boost.h"

#include <algorithm>
#include <limits>

#include "dsp/decibels.h"
#include "platform/numeric/vector_math.h"
#include "sonavex/params/volume_boost.h"

namespace sonavex {
namespace {

using namespace params::volume_boost;

constexpr ParamSpec kParams[] = {
    {20, ValueType::kInt32, Display::kRange, Unit::kDecibels, 12, 0, 1, 0},
};

}  // namespace

FxVolumeBoost::FxVolumeBoost()
    : PlanarEffect(DSP_ID_VOLUME_BOOST, {.params = kParams, .maxChannels = UINT16_MAX}) {}

HRESULT FxVolumeBoost::GetInputType(AudioFormat* format) {
    *format = m_inputFormat;  // all zero before the first format
    return S_OK;
}

HRESULT FxVolumeBoost::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    if (index != kBoost) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    m_boost_db = ReadParam<int16_t>(value);
    // An infinite gain would turn silence into NaN.
    m_gain = std::min(DbToGain(static_cast<float>(m_boost_db)), std::numeric_limits<float>::max());
    return S_OK;
}

HRESULT FxVolumeBoost::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    if (index != kBoost) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    return WriteParam<int32_t>(value, m_boost_db);
}

HRESULT FxVolumeBoost::ProcessBlock(PlanarBlock& block) {
    for (std::size_t c = 0; c < block.channels; ++c) {
        // Scaling can pass full scale, so the clamp follows, in place on the output: 0.5 at 12 dB
        // is about 1.99 and leaves as 1.
        numeric::Scale(block.In(c), m_gain, block.Out(c));
        numeric::Clamp(block.Out(c), -1.0f, 1.0f, block.Out(c));
    }
    return S_OK;
}

}  // namespace sonavex
