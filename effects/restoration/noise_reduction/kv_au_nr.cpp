/*
 * Cuts interleaved 16-bit input into overlapping frames for each channel, cleans them and queues
 * the result in m_finished until there is enough to hand out. All channels advance in step, so the
 * framer of channel 0 speaks for all of them. ProcessBlock and DrainBlock both feed pieces that
 * complete at most one frame, and the counts of frames taken and emitted tell DrainBlock how much
 * is still owed.
 */
#include "effects/restoration/noise_reduction/kv_au_nr.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "dsp/format_check.h"

namespace sonavex {
namespace {

using nr::kFrameLength;
using nr::kHop;

constexpr float kLeastStrength = 0.001f;
constexpr float kNeutralKeyframe = 0.5f;
constexpr int64_t kNoKeyTime = -1;
constexpr int64_t kKeyTimePerKeyframe = 1'000'000;

}  // namespace

// Closing first means that a refused format leaves the engine closed. Level, keyframes and the use
// of time stamps carry over from before, while the mode returns to kNormal.
HRESULT KvAuNR::Open(uint32_t channels, uint32_t bitsPerSample, uint32_t sampleRate) {
    Close();
    const bool knownRate = sampleRate == 32000 || sampleRate == 44100 || sampleRate == 48000;
    if (channels < 1 || channels > kMaxChannels || bitsPerSample != 16 || !knownRate) return E_FAIL;

    std::vector<Channel> opened;
    opened.reserve(channels);
    for (uint32_t c = 0; c < channels; ++c) opened.emplace_back(sampleRate);
    m_channels = std::move(opened);
    m_sampleRate = sampleRate;
    m_framesToDiscard = nr::kTreeDelay;
    m_framesTaken = m_framesEmitted = 0;
    m_mode = Mode::kNormal;
    m_strength = kOpeningStrength;
    return S_OK;
}

HRESULT KvAuNR::Close() {
    m_channels.clear();
    m_finished.Clear();
    return S_OK;
}

// Only the noise estimate starts over; buffered audio, counters and m_mode stay.
HRESULT KvAuNR::Reset() {
    for (Channel& channel : m_channels) channel.noise.StartLearning();
    return S_OK;
}

// `output` needs room for more than the input's size, since a call can also release what earlier
// ones held back.
HRESULT KvAuNR::Process(const int16_t* input, int16_t* output, uint32_t inputBytes, uint64_t,
                        uint32_t* outFrames, int64_t keyTime) {
    if (!input || !output || !outFrames) return E_POINTER;
    *outFrames = 0;
    if (!IsOpen()) return E_FAIL;
    const std::span<const int16_t> burst =
        ProcessBlock(AsBytes(std::span(input, inputBytes / sizeof(int16_t))), keyTime);
    std::ranges::copy(burst, output);
    *outFrames = static_cast<uint32_t>(burst.size() / m_channels.size());
    return S_OK;
}

std::span<const int16_t> KvAuNR::ProcessBlock(ByteSpan input, int64_t keyTime) {
    // A key time of 2,500,000 selects keyframe 2, from which the frame counter then counts on.
    // Without the reset, -1 would divide to 0 and pass for the first keyframe.
    if (m_useTimeStamps) {
        m_keyPosition = keyTime / kKeyTimePerKeyframe;
        if (keyTime == kNoKeyTime) m_keyPosition.reset();
        m_frameCounter = 0;
    }
    const std::size_t frameBytes = m_channels.size() * sizeof(int16_t);
    m_framesTaken += input.size() / frameBytes;
    while (input.size() >= frameBytes) {
        const std::size_t frames =
            std::min(input.size() / frameBytes, m_channels[0].framer.Missing());
        FeedUpToOneFrame(input.first(frames * frameBytes));
        input = input.subspan(frames * frameBytes);
    }

    // One hop or less is held back. With whole hops coming in and the opening discard over, blocks
    // of 512 frames return 0 and 1024 frames in turn.
    if (m_finished.Size() <= kHop * m_channels.size()) return {};
    return TakeFinished();
}

std::span<const int16_t> KvAuNR::DrainBlock() {
    static constexpr std::array<int16_t, kFrameLength * kMaxChannels> kSilence{};
    const std::size_t channels = m_channels.size();
    std::size_t silentFrames = 0;
    while (m_framesEmitted < m_framesTaken) {
        const std::size_t frames = m_channels[0].framer.Missing();
        FeedUpToOneFrame(AsBytes(std::span(kSilence).first(frames * channels)));
        silentFrames += frames;
    }
    // The last hop may run past the end of the stream. With 700 frames taken and 900 emitted, the
    // final 200 are silence and come off the back.
    const std::size_t silenceOut = m_framesEmitted - m_framesTaken;
    m_finished.DropBack(silenceOut * channels);
    // The rest of the silence is still inside, ahead of the next stream.
    m_framesToDiscard += silentFrames - silenceOut;
    m_framesTaken = m_framesEmitted = 0;
    return TakeFinished();
}

// Relies on Clear leaving the samples in place until the queue is next extended.
std::span<const int16_t> KvAuNR::TakeFinished() {
    const std::span<const int16_t> burst = m_finished.View();
    m_finished.Clear();
    return burst;
}

void KvAuNR::FeedUpToOneFrame(ByteSpan input) {
    const std::size_t channels = m_channels.size();
    const std::size_t frames = input.size() / sizeof(int16_t) / channels;
    std::size_t kept = 0;
    // Must be settled before any channel is fed, because feeding changes Missing() and all
    // channels share one strength. If no frame completes, `kept` stays 0 and `cleaned` is never
    // read.
    if (frames == m_channels[0].framer.Missing()) {
        m_strength = StrengthOfNextFrame();
        // With 700 frames to discard, the first hop would keep nothing and the second its last
        // 324.
        const std::size_t discarded = std::min(m_framesToDiscard, kHop);
        m_framesToDiscard -= discarded;
        kept = kHop - discarded;
        m_framesEmitted += kept;
    }
    const std::span<int16_t> finished = m_finished.Extend(kept * channels);
    const nr::GainSettings settings{.strength = m_strength,
                                    .smoothed = m_mode != Mode::kUnsmoothed,
                                    .lowCut = m_mode == Mode::kLowCut};

    std::array<float, kFrameLength> samples;
    std::array<float, kHop> cleaned;
    for (std::size_t c = 0; c < channels; ++c) {
        Channel& channel = m_channels[c];
        for (std::size_t i = 0; i < frames; ++i)
            samples[i] =
                static_cast<float>(Pcm<SampleType::kInt16>::Load(input.data(), i * channels + c));
        channel.framer.Feed(std::span(samples).first(frames), [&](std::span<const float> frame) {
            // Goes first because the subbands use the profile it updates. It sees the whole frame,
            // they only the first hop of it.
            channel.noise.ProcessFrame(frame);
            channel.subbands.ProcessFrame(frame.first(kHop), channel.noise.Profile(), settings,
                                          cleaned);
        });
        for (std::size_t i = 0; i < kept; ++i) {
            finished[i * channels + c] =
                static_cast<int16_t>(TruncateSaturating(cleaned[kHop - kept + i], -32767, 32767));
        }
    }
}

// Keyframes are one second apart: at 48 kHz, frame 93 is still in second 0 (47616 samples) and
// frame 94 in second 1. A keyframe shifts the level by its distance from 0.5, so level 0.6 with
// value 0.7 gives 0.8. NaN leaves the level as it is, and an index outside the table reads entry
// 0.
float KvAuNR::StrengthOfNextFrame() {
    ++m_frameCounter;
    float strength = m_level;
    if (!m_keyframes.empty() && (!m_useTimeStamps || m_keyPosition)) {
        const int64_t index = static_cast<int64_t>(m_frameCounter * kHop / m_sampleRate) +
                              (m_useTimeStamps ? m_keyPosition.value_or(0) : 0);
        const bool inTable = index >= 0 && index < std::ssize(m_keyframes);
        const float value = m_keyframes[inTable ? index : 0].value;
        if (!std::isnan(value)) strength = m_level - kNeutralKeyframe + value;
    }
    return std::clamp(strength, kLeastStrength, 1.0f);
}

HRESULT KvAuNR::SetUseTimeStamps(uint32_t on) {
    m_useTimeStamps = on != 0;
    return S_OK;
}

// m_level stays unclamped, as keyframes are added to it before the clamp. m_strength is only a
// preview until the next frame completes.
HRESULT KvAuNR::SetLevel(float level) {
    if (!std::isfinite(level)) return E_INVALIDARG;
    m_level = level;
    m_strength = std::clamp(level, 0.0f, 1.0f);
    return S_OK;
}

// Unknown modes are ignored with S_OK. Call this after Open, which would undo it.
HRESULT KvAuNR::SetMode(uint32_t mode) {
    if (mode > Mode::kLearnFixed && mode != Mode::kUnsmoothed) return S_OK;
    m_mode = static_cast<Mode>(mode);
    for (Channel& channel : m_channels) {
        channel.noise.SetAveraging(m_mode != Mode::kUnsmoothed);
        m_mode == Mode::kLearnFixed ? channel.noise.StartLearning() : channel.noise.StopLearning();
    }
    return S_OK;
}

HRESULT KvAuNR::GetSubbandStatus(uint32_t* strengthBits) {
    if (!strengthBits) return E_POINTER;
    *strengthBits = std::bit_cast<uint32_t>(m_strength);
    return S_OK;
}

HRESULT KvAuNR::GetLearnState(uint32_t* mode) {
    if (!mode) return E_POINTER;
    *mode = m_mode == Mode::kUnsmoothed ? Mode::kNormal : m_mode;
    return S_OK;
}

HRESULT KvAuNR::GetLatency(float* seconds) {
    if (!seconds) return E_POINTER;
    *seconds = float{kFrameLength} / static_cast<float>(m_sampleRate);
    return S_OK;
}

// `entries` points to a pointer to one contiguous array, which is copied. The old table is gone
// even when E_POINTER is returned.
HRESULT KvAuNR::SetKeyframes(int32_t count, const NRKeyframe* const* entries) {
    m_keyframes.clear();
    if (!entries || count <= 0) return S_OK;
    if (!*entries) return E_POINTER;
    m_keyframes.assign(*entries, *entries + count);
    return S_OK;
}

// The time itself is ignored; the call only restarts the count that picks keyframes.
HRESULT KvAuNR::SetStartTime(uint64_t) {
    m_frameCounter = 0;
    return S_OK;
}

}  // namespace sonavex
