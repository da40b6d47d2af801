#pragma once

#include <cstddef>

#include "tests/support/signals.h"

namespace sonavex::bench {

/// A free speech denoiser to compare the shipped models with: speexdsp's preprocessor with its
/// denoiser on at -15 dB of suppression, and its gain control, voice detection and de-reverb off.
/// Each channel has a state of its own and is taken in 16-bit frames of 10 ms. The output is as
/// long as the input; whatever the preprocessor delays is left for the caller to align.
test::Sound SpeexDenoise(const test::Sound& input);

}  // namespace sonavex::bench
