/*
 * Carries a block from the host to an effect's ProcessBlock and reports the outcome. A format has
 * to be accepted and configured first, because every block is refused until then. Interleaved data
 * is split into the effect's own planes, sent through the planar path and joined again, so both
 * entries share one set of checks and one way of counting output. The effect's traits and its
 * current output kind decide which arguments are required and which error comes first.
 */
#include "framework/planar_effect.h"

#include <algorithm>
#include <mutex>

#include "framework/buffer_sizes.h"
#include "framework/diagnostics.h"

namespace sonavex {

HRESULT PlanarEffect::SetInputType(const AudioFormat* format) {
    const CFloatFormatCheck check(format);
    const CAutoLock lock(m_lock);
    // Cleared before any test, so each early return leaves the effect refusing blocks even if an
    // earlier format had been accepted.
    m_initialised = false;
    if (!check.isFloat || !IsWellFormed(*format, m_traits.maxChannels)) {
        TraceMessage("->E_INVALIDARG: %i ch, %s float", format->nChannels,
                     check.isFloat ? "" : "not");
        return E_INVALIDARG;
    }
    if (const HRESULT result = CheckFormat(*format); Failed(result)) return result;
    m_inputFormat = *format;
    const HRESULT result = Configure();
    m_initialised = Succeeded(result);
    return result;
}

HRESULT PlanarEffect::GetInputType(AudioFormat* format) {
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    *format = m_inputFormat;
    return S_OK;
}

HRESULT PlanarEffect::GetBufferInfo(BufferInfo* info) {
    if (!m_initialised) return E_FAIL;
    info->flags = kDefaultBufferFlags;
    info->flags2 = kDefaultBufferFlags2;
    const BlockFrames frames = PreferredBlock();
    SetBufferFrames(*info, m_inputFormat, frames.in, frames.out);
    return S_OK;
}

HRESULT PlanarEffect::GetParamCount(uint32_t* count) {
    *count = static_cast<uint32_t>(m_traits.params.size());
    return S_OK;
}

HRESULT PlanarEffect::GetParamInfo(uint32_t index, ParamInfo* info) {
    return DescribeParam(m_traits.params, index, *info);
}

// With a byte rate of 384000, a block alignment of 8 and a divisor of 100, this gives 3840 bytes
// and so 480 frames. Both divisions round down, hence the minimum of one. The divisor and the
// alignment must not be zero.
std::size_t PlanarEffect::FramesInFractionOfSecond(uint32_t divisor) const {
    return std::max<std::size_t>(
        BytesPerSecond(m_inputFormat) / divisor / m_inputFormat.nBlockAlign, 1);
}

HRESULT PlanarEffect::CheckArguments(bool hasInput, int64_t inBytes, bool hasOutput,
                                     int32_t* outBytes) const {
    const HRESULT result = FirstRefusal(hasInput, inBytes, hasOutput, outBytes);
    if (Failed(result) && outBytes && m_traits.refusals.reportsNoOutput) *outBytes = 0;
    return result;
}

// The order of the tests decides which error a host gets when several things are wrong at once.
// Each pointer is tested before it is read, so `*outBytes` is reached only when the output kind
// has made it mandatory.
HRESULT PlanarEffect::FirstRefusal(bool hasInput, int64_t inBytes, bool hasOutput,
                                   const int32_t* outBytes) const {
    const Output output = OutputKind();
    const Refusals& refusals = m_traits.refusals;
    const bool needsOutBytes = m_traits.alwaysNeedsOutBytes || output != Output::kNone;
    if (refusals.uninitialisedFirst) {
        if (!outBytes && needsOutBytes) return E_POINTER;
        if (!m_initialised) return E_FAIL;
    }
    if (!hasInput && !(inBytes == 0 && m_traits.takesNullWhenEmpty)) return refusals.missingBuffer;
    if (!outBytes && m_traits.alwaysNeedsOutBytes) return E_POINTER;
    if (output != Output::kNone && !hasOutput) return refusals.missingBuffer;
    if (output != Output::kNone && !outBytes) return E_POINTER;
    // The count arrives as 64 bits so that a uint32_t from ProcessPlanar, say 3000000000, is still
    // seen as too large instead of turning negative.
    if (inBytes < 0 || inBytes > INT32_MAX || (output != Output::kNone && *outBytes < 0))
        return E_INVALIDARG;
    if (!m_initialised) return E_FAIL;
    // Only a same-length effect needs room for the whole input; a variable one is given the room
    // there is and keeps within it.
    return output == Output::kSameLength && *outBytes < inBytes ? E_INVALIDARG : S_OK;
}

HRESULT PlanarEffect::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                                  int32_t* outBytes) {
    if (!m_traits.takesInterleaved) return CAFxInst::ProcessData(in, inBytes, out, outBytes);
    // Held to the end because the plane buffers are members. ProcessPlanar locks m_lock again on
    // this thread when locksProcessing is set, so the lock has to allow re-entry.
    const CAutoLock lock(m_lock);
    if (const HRESULT result = CheckArguments(in != nullptr, inBytes, out != nullptr, outBytes);
        Failed(result))
        return result;

    const int32_t frameBytes = m_inputFormat.nBlockAlign;
    const Output output = OutputKind();
    m_inputPlanes.Reserve(inBytes / frameBytes);
    m_inputPlanes.DeinterleaveToFloat(in, Channels(), 32, inBytes / frameBytes);
    uint8_t* const* inPlanes = in ? m_inputPlanes.Planes() : nullptr;  // may mean the end
    if (output == Output::kNone) return ProcessPlanar(inPlanes, inBytes, nullptr, outBytes);

    // For variable output the capacity is taken from `*outBytes` now, since ProcessPlanar replaces
    // that number with the bytes produced, which the interleaving below then uses.
    m_outputPlanes.Reserve((output == Output::kSameLength ? inBytes : *outBytes) / frameBytes);
    const HRESULT result = ProcessPlanar(inPlanes, inBytes, m_outputPlanes.Planes(), outBytes);
    if (Succeeded(result)) m_outputPlanes.Interleave(Channels(), 32, *outBytes / frameBytes, out);
    return result;
}

