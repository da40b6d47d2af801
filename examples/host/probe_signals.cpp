#include "probe_signals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "driver/sample_codec.h"

namespace sonavex::host::probe {
namespace {

constexpr float kPulseLevel = 0.5F;
constexpr float kNoiseLevel = 0.001F;

/// Uniform in -1..1, the same on every machine.
float NextNoise(uint32_t& state) {
    state = state * 1664525U + 1013904223U;
    return static_cast<float>(state >> 8) / 8388608.0F - 1.0F;
}

}  // namespace

AudioFormat FormatOf(const Encoding& encoding, uint32_t rate, uint32_t channels) {
    return encoding.isFloat ? FloatFormat(rate, channels)
                            : PcmFormat(rate, channels, encoding.bits);
}

Clip ClipOf(const AudioFormat& format, std::span<const float> samples,
            std::span<const float> firstChannel) {
    const std::size_t width = format.wBitsPerSample / 8;
    std::vector<uint8_t> bytes(samples.size() * format.nBlockAlign);
    for (std::size_t frame = 0; frame < samples.size(); ++frame) {
        for (std::size_t c = 0; c < format.nChannels; ++c) {
            const float added = c == 0 && !firstChannel.empty() ? firstChannel[frame] : 0.0F;
            EncodeSample(samples[frame] + added, format,
                         &bytes[frame * format.nBlockAlign + c * width]);
        }
    }
    Clip clip;
    clip.Write(format, bytes);
    return clip;
}

std::vector<float> ProbeSignal(std::size_t frames) {
    std::vector<float> samples(frames);
    uint32_t state = 1;
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = 0.1F * std::sin(0.06F * static_cast<float>(i)) + 0.005F * NextNoise(state);
    return samples;
}

std::vector<float> NoiseFloor(std::size_t frames) {
    std::vector<float> samples(frames);
    uint32_t state = 1;
    for (float& sample : samples) sample = kNoiseLevel * NextNoise(state);
    return samples;
}

Pulse MakePulse(PulseKind kind, uint32_t rate) {
    if (kind != PulseKind::kToneBurst) return {{kPulseLevel}, kind == PulseKind::kImpulseOverNoise};
    const std::size_t length = std::max<std::size_t>(rate / 250, 3);
    std::vector<float> shape(length);
    for (std::size_t i = 0; i < length; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                   static_cast<double>(length - 1));
        const double tone = std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / rate);
        shape[i] = static_cast<float>(kPulseLevel * window * tone);
    }
    return {std::move(shape), true};
}

std::string_view NameOf(PulseKind kind) {
    switch (kind) {
        case PulseKind::kImpulseOverNoise: return "an impulse over faint noise";
        case PulseKind::kImpulseInSilence: return "an impulse in silence";
        case PulseKind::kToneBurst: return "a 4 ms tone burst over faint noise";
    }
    return {};
}

Match FindPulse(const Clip& output, std::span<const float> shape, std::size_t first,
                std::size_t end) {
    const AudioFormat& format = output.Format();
    const std::size_t width = format.wBitsPerSample / 8;
    const std::size_t frames = output.Frames();
    std::vector<float> samples(frames * format.nChannels);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = DecodeSample(format, &output.Bytes()[i * width]);

    double shapeEnergy = 0;
    for (const float value : shape) shapeEnergy += double{value} * value;
    Match best;
    double sum = 0;
    end = std::min(end, frames >= shape.size() ? frames - shape.size() + 1 : 0);
    for (std::size_t frame = first; frame < end; ++frame) {
        double match = 0;
        for (std::size_t c = 0; c < format.nChannels; ++c) {
            double product = 0;
            for (std::size_t k = 0; k < shape.size(); ++k)
                product += double{samples[(frame + k) * format.nChannels + c]} * shape[k];
            match = std::max(match, std::abs(product) / shapeEnergy);
        }
        sum += match;
        if (match > best.gain) best = {frame, match, 0};
    }
    best.meanGain = end > first ? sum / static_cast<double>(end - first) : 0;
    return best;
}

}  // namespace sonavex::host::probe
