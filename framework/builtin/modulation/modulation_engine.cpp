/*
 * Holds what the modulation effects share: format checks, parameter changes, sorting channels into
 * planes, and a blend that hides the jump when settings change. SetInputType sizes everything for
 * a format, ProcessPlanar lets the derived class render, and BlendAfterChange then eases the
 * result in from the last samples put out.
 */
#include "framework/builtin/modulation/modulation_engine.h"

#include <cmath>
#include <cstring>

#include "framework/buffer_sizes.h"

namespace sonavex {
namespace {

// The fastest modulation needs a table entry, and the slowest takes ten seconds of them.
constexpr uint32_t kMinSampleRate = 20;
constexpr uint32_t kMaxSampleRate = 768000;

}  // namespace

HRESULT ModulationEngine::CheckFormat(const AudioFormat& format) const {
    if (!IsFloatFormat(format)) return E_FAIL;
    const bool usableRate =
        format.nSamplesPerSec >= kMinSampleRate && format.nSamplesPerSec <= kMaxSampleRate;
    const bool fits = FitsInMemory(format, m_heldSeconds);
    return usableRate && fits && IsWellFormed(format, UINT16_MAX) ? S_OK : E_INVALIDARG;
}

HRESULT ModulationEngine::SetInputType(const AudioFormat& format) {
    m_format = format;
    // A low-frequency channel in fourth place is copied, not modulated, so six channels may need
    // only five planes. ProcessPlanar fills the planes by the same test, and the two have to
    // agree.
    const std::size_t modulated = format.nChannels - (IsLfe(3) ? 1 : 0);
    m_planes.resize(modulated);
    m_lastOut.assign(modulated, 0.0f);
    m_blendFrom.assign(modulated, 0.0f);
    AllocateChannels(modulated);
    // Rebuild comes before Clear, which rewinds the oscillators within the tables just sized.
    Rebuild();
    Clear();
    StartBlend();
    return S_OK;
}

HRESULT ModulationEngine::GetBufferInfo(BufferInfo& info) {
    // A tenth of a second: 38400 bytes for 48 kHz float stereo.
    info.inBytes = info.outBytes =
        static_cast<uint32_t>(std::min<uint64_t>(BytesPerSecond(m_format) / 10, INT32_MAX));
    info.inAlign = info.outAlign = m_format.nBlockAlign;
    return S_OK;
}

HRESULT ModulationEngine::GetParamInfo(uint32_t index, ParamInfo& info) const {
    DescribeParam(Params(), index, info);
    return S_OK;
}

HRESULT ModulationEngine::SetParam(uint32_t index, const void* value) {
    // The value in force again leaves the modulation where it is.
    const auto current = [this](uint32_t i, void* slot) { return GetParam(i, slot); };
    if (HoldsValue(Params(), index, value, current)) return S_OK;
    if (TakeParam(index, value)) {
        Rebuild();
        StartBlend();
    }
    return S_OK;
}

HRESULT ModulationEngine::Reset() {
    std::ranges::fill(m_lastOut, 0.0f);
    std::ranges::fill(m_blendFrom, 0.0f);
    Clear();
    return S_OK;
}

BlockResult ModulationEngine::ProcessPlanar(const uint8_t* const* in, std::size_t inBytes,
                                            uint8_t* const* out, std::size_t roomBytes) {
    if (roomBytes < inBytes) return BlockResult::Failure(E_INVALIDARG);
    const std::size_t frames = inBytes / m_format.nBlockAlign;
    // Returning here also protects BlendAfterChange, which reads the frame at frames - 1.
    if (frames == 0) return BlockResult::Produced(inBytes);

    auto plane = m_planes.begin();
    for (std::size_t c = 0; c < m_format.nChannels; ++c) {
        if (IsLfe(c)) {
            std::memmove(out[c], in[c], frames * sizeof(float));
        } else {
            *plane++ = {reinterpret_cast<const float*>(in[c]), reinterpret_cast<float*>(out[c])};
        }
    }
    Render(m_planes, frames);
    BlendAfterChange(frames);
    return BlockResult::Produced(inBytes);
}

// Starting from the last output, not the old settings, keeps a change in the middle of a blend
// free of a jump.
void ModulationEngine::StartBlend() {
    m_blendFrom = m_lastOut;
    m_blendDone = 0;
}

void ModulationEngine::BlendAfterChange(std::size_t frames) {
    const std::size_t first = m_blendDone;
    const std::size_t blended = std::min(frames, kBlendFrames - first);
    for (std::size_t c = 0; c < m_planes.size(); ++c) {
        float* const out = m_planes[c].out;
        for (std::size_t i = 0; i < blended; ++i) {
            // On the first frame this equals kBlendFrames, so the output is exactly m_blendFrom;
            // halfway through, it is the mean of old and new.
            const auto left = static_cast<float>(kBlendFrames - (first + i));
            out[i] += (m_blendFrom[c] - out[i]) * left / kBlendFrames;
        }
        m_lastOut[c] = out[frames - 1];
    }
    m_blendDone += blended;
}

std::size_t ModulationEngine::ToWholeFrames(float seconds) const {
    return static_cast<std::size_t>(std::floor(ToFrames(seconds) + 0.5f));
}

}  // namespace sonavex
