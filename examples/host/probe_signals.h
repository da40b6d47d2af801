#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "driver/audio_stream.h"

/// The clips with which the probe tries an effect, and how it finds them again in the output.
namespace sonavex::host::probe {

struct Encoding {
    std::string_view name;
    uint32_t bits;
    bool isFloat;
};

inline constexpr std::array kEncodings{Encoding{"float", 32, true}, Encoding{"8-bit", 8, false},
                                       Encoding{"16-bit", 16, false}, Encoding{"24-bit", 24, false},
                                       Encoding{"32-bit", 32, false}};

AudioFormat FormatOf(const Encoding& encoding, uint32_t rate, uint32_t channels);

/// The same samples in every channel, with `firstChannel` added to the first where it is given.
Clip ClipOf(const AudioFormat& format, std::span<const float> samples,
            std::span<const float> firstChannel = {});

/// A faint tone with a little noise, which every effect has something to work on in.
std::vector<float> ProbeSignal(std::size_t frames);

/// Faint noise, which adaptive effects need: they hold down a signal that has none at all.
std::vector<float> NoiseFloor(std::size_t frames);

/// What a delay is measured with.
enum class PulseKind { kImpulseOverNoise, kImpulseInSilence, kToneBurst };

struct Pulse {
    std::vector<float> shape;
    bool isOverNoise = true;
};

/// The tone burst is 4 ms of 1 kHz under a Hann window.
Pulse MakePulse(PulseKind kind, uint32_t rate);
std::string_view NameOf(PulseKind kind);

/// Where the output matches the pulse best, in any channel, and how far that stands out, for a
/// pulse that starts from `first` to before `end`.
struct Match {
    std::size_t frame = 0;
    /// The output's gain at that frame.
    double gain = 0;
    /// The mean of the match over the frames searched, as a gain.
    double meanGain = 0;
};

Match FindPulse(const Clip& output, std::span<const float> shape, std::size_t first,
                std::size_t end);

}  // namespace sonavex::host::probe
