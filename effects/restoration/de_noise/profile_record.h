#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dsp/format_check.h"
#include "effects/restoration/de_noise/noise_reduction_engine.h"
#include "sonavex/result.h"

// The profiles of all channels as a params::de_noise::NoiseProfileRecord. There is at least one
// engine, and a record need not be aligned.

namespace sonavex::denoise {

using ProfileChannelMap = std::array<std::size_t, kMaxChannels>;

/// Which channel of a record serves each channel of the stream, by the usual speaker orders. Both
/// counts are 1..8.
ProfileChannelMap MapChannels(std::size_t recordChannels, std::size_t streamChannels);

uint32_t ProfileRecordSize(std::span<const CNoiseReductionEngine> engines);
void WriteProfileRecord(std::span<const CNoiseReductionEngine> engines, uint32_t sampleRate,
                        void* record);
/// E_INVALIDARG, with nothing changed, unless the record has 1..8 channels.
HRESULT LoadProfileRecord(const void* record, std::span<CNoiseReductionEngine> engines);

}  // namespace sonavex::denoise
