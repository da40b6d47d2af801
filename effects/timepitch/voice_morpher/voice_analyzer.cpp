#include "effects/timepitch/voice_morpher/voice_analyzer.h"

#include <algorithm>
#include <cmath>

#include "effects/timepitch/voice_morpher/frame_size.h"

namespace sonavex::voice {
namespace {

constexpr float kHopSeconds = 0.0058f;
constexpr double kTransformSeconds = 0.09288;  // half of it is padding

constexpr float kLargestRise = 2.5f;  // as a multiple of the tracked pitch
constexpr float kCloseScores = 0.1f;
constexpr float kSmallestMultiple = 1.7f;
constexpr float kMultipleTolerance = 0.3f;

bool IsWholeMultiple(float ratio) {
    return ratio >= kSmallestMultiple && std::abs(std::round(ratio) - ratio) <= kMultipleTolerance;
}

/// The best candidate, unless it is implausibly high and hardly better than the next.
float PlausibleCandidate(std::span<const PitchCandidate> candidates, float ceilingHz) {
    const PitchCandidate& best = candidates.front();
    if (candidates.size() > 1 && best.frequencyHz > ceilingHz &&
        std::abs(best.score - candidates[1].score) < kCloseScores) {
        for (const PitchCandidate& other : candidates.subspan(1)) {
            if (other.frequencyHz < ceilingHz) return other.frequencyHz;
        }
    }
    return best.frequencyHz;
}

}  // namespace

CVoiceAnalyzer::CVoiceAnalyzer(uint32_t sampleRate, std::size_t maxHarmonics)
    : m_hop(static_cast<std::size_t>(std::lround(static_cast<float>(sampleRate) * kHopSeconds))),
      m_transformSize(TransformSizeWithin(kTransformSeconds, sampleRate)),
      m_binHz(static_cast<float>(sampleRate) / static_cast<float>(m_transformSize)),
      m_transform(m_transformSize / 2, m_transformSize),
      m_estimator(sampleRate),
      m_finder(sampleRate, m_transformSize, maxHarmonics) {
    for (Spectrum& spectrum : m_spectra) {
        spectrum.bins.resize(m_transformSize + 2);
        spectrum.levelsDb.resize(m_transformSize / 2);
    }
}

std::size_t CVoiceAnalyzer::GetCentreOffset() const {
    return std::max(m_estimator.WindowLength(), m_transform.Window().size()) / 2;
}

std::size_t CVoiceAnalyzer::GetLookAhead() const {
    return GetCentreOffset() +
           std::max(3 * m_estimator.WindowLength(), m_transform.Window().size()) / 2;
}

std::optional<VoiceFrame> CVoiceAnalyzer::AnalyzeFrame(std::span<const float> samples) {
    const auto centred = [&](std::size_t windowLength) {
        return samples.subspan(GetCentreOffset() - windowLength / 2);
    };

    Spectrum& newest = m_spectra[m_frames++ % m_spectra.size()];
    m_transform.Analyse(centred(m_transform.Window().size()), newest.bins);
    MeasureLevels(newest.bins, newest.levelsDb);

    const std::span candidates = m_estimator.Estimate(centred(m_estimator.WindowLength()));
    const float pitchHz = m_tracker.Track(ChoosePitch(candidates, newest.levelsDb));

    if (m_frames < m_spectra.size()) return std::nullopt;
    if (pitchHz <= 0.0f) return VoiceFrame{};
    const Spectrum& oldest = m_spectra[m_frames % m_spectra.size()];
    return VoiceFrame{pitchHz, m_finder.Find(pitchHz, oldest.bins, oldest.levelsDb)};
}

float CVoiceAnalyzer::ChoosePitch(std::span<const PitchCandidate> candidates,
                                  std::span<const float> levelsDb) const {
    if (candidates.empty()) return 0.0f;
    const float ceilingHz = kLargestRise * m_tracker.ReferenceHz();
    const float baseHz = PlausibleCandidate(candidates, ceilingHz);

    // Every multiple of the period dips too, so a higher candidate that the spectrum confirms wins.
    float pitchHz = baseHz;
    for (const PitchCandidate& candidate : candidates) {
        const float hz = candidate.frequencyHz;
        if (hz > pitchHz && hz <= ceilingHz && IsWholeMultiple(hz / baseHz) &&
            IsSpectralPeak(levelsDb, static_cast<std::size_t>(hz / m_binHz))) {
            pitchHz = hz;
        }
    }
    return pitchHz;
}

void CVoiceAnalyzer::Reset() {
    m_tracker.Reset();
    m_frames = 0;
}

}  // namespace sonavex::voice
