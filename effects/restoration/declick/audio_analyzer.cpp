/*
 * Runs each block through a chain: samples are staged per channel, the new ones are mixed to mono
 * and searched for clicks, the hits are grouped into regions, and each channel is then repaired,
 * filtered and written out interleaved. Process fixes the order, since each step reads what an
 * earlier one left in the members. Only whole blocks of 32 frames leave the staged queues; the
 * rest wait for the next call. An empty input instead flushes the queues through the filter
 * without repair.
 */
#include "effects/restoration/declick/audio_analyzer.h"

#include <algorithm>

#include "dsp/format_check.h"
#include "dsp/scratch.h"
#include "effects/restoration/declick/low_pass_tables.h"
#include "effects/restoration/declick/waveform_substitution.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::declick {
namespace {

constexpr int kGapThatEndsRun = 4;  // in frames, as is the next
constexpr int kTooLongForClick = 10;
constexpr float kSensitivityNeedingTwoFrames = 5.0f;
constexpr int32_t kOutputLimit = 32765;

/// By channel count: the sum of the left and the right of a fold-down to stereo.
constexpr float kMixWeights[kMaxChannels][kMaxChannels] = {
    {1.0f},
    {1.0f, 1.0f},
    {2.0f / 3, 2.0f / 3, 2.0f / 3},
    {0.8f, 0.8f, 0.2f, 0.2f},
    {0.4f, 0.4f, 0.4f, 0.4f, 0.4f},
    {0.5f, 0.6f, 0.5f, 0.1f, 0.1f, 0.2f},
    {0.5f, 0.4f, 0.5f, 0.1f, 0.1f, 0.2f, 0.2f},
    {0.5f, 0.4f, 0.5f, 0.1f, 0.1f, 0.2f, 0.1f, 0.1f},
};

/// Keeps a sample's upper bits.
template <int kFromBits, int kToBits>
int32_t ChangeWidth(int32_t sample) {
    // One of the two shifts is always zero. From 24 to 16 bits, 0x123456 becomes 0x1234; going
    // back up gives 0x123400.
    return sample << std::max(kToBits - kFromBits, 0) >> std::max(kFromBits - kToBits, 0);
}

}  // namespace

void CAudioAnalyzer::Init(std::size_t channels, SampleType type, uint32_t sampleRate) {
    m_type = type;
    m_rate = sampleRate;
    m_channels.assign(channels, {});
    m_detector.Init(sampleRate);
}

void CAudioAnalyzer::Process(ByteSpan in, ByteQueue& out) {
    const std::size_t frames = in.size() / (m_channels.size() * BytesPerSample(m_type));
    // Before the first render, a block that earlier calls analysed may still be staged.
    const int blocksBefore = std::max(static_cast<int>(Staged()) / kBlockSamples - 1, 0);
    Stage(in, frames);
    Analyze(frames);
    GroupClicks(blocksBefore);
    // The filter must be set before either branch below, as both render with it.
    SelectFilter(m_detector.BandwidthKhz());

    if (frames == 0) {
        EndStream();
    } else {
        const std::size_t length = Staged() - Staged() % kBlockSamples;
        const bool running = m_channels.front().stage.IsRunning();
        // The first render needs 96 frames: the stage keeps 64 of them, and 32 come out. Until
        // then nothing is written and the frames stay staged.
        if (length < (running ? kBlockSamples : CBandLimitStage::kShortestFirstRender)) return;
        for (Channel& channel : m_channels) RepairAndRender(channel, length);
    }
    Write(out);
}

void CAudioAnalyzer::Stage(ByteSpan in, std::size_t frames) {
    const std::size_t stride = m_channels.size();
    for (std::size_t c = 0; c < stride; ++c) {
        const std::span<float> staged = m_channels[c].staged.Extend(frames);
        VisitPcm(m_type, [=]<typename Codec>(Codec) {
            for (std::size_t i = 0; i < frames; ++i) {
                const auto sample = static_cast<int32_t>(Codec::Load(in.data(), i * stride + c));
                staged[i] = static_cast<float>(ChangeWidth<Codec::kBits, 16>(sample));
            }
        });
    }
}

/// Looks at the frames that were staged last.
void CAudioAnalyzer::Analyze(std::size_t frames) {
    // The buffer is reused between calls and AddScaled accumulates, so it has to be zeroed first.
    const std::span<float> mono = Scratch(m_mono, frames);
    std::ranges::fill(mono, 0.0f);
    for (std::size_t c = 0; c < m_channels.size(); ++c) {
        numeric::AddScaled(m_channels[c].staged.View().last(frames),
                           kMixWeights[m_channels.size() - 1][c], mono);
    }
    m_detector.Analyze(mono, Sensitivity());
}

