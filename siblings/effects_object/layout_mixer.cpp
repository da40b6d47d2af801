/*
 * Changes a chunk's speaker layout in place, in one of three ways: folding to stereo, spreading
 * mono or stereo over more speakers, or moving the channels of one multichannel layout to another.
 * Only spreading keeps past signal, in the bass filter and the delay line of the side signal.
 * Process sets the chunk's channel count at the end, which tells the caller how many planes are
 * valid.
 */
#include "siblings/effects_object/layout_mixer.h"

#include <algorithm>
#include <numbers>

#include "dsp/speakers.h"
#include "siblings/effects_object/mid_side.h"

namespace sonavex::companion {
namespace {

// Used directly as plane indices of the output; the first six also serve a layout without sides.
enum Position : std::size_t { kFl, kFr, kC, kLfe, kBl, kBr, kSl, kSr };

// Two copies at this gain, about 0.707, carry the power of one: 0.5 + 0.5.
constexpr float kMinus3Db = std::numbers::sqrt2_v<float> / 2;
constexpr uint32_t kBackDelayMs = 12;
constexpr uint32_t kSideDelayMs = 20;

/// One or two places of the output that a speaker of the input feeds.
struct Route {
    Position first;
    // Equal to `first` when there is only one place, which is how Rearrange tells the cases apart.
    Position second = first;
};

// From six channels to eight, a back speaker feeds both the back and the side of its half. From
// eight to six, the sides join the backs.
Route RouteOf(Speaker speaker, bool inputHasSides, bool outputHasSides) {
    const bool shared = outputHasSides && !inputHasSides;
    switch (speaker) {
        case kFrontLeft: return {kFl};
        case kFrontRight: return {kFr};
        case kFrontCentre: return {kC};
        case kLowFrequency: return {kLfe};
        case kBackLeft: return {kBl, shared ? kSl : kBl};
        case kBackRight: return {kBr, shared ? kSr : kBr};
        case kSideLeft: return {outputHasSides ? kSl : kBl};
        case kSideRight: return {outputHasSides ? kSr : kBr};
        // A speaker without a place of its own, such as a back centre, goes to both backs.
        default: return {kBl, kBr};
    }
}

}  // namespace

// The first mix keeps the input's channels and is inactive. The delay line holds the longer delay
// plus a full chunk, as each chunk is written before it is read: 960 + 256 frames at 48 kHz.
LayoutMixer::LayoutMixer(uint32_t rate, std::size_t inputChannels)
    : m_inputChannels(inputChannels),
      m_mix{inputChannels},
      m_backDelayFrames(rate * kBackDelayMs / 1000),
      m_sideDelayFrames(rate * kSideDelayMs / 1000),
      m_bass(rate),
      m_difference(m_sideDelayFrames + Chunk::kMaxFrames) {}

void LayoutMixer::SetMix(const LayoutMix& mix) {
    // New gains alone keep the history, so the surround sound runs on without a break.
    if (mix.channels != m_mix.channels) Reset();
    m_mix = mix;
}

bool LayoutMixer::IsActive() const {
    if (m_mix.channels != 2) return m_mix.channels != m_inputChannels;
    // Mono to stereo needs no work here, because EffectChain writes mono as two channels.
    return m_inputChannels > 2 || (m_inputChannels == 2 && m_mix.stereoWidth != 1.0f);
}

void LayoutMixer::Process(Chunk& chunk) {
    if (m_mix.channels == 2) {
        FoldToStereo(chunk);
    } else if (m_inputChannels <= 2) {
        SpreadStereo(chunk);
    } else {
        Rearrange(chunk);
    }
    chunk.channels = m_mix.channels;
}

void LayoutMixer::FoldToStereo(Chunk& chunk) const {
    constexpr uint32_t kCentres = kFrontCentre | kBackCentre;
    for (std::size_t c = 2; c < m_inputChannels; ++c) {
        const Speaker speaker = StandardSpeaker(m_inputChannels, c);
        // Centres pass both tests and reach both sides; the low-frequency channel passes neither
        // and is left out.
        if (speaker & (kCentres | kBackLeft | kSideLeft))
            numeric::AddScaled(chunk.Plane(c), kMinus3Db, chunk.Plane(kFl));
        if (speaker & (kCentres | kBackRight | kSideRight))
            numeric::AddScaled(chunk.Plane(c), kMinus3Db, chunk.Plane(kFr));
    }
    ToMidSide(chunk.Plane(kFl), chunk.Plane(kFr));
    // Left 1 and right 0 give mid and side 0.5; a width of 0 then leaves 0.5 in both.
    ToLeftRight(chunk.Plane(kFl), chunk.Plane(kFr), m_mix.stereoWidth);
}

void LayoutMixer::SpreadStereo(Chunk& chunk) {
    if (m_inputChannels == 1) chunk.planes[kFr] = chunk.planes[kFl];
    // The LFE and back left planes serve as work space for mid and side until their own content
    // replaces them.
    chunk.planes[kLfe] = chunk.planes[kFl];
    chunk.planes[kBl] = chunk.planes[kFr];
    const std::span<float> mid = chunk.Plane(kLfe);
    const std::span<float> side = chunk.Plane(kBl);
    ToMidSide(mid, side);

    // The centre must be taken before the bass filter overwrites mid.
    numeric::Scale(mid, m_mix.centreGain, chunk.Plane(kC));
    m_bass.Process(mid);
    m_difference.Write(side);
    const bool hasSides = m_mix.channels > kSl;
    const float gain = m_mix.surroundGain * (hasSides ? kMinus3Db : 1.0f);
    WriteSurroundPair(chunk, kBl, m_backDelayFrames, gain);
    if (hasSides) WriteSurroundPair(chunk, kSl, m_sideDelayFrames, gain);
}

void LayoutMixer::WriteSurroundPair(Chunk& chunk, std::size_t left, std::size_t delayFrames,
                                    float gain) const {
    // The line already holds this chunk, so the distance grows by its length.
    m_difference.Read(delayFrames + chunk.frames, chunk.Plane(left));
    // The right plane comes first, since the next line scales its source.
    numeric::Scale(chunk.Plane(left), -gain, chunk.Plane(left + 1));
    numeric::Scale(chunk.Plane(left), gain, chunk.Plane(left));
}

void LayoutMixer::Rearrange(Chunk& chunk) const {
    // Input and output planes overlap, so the routes read from a copy and add into cleared planes.
    Chunk input = chunk;
    chunk.planes = {};
    for (std::size_t c = 0; c < m_inputChannels; ++c) {
        const Route route = RouteOf(StandardSpeaker(m_inputChannels, c), m_inputChannels > kSr,
                                    m_mix.channels > kSr);
        const bool shared = route.second != route.first;
        numeric::AddScaled(input.Plane(c), shared ? kMinus3Db : 1.0f, chunk.Plane(route.first));
        if (shared) numeric::AddScaled(input.Plane(c), kMinus3Db, chunk.Plane(route.second));
    }
}

void LayoutMixer::Reset() {
    m_bass.Reset();
    m_difference.Clear();
}

}  // namespace sonavex::companion
