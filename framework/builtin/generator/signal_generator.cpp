/*
 * Serves a signal block by block, with its length counted in bytes: Generate passes the buffers to
 * Render, which picks the routine for the mode, then takes the bytes made off m_remaining until
 * none are left. The place in the signal is m_total less m_remaining, so the fade and the dual
 * tone carry on across block borders. Initialize has to come before Generate, because a duration
 * becomes bytes through the stored format. The noise modes share m_random, which a reset does not
 * seed again.
 */
#include "framework/builtin/generator/signal_generator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace sonavex {
namespace {

struct TonePair {
    double lowHz;
    double highHz;
};

// The tone digit indexes this table, so the order is fixed: entry 0 is key 1, entry 9 (941 and
// 1336 Hz) is key 0.
constexpr TonePair kTonePairs[] = {
    {697, 1209}, {697, 1336}, {697, 1477}, {770, 1209}, {770, 1336}, {770, 1477},
    {852, 1209}, {852, 1336}, {852, 1477}, {941, 1336}, {697, 1633}, {770, 1633},
    {852, 1633}, {941, 1633}, {941, 1477}, {941, 1209},
};

/// Keeps the byte count of any duration within 64 bits.
constexpr float kMaxFrames = 0x1p56f;

// Integer codecs get the value shifted up to their depth: at 24 bits, 1000 becomes 1000 << 8 =
// 256000. Below 16 bits nothing is stored, so Render turns 8-bit formats away before it gets here.
template <typename Codec>
void StoreSixteenBit(uint8_t* out, std::size_t index, int32_t value) {
    if constexpr (Codec::kIsFloat) {
        Codec::Store(out, index, static_cast<float>(value) * (-1.0f / 32768));
    } else if constexpr (Codec::kBits >= 16) {
        Codec::Store(out, index, value << (Codec::kBits - 16));
    }
}

}  // namespace

CSignalGenerator::CSignalGenerator(Mode mode)
    : m_mode(mode), m_random(std::chrono::system_clock::now().time_since_epoch().count()) {}

// The format is stored first because SetDuration reads the rate and block size from it; a duration
// set earlier is converted afresh. A fade keeps the byte length given through SetLength.
void CSignalGenerator::Initialize(const AudioFormat& format) {
    m_format = format;
    if (m_mode != Mode::kFade) SetDuration(m_duration);
    Reset();
}

void CSignalGenerator::Reset() {
    SetMode(m_mode);
    m_remaining = m_total;
}

// Restarts both noise states but leaves m_remaining alone, so a change of mode partway keeps the
// place in the signal.
void CSignalGenerator::SetMode(Mode mode) {
    m_mode = mode;
    m_pinkNoise.Reset(m_random);
    m_randomWalk.Reset();
}

void CSignalGenerator::SetDuration(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) return;
    m_duration = seconds;
    const float frames =
        std::min(static_cast<float>(m_format.nSamplesPerSec) * seconds, kMaxFrames);
    // Cutting to whole frames before multiplying keeps the length a multiple of the block size: 2
    // seconds of 16-bit stereo at 44100 Hz are 88200 frames, or 352800 bytes.
    SetLength(static_cast<uint64_t>(frames) * m_format.nBlockAlign);
}

BlockResult CSignalGenerator::Generate(ByteSpan in, WritableByteSpan out) {
    if (m_remaining == 0) return {S_FALSE, 0, true};
    const BlockResult block = Render(in, out);
    // A fade may return more bytes than were left, so the subtraction is capped to keep the
    // unsigned count from wrapping.
    m_remaining -= std::min<uint64_t>(m_remaining, block.bytes);
    return block;
}

BlockResult CSignalGenerator::Render(ByteSpan in, WritableByteSpan out) {
    if (m_mode == Mode::kFade) return ApplyFade(in, out);
    const std::size_t frames = std::min<uint64_t>(out.size(), m_remaining) / m_format.nBlockAlign;
    out = out.first(frames * m_format.nBlockAlign);
    const SampleType type = SampleTypeOf(m_format);
    switch (m_mode) {
        case Mode::kDualTone: return FillDualTone(out);
        case Mode::kSilence: std::ranges::fill(out, SilenceByte(type)); break;
        case Mode::kWhiteNoise: FillWhiteNoise(out); break;
        default:
            if (type == SampleType::kUint8) return BlockResult::Failure(E_NOTIMPL);
            VisitPcm(type,
                     [&]<typename Codec>(Codec) { FillColouredNoise<Codec>(out.data(), frames); });
    }
    return BlockResult::Produced(out.size());
}

void CSignalGenerator::FillWhiteNoise(WritableByteSpan out) {
    Random15 random = m_random;  // a copy can stay in a register while bytes are written
    if (IsFloatFormat(m_format)) {
        constexpr float kMiddle = Random15::kMax / 2.0f;
        for (std::size_t i = 0; i < out.size() / sizeof(float); ++i) {
            Pcm<SampleType::kFloat>::Store(out.data(), i,
                                           (static_cast<float>(random.Next()) - kMiddle) / kMiddle);
        }
    } else {
        for (uint8_t& byte : out) byte = static_cast<uint8_t>(random.Next());
    }
    // Without this write-back the next block would repeat the same noise.
    m_random = random;
}