// Joins neighbouring candidates into runs and drops those too short or too long. Candidates 5, 6,
// 9 and 20 give the run 5 to 10, end exclusive, and a single frame at 20, which survives only if
// one frame is enough. The parameter's default of 50 gives a sensitivity of exactly 5 and so
// accepts single frames; 51 already asks for two.
void CAudioAnalyzer::GroupClicks(int blocksBefore) {
    const std::span<const int> frames = m_detector.Candidates();
    const int shortest = Sensitivity() < kSensitivityNeedingTwoFrames ? 2 : 1;
    m_regions.clear();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int start = frames[i];
        while (i + 1 < frames.size() && frames[i + 1] - frames[i] < kGapThatEndsRun) ++i;
        const int end = frames[i] + 1;
        if (end - start < shortest || end - start >= kTooLongForClick) continue;
        // Candidates count from 1 and blocks from 0, hence the step back. A run starting at 1 is
        // not moved, so a region never starts in block 0 and there is always a block of samples
        // before it.
        const int shift = blocksBefore - (start > 1 ? 1 : 0);
        m_regions.push_back({start + shift, end + shift});
    }
}

void CAudioAnalyzer::SelectFilter(uint32_t bandwidthKhz) {
    const std::span<const float> taps = LowPassFor(m_rate, bandwidthKhz);
    for (Channel& channel : m_channels) channel.stage.SetFilter(taps);
}

void CAudioAnalyzer::RepairAndRender(Channel& channel, std::size_t length) {
    const std::span<float> work = Scratch(m_work, length + kRepairPadding);
    channel.staged.Pop(work.first(length));
    // The scratch array is shared by all channels, so the padding must be cleared again each time.
    // It is not rendered.
    std::ranges::fill(work.last(kRepairPadding), 0.0f);

    const auto samplesOf = [this](std::size_t k) {
        // A frame covers two blocks, so the stretch reaches one block past the region's end:
        // region {4, 9} becomes samples 128 to 320, both included.
        return Stretch{kBlockSamples * m_regions[k].start, kBlockSamples * (m_regions[k].end + 1)};
    };
    for (std::size_t k = 0; k < m_regions.size(); ++k) {
        Stretch click = samplesOf(k);
        // At least one sample after the click stays inside the rendered length. A click that
        // begins too near the end, or beyond it, fails the length test that follows.
        click.last = std::min(click.last, static_cast<int>(length) - 2);
        if (click.last - click.first + 1 < SplineRepair::kShortestClick) continue;
        const bool isInner = k > 0 && k + 1 < m_regions.size();
        const Neighbours neighbours =
            isInner ? Neighbours{samplesOf(k - 1), samplesOf(k + 1)} : Neighbours{};
        // The spline is the fallback for when no waveform could be substituted. Both work in
        // place, so a later click sees the earlier repairs.
        if (!SubstituteWaveform(work, click, neighbours)) m_spline.Repair(work, click);
    }
    channel.rendered = channel.stage.Render(work.first(length));
}

void CAudioAnalyzer::EndStream() {
    for (Channel& channel : m_channels) {
        // The result lies in the stage's own filter buffer, which Clear leaves alone, so Write can
        // still read it.
        channel.rendered = channel.stage.RenderPlain(channel.staged.View());
        channel.staged.Clear();
        channel.stage.Clear();
    }
    m_detector.EndStream();
}

void CAudioAnalyzer::Write(ByteQueue& out) const {
    const std::size_t stride = m_channels.size();
    // All channels render equally many frames, so the first one speaks for all.
    const std::size_t frames = m_channels.front().rendered.size();
    uint8_t* const bytes = out.Extend(frames * stride * BytesPerSample(m_type)).data();
    for (std::size_t c = 0; c < stride; ++c) {
        const std::span<const float> rendered = m_channels[c].rendered;
        VisitPcm(m_type, [=]<typename Codec>(Codec) {
            for (std::size_t i = 0; i < frames; ++i) {
                const int32_t sample = TruncateSaturating(rendered[i], -kOutputLimit, kOutputLimit);
                Codec::Store(bytes, i * stride + c, ChangeWidth<16, Codec::kBits>(sample));
            }
        });
    }
}

}  // namespace sonavex::declick
