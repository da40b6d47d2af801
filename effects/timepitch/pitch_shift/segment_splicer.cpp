/*
 * Finds where a window of audio best continues a saved tail, and blends the two there.
 * FindBestOffset compares thinned-out copies of the first channel, while CrossFade works on every
 * sample of every channel in the stream's own format. Init sets the steps, the fade weights and
 * the buffers that both rely on, so it comes first.
 */
#include "effects/timepitch/pitch_shift/segment_splicer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

constexpr std::size_t kSearchRateHz = 8000;

int32_t MixTruncated(int32_t from, int32_t to, float fadeOut, float fadeIn) {
    return static_cast<int32_t>(static_cast<float>(from) * fadeOut +
                                static_cast<float>(to) * fadeIn);
}

template <typename Codec, typename Value = typename Codec::Value>
Value Mix(Value from, Value to, float fadeOut, float fadeIn) {
    if constexpr (Codec::kIsFloat) {
        return from * fadeOut + to * fadeIn;
    } else if constexpr (Codec::kBits == 8) {
        // The shift moves the point towards which the cast truncates: -1 and -2 in equal parts
        // give 126.5, then 126, hence -2, where -1.5 unshifted would give -1.
        return MixTruncated(from + 128, to + 128, fadeOut, fadeIn) - 128;
    } else if constexpr (Codec::kBits == 16) {
        return MixTruncated(from, to, fadeOut, fadeIn);
    } else if constexpr (Codec::kBits == 24) {
        // The upper bits and the low byte are mixed apart. The arithmetic shift keeps the low byte
        // positive: -1 splits into -1 and 255, and -1 * 256 + 255 is -1 again.
        return MixTruncated(from >> 8, to >> 8, fadeOut, fadeIn) * 256 +
               MixTruncated(from & 0xFF, to & 0xFF, fadeOut, fadeIn);
    } else {
        using Limits = std::numeric_limits<int32_t>;
        // Double holds every 32-bit sample exactly, which float's 24 bits of precision cannot.
        return TruncateSaturating(from * double{fadeOut} + to * double{fadeIn}, Limits::min(),
                                  Limits::max());
    }
}

}  // namespace

void SegmentSplicer::Init(const AudioFormat& format, std::size_t overlapFrames,
                          std::size_t searchFrames) {
    m_type = SampleTypeOf(format);
    m_channels = format.nChannels;
    m_searchFrames = searchFrames;
    m_lagStep = std::max<std::size_t>(format.nSamplesPerSec / kSearchRateHz, 1);
    m_pickStep = m_type == SampleType::kUint8 ? 1 : m_lagStep;

    m_fadeIn.resize(overlapFrames);
    // The weights leave out 0 and 1, and each adds up to one with its mirror image: of 240, the
    // first is 1/241 and the last 240/241.
    for (std::size_t k = 0; k < overlapFrames; ++k)
        m_fadeIn[k] = static_cast<float>(k + 1) / static_cast<float>(overlapFrames + 1);
    m_pickedTail.resize((overlapFrames + m_pickStep - 1) / m_pickStep);
    // Reaches to the end of the candidate at the last lag: 576 frames in steps of 6 give 95 + 40 =
    // 135 values.
    m_pickedWindow.resize((searchFrames - 1) / m_pickStep + m_pickedTail.size());
}

void SegmentSplicer::PickSamples(ByteSpan audio, std::span<float> picked) const {
    VisitPcm(m_type, [&]<typename Codec>(Codec) {
        for (std::size_t i = 0; i < picked.size(); ++i) {
            auto sample = Codec::Load(audio.data(), i * m_pickStep * m_channels);
            // Brings wider integers to the 16-bit range, so that the energy bias weighs the same
            // against them.
            if constexpr (!Codec::kIsFloat && Codec::kBits > 16) sample >>= Codec::kBits - 16;
            picked[i] = static_cast<float>(sample);
        }
    });
}

std::size_t SegmentSplicer::FindBestOffset(ByteSpan tail, ByteSpan window) {
    PickSamples(tail, m_pickedTail);
    PickSamples(window, m_pickedWindow);
    const double energyBias = m_type == SampleType::kUint8 ? 0.0 : 1.0;

    std::size_t bestLag = 0;
    double bestScore = 0.0;
    for (std::size_t lag = 0; lag < m_searchFrames; lag += m_lagStep) {
        const auto candidate =
            std::span<const float>(m_pickedWindow).subspan(lag / m_pickStep, m_pickedTail.size());
        const double correlation = numeric::Dot(m_pickedTail, candidate);
        if (correlation <= 0.0) continue;  // cannot win, and silence would give 0 / 0
        // The tail's own energy is the same for every lag, so leaving it out does not change the
        // ranking. Equal scores keep the earlier lag.
        const double score =
            correlation / std::sqrt(numeric::Dot(candidate, candidate) + energyBias);
        if (score > bestScore) {
            bestScore = score;
            bestLag = lag;
        }
    }
    return bestLag * m_channels * BytesPerSample(m_type);
}

void SegmentSplicer::CrossFade(ByteSpan tail, WritableByteSpan segment) const {
    VisitPcm(m_type, [&]<typename Codec>(Codec) {
        const std::size_t frames = m_fadeIn.size();
        for (std::size_t k = 0; k < frames; ++k) {
            for (std::size_t i = k * m_channels; i < (k + 1) * m_channels; ++i) {
                Codec::Store(segment.data(), i,
                             Mix<Codec>(Codec::Load(tail.data(), i), Codec::Load(segment.data(), i),
                                        m_fadeIn[frames - 1 - k], m_fadeIn[k]));
            }
        }
    });
}

}  // namespace sonavex