HRESULT PlanarEffect::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                                    uint8_t* const* outPlanes, int32_t* outBytes) {
    std::unique_lock lock(m_lock, std::defer_lock);
    if (m_traits.locksProcessing) lock.lock();
    // Without initialisation the stored format says nothing reliable about the planes, so no
    // channels are assumed.
    const std::size_t channels = m_initialised ? Channels() : 0;
    const Output output = OutputKind();
    const bool hasOutput = output != Output::kNone && HasPlanes(outPlanes, channels);
    if (const HRESULT result =
            CheckArguments(HasPlanes(inPlanes, channels), inBytes, hasOutput, outBytes);
        Failed(result))
        return result;

    // The checks have passed, so the effect is initialised and the alignment comes from an
    // accepted format.
    const std::size_t frameBytes = m_inputFormat.nBlockAlign;
    // Room starts at 0 and stays there for Output::kNone, which makes Out return empty spans
    // without touching the output planes.
    PlanarBlock block{inPlanes, outPlanes, channels, inBytes / frameBytes, 0};
    if (output == Output::kSameLength) block.roomFrames = block.frames;
    if (output == Output::kVariable)
        block.roomFrames = static_cast<std::size_t>(*outBytes) / frameBytes;

    const HRESULT result = ProcessBlock(block);
    // After a failure the host's count is left as it was.
    if (Succeeded(result) && outBytes) {
        *outBytes = static_cast<int32_t>(
            output == Output::kSameLength ? inBytes : block.producedFrames * frameBytes);
    }
    return result;
}

}  // namespace sonavex
