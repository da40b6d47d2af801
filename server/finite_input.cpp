#include "server/finite_input.h"

#include <algorithm>
#include <climits>
#include <new>
#include <span>

#include "dsp/pcm.h"
#include "dsp/scratch.h"

namespace sonavex {
namespace {

/// Float is read as 32-bit samples whatever the block align says: an effect that takes a float
/// format with another block align sets its own from the channels.
uint16_t FloatChannels(const AudioFormat& format) {
    return IsFloatFormat(format) && format.wBitsPerSample == 32 ? format.nChannels : 0;
}

/// A second of the format's audio, limited to what is made ready beyond the preferred block.
std::size_t SecondBytes(const AudioFormat& format, std::size_t channels) {
    const uint64_t second = uint64_t{format.nSamplesPerSec} * channels * sizeof(float);
    return static_cast<std::size_t>(std::min<uint64_t>(second, FiniteInput::kMostReadyBytes));
}

}  // namespace

void FiniteInput::Follow(const AudioFormat& format, HRESULT answer, bool keepsFormat) {
    if (Failed(answer)) {
        if (!keepsFormat) m_floatChannels = 0;
        return;
    }
    const uint16_t channels = FloatChannels(format);
    m_floatChannels = channels;
    m_leastReadyBytes = channels == 0 ? 0 : SecondBytes(format, channels);
}

void FiniteInput::Prepare(std::size_t preferredInBytes) {
    const std::size_t channels = m_floatChannels;
    if (channels == 0 || m_storageInUse.exchange(true, std::memory_order_acquire)) return;
    try {
        Scratch(m_storage.bytes, std::max(preferredInBytes, m_leastReadyBytes));
        if (m_storage.planes.size() < channels) m_storage.planes.resize(channels);
    } catch (const std::bad_alloc&) {
        // Not fatal: a block with a bad sample then takes the memory, or answers E_OUTOFMEMORY.
    }
    m_storageInUse.store(false, std::memory_order_release);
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

FiniteInput::Copy::Copy(FiniteInput& input)
    : m_input(input),
      m_borrowed(!input.m_storageInUse.exchange(true, std::memory_order_acquire)),
      m_storage(m_borrowed ? input.m_storage : m_own) {}

FiniteInput::Copy::~Copy() {
    if (m_borrowed) m_input.m_storageInUse.store(false, std::memory_order_release);
}

const uint8_t* FiniteInput::Copy::Clean(const uint8_t* in, std::size_t inBytes) const {
    const std::span<uint8_t> copy = Scratch(m_storage.bytes, inBytes);
    std::copy_n(in, inBytes, copy.data());
    ZeroNonFinite(copy);
    return copy.data();
}

uint8_t* const* FiniteInput::Copy::Clean(uint8_t* const* planes, std::size_t channels,
                                         std::size_t planeBytes) const {
    uint8_t* copy = Scratch(m_storage.bytes, channels * planeBytes).data();
    if (m_storage.planes.size() < channels) m_storage.planes.resize(channels);
    for (std::size_t c = 0; c < channels; ++c, copy += planeBytes) {
        std::copy_n(planes[c], planeBytes, copy);
        ZeroNonFinite({copy, planeBytes});
        m_storage.planes[c] = copy;
    }
    return m_storage.planes.data();
}

}  // namespace sonavex
