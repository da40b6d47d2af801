/*
 * Follows the summed magnitudes of a low band from frame to frame: a sudden rise in decibels opens
 * a pop, later changes are added to it, and the pop ends once the total drops below the threshold.
 * Frames within a pop have their bins scaled by a gain table before the overlap-add. Detection
 * must see each frame once and in order, because every rise is measured against the sum before it.
 */
#include "effects/restoration/deplosive/de_plosive.h"

#include <algorithm>
#include <numeric>

#include "dsp/decibels.h"
#include "dsp/pcm.h"

namespace sonavex::deplosive {
namespace {

constexpr int32_t kDetectionLowHz = 20;
constexpr int32_t kDetectionHighHz = 80;
constexpr int32_t kDeepCutHz = 100;

constexpr float kSteepestRiseDb = 70.0f;
constexpr float kRiseFromSilence = 70.0f;  // as a ratio, about 37 dB
constexpr float kFallToSilenceDb = -300.0f;

/// Maps a setting of 0..100 onto two straight lines that meet at 50.
float MapSetting(int32_t setting, float at0, float at50, float at100) {
    const auto fromMiddle = static_cast<float>(setting - 50);
    return at50 + fromMiddle * (setting < 50 ? at50 - at0 : at100 - at50) / 50.0f;
}

// Silence is handled before the logarithm: a fall to 0 gives a fixed -300 dB, and a rise out of 0
// a fixed ratio instead of a division by zero.
float RiseDb(float previous, float current) {
    if (current == 0.0f) return kFallToSilenceDb;
    const float ratio = previous <= 0.0f ? kRiseFromSilence : current / previous;
    return ratio == 0.0f ? kFallToSilenceDb : GainToDb(ratio);
}

}  // namespace

DePlosive::DePlosive(uint32_t sampleRate)
    : m_sampleRate(sampleRate),
      m_lowBin(BinOf(kDetectionLowHz)),
      m_highBin(BinOf(kDetectionHighHz)) {}

std::size_t DePlosive::BinOf(int32_t hertz) const {
    constexpr int64_t kLastBin = kBins - 1;
    const int64_t nyquist = m_sampleRate / 2;
    if (hertz < 1) return 0;
    // Rounds up. The test against nyquist keeps the index within the spectrum.
    return hertz >= nyquist ? kLastBin : (hertz * kLastBin + nyquist - 1) / nyquist;
}

void DePlosive::SetSensitivity(int32_t sensitivity) {
    // A setting of 25 gives 20 + (-25) * (20 - 60) / 50 = 40 dB, and one of 75 gives 15 dB.
    m_thresholdDb = MapSetting(sensitivity, 60.0f, 20.0f, 10.0f);
}

bool DePlosive::Detect(std::span<const float> magnitudes) {
    const std::span<const float> band = magnitudes.first(m_highBin + 1).subspan(m_lowBin);
    const float sum = std::accumulate(band.begin(), band.end(), 0.0f);
    const float riseDb = RiseDb(m_previousSum, sum);
    const int32_t wholeRiseDb = TruncateSaturating(riseDb, INT16_MIN, INT16_MAX);
    // With a threshold of 20, a rise of 25.6 dB opens a pop at 25; a change of -3.2 leaves 22, and
    // one of -4.5 then leaves 18, which ends it.
    if (m_levelDb != 0) {
        m_levelDb = static_cast<int16_t>(m_levelDb + wholeRiseDb);
        if (m_levelDb < m_thresholdDb) EndPlosive();
    } else if (riseDb > m_thresholdDb && riseDb < kSteepestRiseDb) {
        m_levelDb = static_cast<int16_t>(wholeRiseDb);
    }
    m_previousSum = sum;
    return m_levelDb > 0;
}

void DePlosive::Flush(SampleQueue& out) {
    m_framer.Flush(out);
    Reset();
}

void DePlosive::Reset() {
    // Not 0, which would make the first frame count as a rise from silence.
    m_previousSum = 1.0f;
    EndPlosive();
}

void DePlosiveCurrent::Process(std::span<const float> in, SampleQueue& out) {
    m_framer.Push(in);
    for (auto frame = m_framer.NextFrame(); !frame.empty(); frame = m_framer.NextFrame()) {
        Spectrum& spectrum = m_fft.Forward(frame);
        if (Detect(spectrum.magnitudes)) {
            AttenuateFrame(spectrum.magnitudes);
            spectrum.ApplyMagnitudes();
        }
        // Frames without a pop take this path too, as the overlap-add needs the share of each
        // frame.
        m_framer.OverlapAdd(m_fft.Inverse(), out);
    }
}

void DePlosiveAttenuate::SetCutoff(int32_t hertz) {
    m_gains.resize(BinOf(hertz) + 1);
    // Entries added by the resize are 0 and would mute their bins until refilled.
    SetStrength(m_strength);
}

void DePlosiveAttenuate::SetStrength(int32_t strength) {
    m_strength = strength;
    std::ranges::fill(m_gains, MapSetting(strength, 1.0f, 0.8f, 0.0f));
    // A strength of 25 gives 0.535 up to 100 Hz and 0.9 above. The minimum guards a cutoff below
    // 100 Hz, or none set yet.
    std::fill_n(m_gains.begin(), std::min(BinOf(kDeepCutHz) + 1, m_gains.size()),
                MapSetting(strength, 1.0f, 0.07f, 0.0f));
}

void DePlosiveAttenuate::AttenuateFrame(std::span<float> magnitudes) {
    numeric::Multiply(magnitudes, m_gains, magnitudes.first(m_gains.size()));
}

std::unique_ptr<DePlosive> CreateDePlosiveAttenuate(uint32_t sampleRate) {
    return std::make_unique<DePlosiveAttenuate>(sampleRate);
}

}  // namespace sonavex::deplosive
