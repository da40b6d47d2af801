/*
 * Passes each channel of a sound through speexdsp's preprocessor, as 16-bit frames that are turned
 * back into floats. DenoiseChannel makes a new state for its channel, because the state carries
 * what it has learnt of the noise from frame to frame and must meet one channel's frames in order.
 * StatePtr frees the state on every way out, exceptions included.
 */
#include "bench/models/speex_denoiser.h"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace sonavex::bench {
namespace {

constexpr int kSuppressionDb = -15;
constexpr double kFrameSeconds = 0.01;

struct DestroyState {
    void operator()(SpeexPreprocessState* state) const { speex_preprocess_state_destroy(state); }
};
using StatePtr = std::unique_ptr<SpeexPreprocessState, DestroyState>;

StatePtr MakeState(int frameSize, int rate) {
    StatePtr state(speex_preprocess_state_init(frameSize, rate));
    if (!state) throw std::runtime_error("speexdsp refused the frame size");
    // Voice detection is off unless it is asked for; asking only prints a warning.
    int on = 1, off = 0, suppressionDb = kSuppressionDb;
    // The call takes its values by pointer, hence the variables.
    speex_preprocess_ctl(state.get(), SPEEX_PREPROCESS_SET_DENOISE, &on);
    speex_preprocess_ctl(state.get(), SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppressionDb);
    speex_preprocess_ctl(state.get(), SPEEX_PREPROCESS_SET_AGC, &off);
    speex_preprocess_ctl(state.get(), SPEEX_PREPROCESS_SET_DEREVERB, &off);
    return state;
}

// Clamps before the cast because 1.0 scales to 32768, one more than int16_t holds; it becomes
// 32767, while -1.0 fits as -32768.
int16_t ToPcm(float sample) {
    return static_cast<int16_t>(std::lround(std::clamp(sample * 32768.0f, -32768.0f, 32767.0f)));
}

test::Signal DenoiseChannel(const test::Signal& input, uint32_t rate) {
    const auto frameSize = static_cast<std::size_t>(std::lround(kFrameSeconds * rate));
    const StatePtr state = MakeState(static_cast<int>(frameSize), static_cast<int>(rate));
    test::Signal output(input.size());
    std::vector<int16_t> frame(frameSize);
    for (std::size_t start = 0; start < input.size(); start += frameSize) {
        const std::size_t count = std::min(frameSize, input.size() - start);
        // The preprocessor takes whole frames, so a short last one is padded with zeros. At 48 kHz
        // a frame has 480 samples: an input of 1000 leaves 40 and 440 zeros, and just the 40 are
        // copied back.
        std::fill(frame.begin(), frame.end(), int16_t{0});
        std::transform(input.begin() + static_cast<std::ptrdiff_t>(start),
                       input.begin() + static_cast<std::ptrdiff_t>(start + count), frame.begin(),
                       ToPcm);
        // Works in place: `frame` holds the denoised samples afterwards.
        speex_preprocess_run(state.get(), frame.data());
        for (std::size_t i = 0; i < count; ++i)
            output[start + i] = static_cast<float>(frame[i]) / 32768.0f;
    }
    return output;
}

}  // namespace

test::Sound SpeexDenoise(const test::Sound& input) {
    test::Sound output{input.rate, {}};
    for (const test::Signal& channel : input.channels)
        output.channels.push_back(DenoiseChannel(channel, input.rate));
    return output;
}

}  // namespace sonavex::bench