template <typename Codec>
void CSignalGenerator::FillColouredNoise(uint8_t* out, std::size_t frames) {
    const std::size_t channels = m_format.nChannels;
    Random15 random = m_random;
    if (m_mode == Mode::kRandomWalk) {
        for (std::size_t i = 0; i < frames; ++i) {
            for (std::size_t c = 0; c < channels; ++c)
                StoreSixteenBit<Codec>(out, i * channels + c, m_randomWalk.Next(c, random));
        }
    } else if (Codec::kIsFloat) {
        for (std::size_t i = frames * channels; i-- > 0;)
            StoreSixteenBit<Codec>(out, i, m_pinkNoise.Next(random));
    } else {
        for (std::size_t c = 0; c < channels; ++c) {
            for (std::size_t i = 0; i < frames; ++i)
                StoreSixteenBit<Codec>(out, i * channels + c, m_pinkNoise.Next(random));
        }
    }
    m_random = random;
}

BlockResult CSignalGenerator::ApplyFade(ByteSpan in, WritableByteSpan out) const {
    const std::size_t channels = m_format.nChannels;
    const std::size_t frames = in.size() / m_format.nBlockAlign;
    if (IsFloatFormat(m_format)) return BlockResult::Failure(E_NOTIMPL);
    if (out.size() < frames * m_format.nBlockAlign) return BlockResult::Failure(E_INVALIDARG);

    const double start = static_cast<float>(m_fade.startPercent) / 100.0f;
    const double end = static_cast<float>(m_fade.endPercent) / 100.0f;
    // The slope is per byte and the step per frame. From 0 to 100 percent over 400 bytes of 4-byte
    // frames, the slope is 0.0025 and the step 0.01, so a block starting at byte 200 begins at
    // gain 0.5. Generate returns early when nothing remains, so m_total is not zero here.
    const double slope = (end - start) / static_cast<double>(m_total);
    const double firstGain = start + static_cast<double>(m_total - m_remaining) * slope;
    const double step = m_format.nBlockAlign * slope;
    VisitPcm(SampleTypeOf(m_format), [=]<typename Codec>(Codec) {
        // 8-bit products are truncated as unsigned values.
        constexpr int32_t kOffset = Codec::kBits == 8 ? 128 : 0;
        double gain = firstGain;
        for (std::size_t i = 0; i < frames * channels; i += channels) {
            for (std::size_t at = i; at < i + channels; ++at) {
                // With the 8-bit offset, a product of -1.5 becomes 126.5, is cut to 126 and stored
                // as -2; cutting towards zero would give -1.
                const double product = Codec::Load(in.data(), at) * gain + kOffset;
                Codec::Store(
                    out.data(), at,
                    TruncateSaturating(product, Codec::kMin + kOffset, Codec::kMax + kOffset) -
                        kOffset);
            }
            // The gain stops at the end value, so input past the fade's length is held there.
            gain = step < 0.0 ? std::max(gain + step, end) : std::min(gain + step, end);
        }
    });
    return BlockResult::Produced(frames * m_format.nBlockAlign);
}

BlockResult CSignalGenerator::FillDualTone(WritableByteSpan out) const {
    if (m_toneDigit >= std::size(kTonePairs)) return BlockResult::Failure(E_FAIL);
    if (m_format.wBitsPerSample == 32) return BlockResult::Produced(0);

    const TonePair tones = kTonePairs[m_toneDigit];
    const uint64_t length = m_total / m_format.nBlockAlign;
    const uint64_t first = (m_total - m_remaining) / m_format.nBlockAlign;
    // A tenth of the signal fades in and a tenth fades out. With 1000 frames, frame 50 has
    // envelope 0.5 and frame 999 has 0. Below ten frames this is 0, no frame counts as near an
    // edge, and the division is not reached.
    const uint64_t fadeFrames = length / 10;
    VisitPcm(SampleTypeOf(m_format), [&]<typename Codec>(Codec) {
        for (std::size_t i = 0; i < out.size() / m_format.nBlockAlign; ++i) {
            const uint64_t n = first + i;
            // Render limits the block to what remains, so n stays below length and the unsigned
            // subtraction cannot wrap.
            const uint64_t fromEdge = std::min(n, length - 1 - n);
            const double envelope = fromEdge < fadeFrames ? static_cast<double>(fromEdge) /
                                                                static_cast<double>(fadeFrames)
                                                          : 1.0;
            const double turn =
                2.0 * std::numbers::pi * static_cast<double>(n) / m_format.nSamplesPerSec;
            const double sum = std::sin(turn * tones.lowHz) + std::sin(turn * tones.highHz);
            const auto sample =
                static_cast<int32_t>(sum * (Codec::kFullScale - 1) * 0.5 * envelope);
            for (std::size_t c = 0; c < m_format.nChannels; ++c)
                Codec::Store(out.data(), i * m_format.nChannels + c, sample);
        }
    });
    return BlockResult::Produced(out.size());
}

}  // namespace sonavex
