/*
 * Decodes each block to float in a work buffer, passes it through a rate transposer when the rates
 * differ, and writes it in the output's sample type. Init must follow both setters, since it
 * builds the transposer and the narrower's input from their values.
 */
#include "dsp/convert/rate_stage.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dsp/convert/rate_transposer.h"
#include "dsp/convert/sample_converter.h"
#include "dsp/scratch.h"

namespace sonavex {
namespace {

class FastResamplerImp final : public Resampler2 {
public:
    void SetInput(uint32_t channels, uint32_t rate, uint32_t bits, bool isFloat) override {
        m_channels = channels;
        m_input = {rate, SampleTypeOf(bits, isFloat)};
    }

    void SetOutput(uint32_t, uint32_t rate, uint32_t bits, bool isFloat) override {
        m_output = {rate, SampleTypeOf(bits, isFloat)};
        m_narrower.SetOutputBits(bits, isFloat);
    }

    void Init() override {
        // The narrower is fed from the float work buffer, so its input is 32-bit float whatever
        // the source type.
        m_narrower.SetInput(m_output.rate, 32, m_channels, true);
        m_transposer.reset();
        if (m_input.rate == m_output.rate) return;
        m_transposer.emplace(m_channels,
                             static_cast<float>(m_input.rate) / static_cast<float>(m_output.rate));
    }

    std::size_t Process(ByteSpan src, WritableByteSpan dst) override {
        // Decoding into separate storage lets dst be the same memory as src.
        std::span<float> samples = Work(src.size() / FrameBytes(m_input));
        DecodeSamples(m_input.type, src, samples);

        const std::size_t roomFrames = dst.size() / FrameBytes(m_output);
        if (m_transposer) {
            m_transposer->Put(samples);
            // Put has taken the samples over, so the work buffer can be reused. Only what fits is
            // received; the rest waits in the transposer.
            samples = Work(std::min(roomFrames, m_transposer->ReadyFrames()));
            m_transposer->Receive(samples);
        }

        // After a transposer this limit changes nothing. At equal rates it cuts off frames beyond
        // the room, and they are not kept.
        const ByteSpan result =
            AsBytes(samples.first(std::min(samples.size(), roomFrames * m_channels)));
        if (m_output.type != SampleType::kFloat) return m_narrower.Convert(result, dst.data());
        std::ranges::copy(result, dst.begin());
        return result.size();
    }

private:
    struct Side {
        uint32_t rate = 0;
        SampleType type = SampleType::kFloat;
    };

    std::size_t FrameBytes(const Side& side) const {
        return BytesPerSample(side.type) * m_channels;
    }

    std::span<float> Work(std::size_t frames) { return Scratch(m_work, frames * m_channels); }

    uint32_t m_channels = 0;
    Side m_input;
    Side m_output;
    std::vector<float> m_work;
    std::optional<RateTransposer> m_transposer;
    CSampleConverter m_narrower;
};

}  // namespace

std::unique_ptr<Resampler2> CreateFastResampler() {
    return std::make_unique<FastResamplerImp>();
}

}  // namespace sonavex
