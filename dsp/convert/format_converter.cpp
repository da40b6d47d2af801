/*
 * Picks one of three states by comparing the channel counts and hands each block to it. The base
 * state changes rate and then sample type at a fixed channel count; the derived ones add the
 * channel step on the side where it leaves that base the smaller count. Each setter that succeeds
 * builds a new state, so the history of the rate stage goes with the old one.
 */
#include "dsp/convert/format_converter.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dsp/convert/channel_mix.h"
#include "dsp/convert/rate_stage.h"
#include "dsp/convert/sample_converter.h"
#include "dsp/format_check.h"
#include "dsp/scratch.h"

namespace sonavex {
namespace {

AudioFormat WithChannels(AudioFormat format, uint16_t channels) {
    format.nChannels = channels;
    // The block align depends on the channel count, and State takes its frame sizes from it.
    UpdateDerivedFields(format);
    return format;
}

}  // namespace

/// Between equal channel counts: the rate stage in the input's samples, then the width stage.
class FormatConverter::State {
public:
    State(const AudioFormat& in, const AudioFormat& out)
        : m_rateStage(CreateFastResampler()),
          m_inFrameBytes(in.nBlockAlign),
          m_outFrameBytes(out.nBlockAlign) {
        const bool isFloat = IsFloatFormat(in);
        m_rateStage->SetInput(in.nChannels, in.nSamplesPerSec, in.wBitsPerSample, isFloat);
        // Only the rate differs from the input side; channels, width and type stay, as the width
        // stage expects the input's samples.
        m_rateStage->SetOutput(in.nChannels, out.nSamplesPerSec, in.wBitsPerSample, isFloat);
        m_rateStage->Init();
        // Equal sample types need no second stage, and Process then resamples straight into `dst`.
        if (SampleTypeOf(in) == SampleTypeOf(out)) return;
        m_widthStage.emplace();
        m_widthStage->SetInput(in.nSamplesPerSec, in.wBitsPerSample, in.nChannels, isFloat);
        m_widthStage->SetOutputBits(out.wBitsPerSample, IsFloatFormat(out));
    }
    // Virtual because m_state deletes the derived states through a pointer to this class.
    virtual ~State() = default;

    virtual std::size_t Process(ByteSpan src, WritableByteSpan dst) {
        if (!m_widthStage) return m_rateStage->Process(src, dst);
        // Sized by the frames that fit in `dst`, so the rate stage can't give more than the width
        // stage has room to write. With 4800 bytes of room, 4 byte output frames and 8 byte input
        // frames, that is 1200 frames or 9600 bytes.
        const auto resampled = Scratch(m_scratch, dst.size() / m_outFrameBytes * m_inFrameBytes);
        return m_widthStage->Convert(resampled.first(m_rateStage->Process(src, resampled)),
                                     dst.data());
    }

private:
    std::unique_ptr<Resampler2> m_rateStage;
    std::optional<CSampleConverter> m_widthStage;
    std::size_t m_inFrameBytes;
    std::size_t m_outFrameBytes;
    std::vector<uint8_t> m_scratch;
};

/// Converts the few channels first and spreads them afterwards.
class FormatConverter::StateUpmix final : public State {
public:
    StateUpmix(const AudioFormat& in, const AudioFormat& out)
        : State(in, WithChannels(out, in.nChannels)),
          m_type(SampleTypeOf(out)),
          m_inChannels(in.nChannels),
          m_outChannels(out.nChannels) {}

