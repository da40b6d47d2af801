/*
 * Resamples interleaved PCM by forming each output frame as a weighted sum of the input samples
 * around its instant. Init reduces the two rates to L / M (m_up and m_down), picks copying, the
 * polyphase table or four-point interpolation, and fills the delay lines with silence; setting a
 * format disables Process until Init succeeds again. Process cuts the stream into chunks, and
 * ProcessChunk takes one channel at a time through an optional pre-filter, the kernel and an
 * optional post-filter. The channels share the position m_due, which moves on only after the last
 * of them, so chunk borders leave no trace in the result.
 */
#include "dsp/convert/polyphase_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "dsp/kaiser.h"
#include "platform/numeric/correlation.h"

namespace sonavex {
namespace {

// The larger of L and M decides the path: 44100 to 96000 reduces to 320 / 147 and stays polyphase,
// while 8000 to 44100 gives 441 / 80 and is interpolated.
constexpr int64_t kMaxPolyphaseTerm = 321;
constexpr std::size_t kChunkFrames = 2048;
// Interpolating at frame f reads f - 1 to f + 2, and f can be as low as -2 at the start of a
// block, so three old samples must stay in reach.
constexpr std::size_t kLagrangeCarry = 3;

using Quad = float __attribute__((vector_size(16)));
constexpr std::size_t kQuad = sizeof(Quad) / sizeof(float);

Quad LoadQuad(const float* values) {
    Quad quad;
    std::memcpy(&quad, values, sizeof(quad));
    return quad;
}

// The filters see samples in their native scale, 8-bit ones as 0..255.

template <typename Codec>
constexpr int32_t kOffset = Codec::kBits == 8 ? 128 : 0;

template <typename Codec>
float ToNative(typename Codec::Value sample, bool sixteenBitsAtMost) {
    // The polyphase path drops the low 8 bits of 24-bit samples, so 0x123456 enters the filter as
    // 0x1234. FromNative must get the same flag to undo the scale.
    if constexpr (Codec::kBits == 24)
        return static_cast<float>(sixteenBitsAtMost ? sample >> 8 : sample);
    return static_cast<float>(sample + kOffset<Codec>);
}

template <typename Codec>
typename Codec::Value FromNative(float value, bool sixteenBitsAtMost) {
    constexpr int32_t kMax24 = 0x7FFFFF;
    constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
    if constexpr (Codec::kIsFloat) {
        return std::min(std::max(value, -1.0f), 1.0f);
    } else if constexpr (Codec::kBits == 8) {
        return TruncateSaturating(value, 0, 255) - 128;
    } else if constexpr (Codec::kBits == 16) {
        // Truncation alone would turn -32767.5 into -32767; the extra test lets the lowest code,
        // -32768, be reached.
        return value < -32767.0f ? -32768 : TruncateSaturating(value, -32767, 32767);
    } else if constexpr (Codec::kBits == 24) {
        if (!sixteenBitsAtMost) return TruncateSaturating(value, -kMax24, kMax24);
        // The value is on the 16-bit scale here, and times 256 brings it back to 24 bits. The
        // upper limit 32768 gives 8388608, one too many, hence the second clamp.
        return std::clamp(TruncateSaturating(value, -32768, 32768) * 256, -kMax24, kMax24);
    } else {
        return TruncateSaturating(value, -kMax32, kMax32);
    }
}

// Division in C++ rounds towards zero, but a negative m_due needs the frame below: -5 / 3 must
// give frame -2 and phase 1, not frame -1 and phase -2. The divisor must be positive.
int64_t FloorDivide(int64_t value, int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

/// Walks the output instants as a whole input frame and a phase of 0..L-1, without dividing.
class OutputClock {
public:
    OutputClock(int64_t due, int64_t up, int64_t down)
        : frame(FloorDivide(due, up)),
          phase(due - frame * up),
          m_up(up),
          m_frameStep(down / up),
          m_phaseStep(down % up) {}

    void Advance() {
        frame += m_frameStep;
        phase += m_phaseStep;
        // Phase and step are both below L, so their sum is below 2 L and one subtraction is
        // enough. With L = 2 and M = 3 the steps are 1 and 1: frame 0 phase 0, frame 1 phase 1,
        // frame 3 phase 0.
        if (phase >= m_up) {
            phase -= m_up;
            ++frame;
        }
    }

    int64_t frame;
    int64_t phase;

private:
    int64_t m_up;
    int64_t m_frameStep;
    int64_t m_phaseStep;
};

}  // namespace

std::span<float> CPolyphaseResampler::DelayLine::NextChunk(std::size_t count) {
    // The newest m_history samples start at index m_count, and they become the history of the next
    // chunk. This must happen before m_count changes. The ranges overlap when the chunk was
    // shorter than the history, so memcpy would not do.
    if (m_count > 0)
        std::memmove(m_samples.data(), m_samples.data() + m_count, m_history * sizeof(float));
    if (m_samples.size() < m_history + count) m_samples.resize(m_history + count + 2);
    m_count = count;
    return std::span(m_samples).subspan(m_history, count);
}

void CPolyphaseResampler::SetInputFormat(uint32_t channels, uint32_t rate, uint32_t bits,
                                         bool isFloat) {
    m_inputRate = rate;
    SetSampleLayout(channels, bits, isFloat);
}

void CPolyphaseResampler::SetOutputFormat(uint32_t channels, uint32_t rate, uint32_t bits,
                                          bool isFloat) {
    m_outputRate = rate;
    SetSampleLayout(channels, bits, isFloat);
}

void CPolyphaseResampler::SetSampleLayout(uint32_t channels, uint32_t bits, bool isFloat) {
    // The filters and histories no longer match the new layout, so processing stays off until
    // Init. Both format setters end here, and the later call decides the layout.
    m_path = Path::kNone;
    m_channelCount = channels <= kMaxChannels ? channels : 2;
    m_bytesPerSample = bits / 8 <= 4 ? bits / 8 : 2;
    if (bits / 8 <= 4) m_isFloat = isFloat;
}

bool CPolyphaseResampler::InitFloat(uint32_t channels, uint32_t inputRate, uint32_t outputRate) {
    SetInputFormat(channels, inputRate, 32, true);
    SetOutputFormat(channels, outputRate, 32, true);
    return Init();
}

bool CPolyphaseResampler::Init() {
    m_path = Path::kNone;
    m_delayFrames = 0.0;
    if (m_inputRate == 0 || m_outputRate == 0 || FrameBytes() == 0) return false;
    const uint32_t divisor = std::gcd(m_inputRate, m_outputRate);
    m_up = m_outputRate / divisor;
    m_down = m_inputRate / divisor;

    const bool isPolyphase = DesignFilter();
    // The interpolating path resumes at the whole frame where the stream stood, without its
    // fraction, even though the history is cleared. The polyphase path starts at 0.
    m_due = isPolyphase ? 0 : m_keptPosition * m_up;
    m_preFilterTaps.clear();
    m_postFilterTaps.clear();
    if (m_up > m_down) {
        // The last argument below comes to pi * input rate / output rate, which is the input's
        // Nyquist frequency seen at the output rate: 24000 to 48000 gives 0.5 pi.
        const float band =
            0.5f * static_cast<float>(m_inputRate) / static_cast<float>(m_outputRate);
        m_postFilterTaps = KaiserLowPass(40.0, 0.1 * kDesignPi, 2.0 * kDesignPi * band);
    } else if (!isPolyphase) {
        // Rounding the ratio up puts the band edge at or below the output's Nyquist frequency:
        // 96000 to 44101 is about 2.18, becomes 3 and gives pi / 3.
        const double decimation = std::ceil(static_cast<double>(m_inputRate) / m_outputRate);
        m_preFilterTaps = KaiserLowPass(40.0, 0.2 * kDesignPi, kDesignPi / decimation);
    }

    // DelayOfFilters and ClearHistory read the tap counts, so both have to follow the filter
    // design above.
    m_delayFrames = DelayOfFilters(isPolyphase);

    ClearHistory(isPolyphase);
    m_path = isPolyphase ? Path::kPolyphase : Path::kInterpolating;
    if (m_up == m_down) m_path = Path::kCopy;
    return true;
}

void CPolyphaseResampler::Restart() {
    if (m_path == Path::kNone) return;
    const bool isPolyphase = m_path != Path::kInterpolating;
    m_keptPosition = 0;
    m_due = 0;
    ClearHistory(isPolyphase);
}

void CPolyphaseResampler::ClearHistory(bool isPolyphase) {
    // ToNative shifts 8-bit samples up by 128, so silence is 128 there. A history of zeros would
    // start the stream with a jump from the lowest level.
    const float rest = m_bytesPerSample == 1 ? 128.0f : 0.0f;
    const auto historyFor = [](const std::vector<float>& taps) {
        return taps.empty() ? 0 : taps.size() - 1;
    };
    for (Channel& channel : std::span(m_channels).first(m_channelCount)) {
        channel.preFilter.Reset(historyFor(m_preFilterTaps), rest);
        channel.kernel.Reset(isPolyphase ? m_tapsPerPhase - 1 : kLagrangeCarry, rest);
        channel.postFilter.Reset(historyFor(m_postFilterTaps), rest);
    }
}

/// A symmetric filter of n taps delays by (n - 1) / 2 of the samples that it sees. The kernel sees
/// the input at L times its rate, and the output is every M-th of those samples; the interpolation
/// itself is not late.
double CPolyphaseResampler::DelayOfFilters(bool isPolyphase) const {
    const auto groupDelay = [](std::size_t taps) {
        return taps == 0 ? 0.0 : (static_cast<double>(taps) - 1.0) / 2.0;
    };
    if (m_up == m_down) return 0.0;
    const double outPerIn = static_cast<double>(m_up) / static_cast<double>(m_down);
    const double kernel = isPolyphase ? groupDelay(m_prototypeTaps) / static_cast<double>(m_down)
                                      : groupDelay(m_preFilterTaps.size()) * outPerIn;
    return kernel + groupDelay(m_postFilterTaps.size());
}

bool CPolyphaseResampler::DesignFilter() {
    const int64_t term = std::max(m_up, m_down);
    if (term > kMaxPolyphaseTerm) return false;
    const double cutoff = kDesignPi / static_cast<double>(term);
    const std::vector<float> prototype = KaiserLowPass(60.0, cutoff, cutoff, 5.65326f);
    m_prototypeTaps = prototype.size();

    // Tap k meets the sample k / L frames back when the phase is k mod L.
    const auto phases = static_cast<std::size_t>(m_up);
    // Taps per phase are rounded up, then raised to a multiple of four, because RunPolyphase loads
    // whole quads and would otherwise read into the next phase. A prototype of 1000 taps with L =
    // 160 needs 7 and gets 8.
    m_tapsPerPhase = ((prototype.size() + phases - 1) / phases + kQuad - 1) / kQuad * kQuad;
    m_phaseTaps.assign(phases * m_tapsPerPhase, 0.0f);
    for (std::size_t k = 0; k < prototype.size(); ++k) {
        // Each row is filled from its end, so the newest sample meets the last tap and any zero
        // padding falls on the oldest. With L = 160 and 8 taps per phase, tap 325 belongs to phase
        // 5, two frames back: index 6 * 8 - 1 - 2 = 45.
        m_phaseTaps[(k % phases + 1) * m_tapsPerPhase - 1 - k / phases] = prototype[k];
    }
    return true;
}

std::size_t CPolyphaseResampler::OutputSizeBound(std::size_t inBytes) const {
    if (m_inputRate == 0 || FrameBytes() == 0) return 0;
    // For one 16-bit stereo frame from 44100 to 48000 this gives 4.79, cut to 4 bytes or one
    // frame, while a fresh stream yields two.
    const double withMargin = static_cast<double>(inBytes) * 1.1 * m_outputRate / m_inputRate;
    // The margin alone is no bound for blocks of a few frames.
    const std::size_t frames =
        ((inBytes / FrameBytes() + 2) * m_outputRate + m_inputRate - 1) / m_inputRate + 1;
    return std::max(static_cast<std::size_t>(withMargin), frames * FrameBytes());
}

std::size_t CPolyphaseResampler::NextOutputSize(std::size_t inBytes) const {
    if (m_path == Path::kNone) return 0;
    return m_path == Path::kCopy ? inBytes
                                 : NextOutputFrames(inBytes / FrameBytes()) * FrameBytes();
}

std::size_t CPolyphaseResampler::NextOutputFrames(std::size_t inFrames) const {
    // Interpolation needs two frames beyond the current one, so instants in the last two frames
    // wait for the next block, and m_due may fall to -2 L.
    const int64_t lookAhead = m_path == Path::kInterpolating ? 2 : 0;
    const int64_t span = (static_cast<int64_t>(inFrames) - lookAhead) * m_up - m_due;
    // Rounding up counts the instant at m_due itself. With L = 160, M = 147 and m_due = 0, one
    // input frame gives two outputs, at steps 0 and 147; the next is due at 294 - 160 = 134.
    return span <= 0 ? 0 : static_cast<std::size_t>((span + m_down - 1) / m_down);
}

std::size_t CPolyphaseResampler::Process(ByteSpan src, WritableByteSpan dst) {
    if (src.empty() || m_path == Path::kNone) return 0;
    if (m_path == Path::kCopy) {
        std::memmove(dst.first(src.size()).data(), src.data(), src.size());
        return src.size();
    }
    uint8_t* const out = dst.first(NextOutputSize(src.size())).data();
    const std::size_t frames = src.size() / FrameBytes();
    std::size_t written = 0;
    VisitPcm(SampleTypeOf(8 * m_bytesPerSample, m_isFloat), [&]<typename Codec>(Codec) {
        for (std::size_t done = 0; done < frames; done += kChunkFrames) {
            const std::size_t count = std::min(kChunkFrames, frames - done);
            written +=
                FrameBytes() * ProcessChunk<Codec>(&src[done * FrameBytes()], count, out + written);
        }
    });
    return written;
}

void CPolyphaseResampler::Process(std::span<const float> src, SampleQueue& dst) {
    Process(AsBytes(src),
            AsWritableBytes(dst.Extend(NextOutputSize(src.size_bytes()) / sizeof(float))));
}

template <typename Codec>
std::size_t CPolyphaseResampler::ProcessChunk(const uint8_t* src, std::size_t frames,
                                              uint8_t* dst) {
    const bool isPolyphase = m_path == Path::kPolyphase;
    const std::size_t stride = m_channelCount;
    // Has to be taken before m_due moves; the same count then holds for every channel.
    const std::size_t outFrames = NextOutputFrames(frames);
    if (m_work.size() < outFrames) m_work.resize(outFrames + 2);
    const std::span<float> out = std::span(m_work).first(outFrames);

    for (std::size_t c = 0; c < stride; ++c) {
        auto& [preFilter, kernel, postFilter] = m_channels[c];
        // Samples go straight into the kernel's line unless a pre-filter stands before it. Output
        // of one channel is stored before the next is read, which is why src and dst must not
        // overlap here.
        const std::span<float> in =
            (m_preFilterTaps.empty() ? kernel : preFilter).NextChunk(frames);
        for (std::size_t i = 0; i < frames; ++i)
            in[i] = ToNative<Codec>(Codec::Load(src, i * stride + c), isPolyphase);
        // The two low-passes are symmetric, so correlating with them is convolving.
        if (!m_preFilterTaps.empty())
            numeric::Correlate(m_preFilterTaps, preFilter.View(), kernel.NextChunk(frames));

        isPolyphase ? RunPolyphase(kernel.View(), out) : RunInterpolation(kernel.View(), out);

        if (m_postFilterTaps.empty()) {
            for (std::size_t i = 0; i < outFrames; ++i)
                Codec::Store(dst, i * stride + c, FromNative<Codec>(out[i], isPolyphase));
            continue;
        }
        // The anti-imaging filter works on finished samples, and leaves floats unclamped.
        const std::span<float> finished = postFilter.NextChunk(outFrames);
        // FromNative has already put 24-bit samples back on their full scale, so the flag is false
        // from here on; true would shift them down a second time.
        for (std::size_t i = 0; i < outFrames; ++i)
            finished[i] = ToNative<Codec>(FromNative<Codec>(out[i], isPolyphase), false);
        numeric::Correlate(m_postFilterTaps, postFilter.View(), out);
        for (std::size_t i = 0; i < outFrames; ++i) {
            if constexpr (Codec::kIsFloat) {
                Codec::Store(dst, i * stride + c, out[i]);
            } else {
                Codec::Store(dst, i * stride + c, FromNative<Codec>(out[i], false));
            }
        }
    }

    // Rebases the next instant to the start of the coming block. With L = 160 and M = 147, 2048
    // frames from m_due = 0 give 2230 outputs, leaving 2230 * 147 - 2048 * 160 = 130.
    m_due += static_cast<int64_t>(outFrames) * m_down - static_cast<int64_t>(frames) * m_up;
    if (!isPolyphase) m_keptPosition = FloorDivide(m_due, m_up);
    return outFrames;
}

void CPolyphaseResampler::RunPolyphase(std::span<const float> line, std::span<float> out) const {
    // A phase holds only one in L of the prototype's taps, so its sum is multiplied by L to keep
    // the level.
    const auto gain = static_cast<float>(m_up);
    OutputClock clock(m_due, m_up, m_down);
    for (float& sample : out) {
        const float* taps = &m_phaseTaps[clock.phase * m_tapsPerPhase];
        // The line begins with m_tapsPerPhase - 1 old samples, so a window starting at index frame
        // ends on input frame `frame`, the newest one allowed.
        const float* samples = &line[clock.frame];
        Quad sum{};
        for (std::size_t k = 0; k < m_tapsPerPhase; k += kQuad)
            sum += LoadQuad(taps + k) * LoadQuad(samples + k);
        sample = ((sum[0] + sum[2]) + (sum[1] + sum[3])) * gain;
        clock.Advance();
    }
}

void CPolyphaseResampler::RunInterpolation(std::span<const float> line,
                                           std::span<float> out) const {
    OutputClock clock(m_due, m_up, m_down);
    for (float& sample : out) {
        // s[1] is the input frame at or before the instant and s[2] the one after it. At t = 0 the
        // result is s[1]; at t = 0.5 the weights are -0.0625, 0.5625, 0.5625 and -0.0625.
        const float* s = &line[clock.frame + kLagrangeCarry - 1];
        const float t = static_cast<float>(clock.phase) / static_cast<float>(m_up);
        sample = ((t - 1) * s[1] - t * s[2]) * (t - 2) * (t + 1) / 2 +
                 ((t + 1) * s[3] - (t - 2) * s[0]) * (t - 1) * t / 6;
        clock.Advance();
    }
}

std::string CPolyphaseResampler::Describe() const {
    return "out channel:" + std::to_string(m_channelCount) + ", in:" + std::to_string(m_inputRate) +
           ", out:" + std::to_string(m_outputRate);
}

}  // namespace sonavex
