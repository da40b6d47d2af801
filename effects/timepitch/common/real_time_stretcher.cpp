/*
 * Cuts input into pieces, cleans the samples and feeds them to the library, then at once moves
 * whatever it has finished into one queue per channel, from which callers take it. With
 * m_alignStart set, the first input after construction or Reset is preceded by silent padding, and
 * the same number of frames as the library's start delay is cut from the front of the output. Feed
 * is the one place where the library takes input and gives output, and it keeps the queues equally
 * long, so Available can ask just the first.
 */
#include "effects/timepitch/common/real_time_stretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/format_check.h"
#include "platform/numeric/real_transform.h"

namespace sonavex {
namespace {

using RubberBand::RubberBandStretcher;

/// Longer blocks are fed in pieces, so that the library's own buffers need not grow.
constexpr std::size_t kMaxPieceFrames = 4096;
// One piece long, because FeedSilence points the channels at it and passes up to a whole piece at
// a time.
constexpr std::array<float, kMaxPieceFrames> kSilence{};

/// A NaN, or a sample that overflows the spectrum, would stay in the library's phases and make it
/// print a warning for every frame.
float Tame(float sample) {
    constexpr float kLargestSample = 1e9f;
    // Comparing with <= sends a NaN to the zero branch as well, since any comparison with NaN is
    // false. Infinities and a finite 2e9 also become 0.
    return std::abs(sample) <= kLargestSample ? sample : 0.0f;
}

class SilentLogger final : public RubberBandStretcher::Logger {
public:
    void log(const char*) override {}
    void log(const char*, double) override {}
    void log(const char*, double, double) override {}
};

std::unique_ptr<RubberBandStretcher> MakeStretcher(uint32_t sampleRate, std::size_t channels,
                                                   const RealTimeStretcher::Options& options) {
    RubberBandStretcher::Options flags =
        RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionStretchPrecise;
    if (options.channelsTogether) flags |= RubberBandStretcher::OptionChannelsTogether;
    if (options.alwaysThreaded) flags |= RubberBandStretcher::OptionThreadingAlways;
    numeric::InitialiseTransforms();  // the library plans with the same FFTW as we do
    // The time ratio starts at 1.0 and is changed later through SetTimeRatio, while the pitch
    // scale applies from the start.
    return std::make_unique<RubberBandStretcher>(
        sampleRate, channels, std::make_shared<SilentLogger>(), flags, 1.0, options.pitchScale);
}

}  // namespace

RealTimeStretcher::RealTimeStretcher(uint32_t sampleRate, std::size_t channels,
                                     const Options& options)
    : m_stretcher(MakeStretcher(sampleRate, channels, options)),
      m_piece(channels),
      m_output(channels),
      m_alignStart(options.alignStart) {
    // Sized once for the largest piece, so Process never has to resize it.
    m_piece.Resize(kMaxPieceFrames);
}

// Defined here because the header only declares RubberBandStretcher, and unique_ptr needs the
// complete type to delete it.
RealTimeStretcher::~RealTimeStretcher() = default;

void RealTimeStretcher::SetTimeRatio(double ratio) {
    m_stretcher->setTimeRatio(ratio);
}

void RealTimeStretcher::SetPitchScale(double scale) {
    m_stretcher->setPitchScale(scale);
}

std::size_t RealTimeStretcher::SamplesRequired() const {
    return m_stretcher->getSamplesRequired();
}

void RealTimeStretcher::Process(std::span<const float* const> planes, std::size_t frames) {
    // An empty block returns before StartStream, so the ratios can still change before the padding
    // is measured.
    if (frames == 0) return;
    StartStream();
    // 10000 frames go in as 4096, 4096 and 1808.
    for (std::size_t done = 0; done < frames; done += kMaxPieceFrames) {
        const std::size_t piece = std::min(frames - done, kMaxPieceFrames);
        for (std::size_t c = 0; c < Channels(); ++c)
            std::transform(planes[c] + done, planes[c] + done + piece, m_piece.Channels()[c], Tame);
        Feed(m_piece.Channels().data(), piece);
    }
}

void RealTimeStretcher::ProcessMono(std::span<const float> samples) {
    // For a stretcher made with one channel: Process reads Channels() planes, and only one is
    // given here.
    const float* const planes[] = {samples.data()};
    Process(planes, samples.size());
}

void RealTimeStretcher::ProcessSilence(std::size_t frames) {
    StartStream();
    FeedSilence(frames);
}

std::size_t RealTimeStretcher::Retrieve(std::span<float* const> planes, std::size_t frames) {
    // Asking for more than is finished is allowed; the caller must use the returned count, as the
    // rest of its planes is left untouched.
    frames = std::min(frames, Available());
    for (std::size_t c = 0; c < Channels(); ++c) m_output[c].Pop({planes[c], frames});
    return frames;
}

void RealTimeStretcher::Drop(std::size_t frames) {
    for (SampleQueue& channel : m_output) channel.Drop(frames);
}

void RealTimeStretcher::Reset() {
    m_stretcher->reset();
    Drop(Available());
    // Makes the next input pad and skip afresh. The skip count is cleared too, since a stream may
    // be reset before its delay has been skipped.
    m_started = false;
    m_framesToSkip = 0;
}

// Left until the first block, because the padding and the delay depend on the ratios.
void RealTimeStretcher::StartStream() {
    if (m_started || !m_alignStart) return;
    m_started = true;
    // Must be set before the padding is fed, because Feed may already retrieve output for it, and
    // those frames belong to the part to skip.
    m_framesToSkip = m_stretcher->getStartDelay();
    FeedSilence(m_stretcher->getPreferredStartPad());
}

void RealTimeStretcher::Feed(const float* const* planes, std::size_t frames) {
    m_stretcher->process(planes, frames, false);
    const int available = m_stretcher->available();
    if (available <= 0) return;

    const auto wanted = static_cast<std::size_t>(available);
    std::array<float*, kMaxChannels> tails{};
    // The library writes straight into the new tails of the queues. If it delivers fewer frames
    // than it announced, DropBack removes the unfilled rest, which would otherwise be played as
    // sound.
    for (std::size_t c = 0; c < Channels(); ++c) tails[c] = m_output[c].Extend(wanted).data();
    const std::size_t retrieved = m_stretcher->retrieve(tails.data(), wanted);
    for (SampleQueue& channel : m_output) channel.DropBack(wanted - retrieved);

    // With 1000 frames to skip, retrieving 600 and then 700 drops 600 and then 400, and leaves
    // 300. Dropping from the front is right because the queues hold nothing else while frames
    // remain to be skipped.
    const std::size_t skipped = std::min(m_framesToSkip, retrieved);
    Drop(skipped);
    m_framesToSkip -= skipped;
}

void RealTimeStretcher::FeedSilence(std::size_t frames) {
    std::array<const float*, kMaxChannels> planes{};
    // The channels can share one plane, as the library only reads it.
    planes.fill(kSilence.data());
    for (std::size_t done = 0; done < frames; done += kMaxPieceFrames)
        Feed(planes.data(), std::min(frames - done, kMaxPieceFrames));
}

}  // namespace sonavex
