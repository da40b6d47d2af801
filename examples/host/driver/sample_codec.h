#pragma once

#include <cstdint>

#include "sonavex/audio_format.h"

namespace sonavex::host {

/// One sample of a block in `format`, little-endian: float as it is, PCM scaled so that full scale
/// is 1 and clamped to what the width holds (8-bit PCM is unsigned).
void EncodeSample(float sample, const AudioFormat& format, uint8_t* bytes);
float DecodeSample(const AudioFormat& format, const uint8_t* bytes);

}  // namespace sonavex::host