    std::size_t Process(ByteSpan src, WritableByteSpan dst) override {
        // 1152 bytes of 16-bit 5.1 are 96 frames, so a stereo input gets 384 bytes in m_converted.
        // A full block then returns 384 / 2 * 6 = 1152.
        const std::size_t roomFrames = dst.size() / (BytesPerSample(m_type) * m_outChannels);
        const auto converted =
            Scratch(m_converted, roomFrames * BytesPerSample(m_type) * m_inChannels);
        const std::size_t bytes = State::Process(src, converted);
        Upmix(m_type, converted.first(bytes), m_inChannels, dst, m_outChannels);
        return bytes / m_inChannels * m_outChannels;
    }

private:
    SampleType m_type;
    std::size_t m_inChannels;
    std::size_t m_outChannels;
    std::vector<uint8_t> m_converted;
};

/// Mixes in float first and converts the few channels afterwards.
class FormatConverter::StateDownmix final : public State {
public:
    StateDownmix(const AudioFormat& in, const AudioFormat& out)
        : State(FloatFormat(in.nSamplesPerSec, out.nChannels), out),
          m_input(in),
          m_outChannels(out.nChannels) {}

    std::size_t Process(ByteSpan src, WritableByteSpan dst) override {
        // Rounds down, so an incomplete frame at the end of `src` is not mixed.
        const std::size_t frames = src.size() / m_input.nBlockAlign;
        const auto decoded = Scratch(m_decoded, frames * m_input.nChannels);
        const auto mix = Scratch(m_mix, frames * m_outChannels);
        DecodeSamples(SampleTypeOf(m_input), src, decoded);
        Downmix(decoded, m_input.nChannels, mix, m_outChannels);
        // By now the source has been decoded and mixed in separate buffers, which is why `dst` may
        // be the same memory as `src`.
        return State::Process(AsBytes(mix), dst);
    }

private:
    AudioFormat m_input;
    std::size_t m_outChannels;
    std::vector<float> m_decoded;
    std::vector<float> m_mix;
};

// Defined here, where State is complete: the unique_ptr in the header can't delete a type that is
// only declared.
FormatConverter::FormatConverter() = default;
FormatConverter::FormatConverter(FormatConverter&&) noexcept = default;
FormatConverter& FormatConverter::operator=(FormatConverter&&) noexcept = default;
FormatConverter::~FormatConverter() = default;

bool FormatConverter::SetInputFormat(const AudioFormat& format) {
    // Replaces the output format too, so an output chosen earlier has to be set again afterwards.
    return Configure(format, format);
}

bool FormatConverter::SetOutputFormat(const AudioFormat& format) {
    return Configure(m_input, format);
}

bool FormatConverter::Configure(const AudioFormat& input, AudioFormat output) {
    // Works on the by-value copy, so the caller's format keeps its own block align. For 24-bit
    // stereo this gives 24 / 8 * 2 = 6.
    output.nBlockAlign = static_cast<uint16_t>(output.wBitsPerSample / 8 * output.nChannels);
    // Both checks come before any member changes, so a refused format leaves the running stream as
    // it was.
    if (!IsWellFormed(input) || !IsWellFormed(output)) return false;
    if (output.nChannels > input.nChannels) {
        m_state = std::make_unique<StateUpmix>(input, output);
    } else if (output.nChannels < input.nChannels) {
        m_state = std::make_unique<StateDownmix>(input, output);
    } else {
        m_state = std::make_unique<State>(input, output);
    }
    m_input = input;
    m_output = output;
    return true;
}

std::size_t FormatConverter::AverageOutputSize(std::size_t inBytes) const {
    // Before a format is set the block align and rate are zero, and the divisions below would
    // fail.
    if (!m_state) return 0;
    const std::size_t inFrames = inBytes / m_input.nBlockAlign;
    // Multiplies before dividing to keep the precision, then rounds down: 441 frames at 44100
    // become 480 at 48000, and 100 become 108.
    const std::size_t outFrames = inFrames * m_output.nSamplesPerSec / m_input.nSamplesPerSec;
    return std::min<std::size_t>(outFrames, UINT32_MAX) * m_output.nBlockAlign;
}

std::size_t FormatConverter::Process(ByteSpan src, WritableByteSpan dst) {
    // Without a state, or with a null pointer on either side, nothing is converted and the result
    // is 0.
    return m_state && src.data() && dst.data() ? m_state->Process(src, dst) : 0;
}

}  // namespace sonavex
