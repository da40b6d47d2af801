#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "effects/restoration/noise_reduction/frame_analyser.h"
#include "effects/restoration/noise_reduction/profile_learner.h"

namespace sonavex::nr {

/// Keeps one channel's noise profile, from those frames of the last second that look like noise
/// alone: the quietest one, rumble under a flat spectrum, or plain hiss.
class CNoiseSpectralEngine {
public:
    /// The rate is 32000, 44100 or 48000.
    explicit CNoiseSpectralEngine(uint32_t sampleRate);

    /// With averaging the profile is the mean of the last four such frames, else the last one.
    void SetAveraging(bool on) { m_averaging = on; }
    /// A fixed profile takes the running one's place as soon as it has been learned.
    void StartLearning() { m_learner.Start(); }
    void StopLearning() { m_learner.Stop(); }

    /// Takes kFrameLength samples, not windowed.
    void ProcessFrame(std::span<const float> frame);
    /// All zero before the fourth frame.
    const Spectrum& Profile() const { return m_learner.InUse() ? m_learner.Profile() : m_working; }

private:
    using Candidate = std::optional<Spectrum>;

    Candidate SearchFirstSecond() const;
    Candidate SearchSteadyState();
    const FrameRecord* FindQuietFrame() const;
    void Adopt(const Spectrum& candidate);
    /// Age 0 is the newest frame.
    std::size_t SlotOf(std::size_t age) const { return (m_frames - 1 - age) % m_history.size(); }

    FrameAnalyser m_analyser;
    std::vector<FrameRecord> m_history;
    std::size_t m_examinedAge;
    uint64_t m_frames = 0;
    double m_levelSum = 0.0;

    bool m_averaging = true;
    std::array<Spectrum, 4> m_candidates{};
    std::size_t m_candidateSlot = 0;
    bool m_candidatesFull = false;
    Spectrum m_working{};
    ProfileLearner m_learner;
};

}  // namespace sonavex::nr
