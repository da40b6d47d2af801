/*
 * Connects a pitch-shifting engine to the planar effect framework and gives it two float
 * parameters. Configure creates the engine's channels for the current rate and channel count, and
 * ProcessBlock hands it each block. Parameter access, processing and Reset take the same lock, so
 * a parameter set from another thread waits until the running ProcessData call is done.
 */
#include "effects/timepitch/pitch_shift_v2/fx_pitch_shift_v2.h"

#include <cmath>

#include "sonavex/params/pitch_shift_v2.h"

namespace sonavex {
namespace {

using namespace params::pitch_shift_v2;

constexpr ParamSpec kParams[] = {
    {208, ValueType::kFloat, Display::kRange, Unit::kSemitones, 6, -6, 0.01, 0},
    {209, ValueType::kFloat, Display::kRange, Unit::kNone, 1, 0, 0.1, 0.5},
};

/// Its stretchers and splitters take more than the limit beyond 768000 samples a second in all
/// channels (eight at 96 kHz), as measured.
constexpr double kHeldSeconds =
    static_cast<double>(kMostBytesPerFormat) / (sizeof(float) * 768000.0);

}  // namespace

FxPitchShiftv2::FxPitchShiftv2()
    : PlanarEffect(DSP_ID_PITCH_SHIFT_V2,
                   {.params = kParams, .takesInterleaved = true, .takesNullWhenEmpty = true}) {}

HRESULT FxPitchShiftv2::CheckFormat(const AudioFormat& format) const {
    const bool fits = FitsInMemory(format, kHeldSeconds);
    return RealTimeStretcher::WorksAt(format.nSamplesPerSec) && fits ? S_OK : E_INVALIDARG;
}

HRESULT FxPitchShiftv2::Configure() {
    m_engine.CreateChannels(SampleRate(), Channels());
    return S_OK;
}

HRESULT FxPitchShiftv2::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    // Checked ahead of the index, so before initialisation even an unknown index gives E_FAIL.
    if (!m_initialised) return E_FAIL;
    if (index > kTransientPreservation) return E_INVALIDARG;
    const auto amount = ReadParam<float>(value);
    // Infinities and NaN are turned away before they reach the engine; a finite amount is passed
    // on as it is.
    if (!std::isfinite(amount)) return E_INVALIDARG;
    index == kPitch ? m_engine.SetPitch(amount) : m_engine.SetTransientPreservation(amount);
    return S_OK;
}

HRESULT FxPitchShiftv2::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    if (index > kTransientPreservation) return E_INVALIDARG;
    return WriteParam<float>(
        value, index == kPitch ? m_engine.GetSemitones() : m_engine.GetTransientPreservation());
}

HRESULT FxPitchShiftv2::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                                    int32_t* outBytes) {
    const CAutoLock lock(m_lock);
    // Output room for less than one frame is refused before the base class sees the call. Null
    // pointers and the uninitialised state are left for the base class to answer.
    if (m_initialised && out && outBytes && *outBytes < m_inputFormat.nBlockAlign)
        return E_INVALIDARG;
    return PlanarEffect::ProcessData(in, inBytes, out, outBytes);
}

HRESULT FxPitchShiftv2::Reset() {
    const CAutoLock lock(m_lock);
    // Runs under the lock, so the engine's state is not cleared in the middle of a block.
    m_engine.Reset();
    return S_OK;
}

HRESULT FxPitchShiftv2::ProcessBlock(PlanarBlock& block) {
    m_engine.Process(block);
    return S_OK;
}

}  // namespace sonavex
