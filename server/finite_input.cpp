#include "server/finite_input.h"

#include <algorithm>
#include <climits>
#include <span>

#include "dsp/pcm.h"
#include "dsp/scratch.h"

namespace sonavex {

void FiniteInput::Follow(const AudioFormat& format, HRESULT answer) {
    const bool isFloat = IsFloatFormat(format) && format.wBitsPerSample == 32 &&
                         format.nBlockAlign == sizeof(float) * format.nChannels;
    m_floatChannels = Succeeded(answer) && isFloat ? format.nChannels : 0;
}

bool FiniteInput::IsClean(const uint8_t* in, int32_t inBytes) {
    return !in || inBytes <= 0 || AreAllFinite({in, static_cast<std::size_t>(inBytes)});
}

bool FiniteInput::IsClean(uint8_t* const* planes, std::size_t channels, uint32_t inBytes,
                          std::size_t planeBytes) {
    if (!planes || inBytes > INT32_MAX) return true;  // which the effect refuses
    const std::span<uint8_t* const> list(planes, channels);
    if (std::ranges::find(list, nullptr) != list.end()) return true;
    return std::ranges::all_of(list, [=](const uint8_t* plane) {
        return AreAllFinite({plane, planeBytes});
    });
}

const uint8_t* FiniteInput::CleanCopy(const uint8_t* in, std::size_t inBytes) {
    const std::span<uint8_t> copy = Scratch(m_copy, inBytes);
    std::copy_n(in, inBytes, copy.data());
    ZeroNonFinite(copy);
    return copy.data();
}

uint8_t* const* FiniteInput::CleanCopy(uint8_t* const* planes, std::size_t channels,
                                       std::size_t planeBytes) {
    uint8_t* copy = Scratch(m_copy, channels * planeBytes).data();
    m_copyPlanes.resize(channels);
    for (std::size_t c = 0; c < channels; ++c, copy += planeBytes) {
        std::copy_n(planes[c], planeBytes, copy);
        ZeroNonFinite({copy, planeBytes});
        m_copyPlanes[c] = copy;
    }
    return m_copyPlanes.data();
}

}  // namespace sonavex
