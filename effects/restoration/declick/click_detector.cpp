/*
 * Cuts the mono signal into frames of 64 samples that overlap by half, and keeps for each a
 * spectral level, an activity and a click flag in a ring of records. A frame is judged against the
 * records before it, so it is stored only after the verdict. The same spectra feed a histogram of
 * roll-off bins, whose peak becomes the bandwidth estimate. Init must precede Analyze, and samples
 * short of a full frame wait for the next call.
 */
#include "effects/restoration/declick/click_detector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <utility>

#include "dsp/fft/split_radix.h"
#include "effects/restoration/declick/sample_statistics.h"
#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::declick {
namespace {

constexpr uint32_t kMidFrequencyHz = 4500;
constexpr std::size_t kHistoryFrames = 40;
constexpr float kRollOffShare = 0.98f;
constexpr float kLevelFloor = 1024.0f;

/// Exact at the powers of two and straight between them.
float FastLog2(float value) {
    // The value must not be negative, as the sign bit would be taken for part of the exponent. For
    // 6, which is 1.5 times 4, the result is 1 + 1.5 = 2.5, where the true logarithm is 2.585.
    const auto bits = std::bit_cast<uint32_t>(value);
    const auto mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u);
    return static_cast<float>(static_cast<int>(bits >> 23) - 128) + mantissa;
}

/// Roughly the decibels above the floor.
float Level(float magnitude) {
    return magnitude > kLevelFloor ? 6.0f * FastLog2(magnitude + 1.0f) - 60.0f : 0.0f;
}

}  // namespace

ClickDetector::ClickDetector()
    : m_hamming64(numeric::HammingWindow(kFrameSize, numeric::WindowForm::kPeriodic)) {}

void ClickDetector::Init(uint32_t sampleRate) {
    m_nyquistHz = sampleRate / 2;
    m_mid_bin = kMidFrequencyHz * kBins / m_nyquistHz;
    m_frame_fill = 0;
    m_prev_mix = 0.0f;
    m_records = {};
}

void ClickDetector::Analyze(std::span<const float> mono, float sensitivity) {
    m_candidates.clear();
    // The records themselves are kept, so the first frame looks back to slot 511. That unsigned
    // wrap works because the ring size is a power of two.
    m_ring_index = 0;
    m_rolloff_hist = {};
    // From an empty frame, 100 samples make two: the first takes 64, the second 32 more, and the
    // last 4 join the carried half for a fill of 36.
    for (int done = 0; m_frame_fill + mono.size() >= kFrameSize; ++done) {
        if (done > 0 && Earlier(1).isClick) m_candidates.push_back(done);
        const std::size_t missing = kFrameSize - m_frame_fill;
        Load(mono.first(missing));
        mono = mono.subspan(missing);

        const Magnitudes magnitudes = TransformFrame();
        CountRollOff(magnitudes);
        DetectFrame(magnitudes, sensitivity);
        ++m_ring_index;
        std::copy_n(&m_frame[kBlockSamples], kBlockSamples, m_frame.begin());
        m_frame_fill = kBlockSamples;
    }
    Load(mono);
    // A call without any audible frame keeps the former estimate. On a tie the lower bin wins.
    if (const auto most = std::ranges::max_element(m_rolloff_hist); *most > 0)
        m_rolloff_bin = most - m_rolloff_hist.begin();
}

uint32_t ClickDetector::BandwidthKhz() const {
    // At 48 kHz, bin 10 stands for 10 * 24000 / 32 = 7500 Hz, which gives 8.
    const float rollOffHz = static_cast<float>(m_rolloff_bin * m_nyquistHz) / kBins;
    return 1 + static_cast<uint32_t>(rollOffHz / 1000.0f);
}

void ClickDetector::Load(std::span<const float> mono) {
    for (const float sample : mono) {
        // The previous sample is remembered across calls, so the difference has no break at a
        // block's edge.
        m_diff[m_frame_fill] = sample - std::exchange(m_prev_mix, sample);
        m_frame[m_frame_fill++] = sample;
    }
}

/// Bin 0 also takes in the term at half the rate.
ClickDetector::Magnitudes ClickDetector::TransformFrame() {
    std::array<float, kFrameSize> spectrum;
    // The window goes into a copy, because the second half of m_frame is used again, unwindowed,
    // in the next frame.
    numeric::Multiply(m_frame, m_hamming64, spectrum);
    rdft(kFrameSize, 1, spectrum.data(), m_fft_ip.data(), m_fft_w.data());
    Magnitudes magnitudes;
    numeric::Magnitude(spectrum, magnitudes);
    return magnitudes;
}

void ClickDetector::CountRollOff(const Magnitudes& magnitudes) {
    Magnitudes sums;
    std::partial_sum(magnitudes.begin(), magnitudes.end(), sums.begin());
    if (sums.back() == 0.0f) return;
    // The search leaves out the last sum, so the index is at most 31 even if no earlier sum
    // reaches the share.
    ++m_rolloff_hist[std::lower_bound(sums.begin(), sums.end() - 1, kRollOffShare * sums.back()) -
                     sums.begin()];
}

void ClickDetector::DetectFrame(const Magnitudes& magnitudes, float sensitivity) {
    ClickFrameRecord record;
    for (const float magnitude : magnitudes) record.total += Level(magnitude);
    for (std::size_t j = 2 * m_mid_bin; j < kFrameSize; j += 2)
        record.activity += std::abs(m_diff[j]);
    record.isClick = record.total > Earlier(1).total && IsUnusual(record.activity, sensitivity);
    m_records[m_ring_index % kRingSize] = record;
}

/// The mean is that of the ordinary frames among the last forty; the spread looks as far back as it
/// must to find forty ordinary ones.
bool ClickDetector::IsUnusual(float activity, float sensitivity) const {
    std::array<float, kHistoryFrames> usual;
    std::size_t found = 0;
    std::size_t recent = 0;
    for (std::size_t back = 1; back < kRingSize && found < kHistoryFrames; ++back) {
        if (Earlier(back).IsOrdinary()) usual[found++] = Earlier(back).activity;
        // Until 40 frames back this follows the count, then it stands still, marking the part of
        // the array that the mean uses.
        if (back <= kHistoryFrames) recent = found;
    }
    const float mean = Mean(std::span(usual).first(recent));
    float squares = 0.0f;
    for (const float value : std::span(usual).first(found))
        squares += (value - mean) * (value - mean);
    const float spread = std::sqrt(squares / kHistoryFrames);
    // Without any spread, as at the start when no ordinary frame exists, nothing counts as a
    // click. With mean 100, spread 20 and sensitivity 5, the activity must exceed 200.
    return spread != 0.0f && activity - spread * sensitivity > mean;
}

}  // namespace sonavex::declick
